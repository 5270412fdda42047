#pragma once
// YHeadlessClipboard: the clipboard of the headless backend, a store in the process (format ->
// bytes). Tests read and write it directly, as another program would, and can make the next
// open fail.
#include "platform/YClipboardProvider.h"

#include <map>
#include <mutex>
#include <optional>

class YHeadlessClipboard : public YClipboardProvider {
public:
    // ---- test API ----
    // Places a format as another program would (the formats already there stay).
    void Put(uint32_t format, std::vector<uint8_t> bytes);
    // The bytes of a format, none when absent.
    std::optional<std::vector<uint8_t>> Get(uint32_t format);
    void Clear();
    // The next Write or Read fails to open the clipboard with this reason.
    void FailNextOpen(std::string reason);
    // The next Write fails to place its data with this reason.
    void FailNextSet(std::string reason);

    // ---- YClipboardProvider ----
    YClipboardStatus Write(const std::vector<YClipboardFormatData>& formats, bool replace,
                           std::string& error) override;
    YClipboardStatus Read(uint32_t format, std::vector<uint8_t>& bytes,
                          std::string& error) override;
    YClipboardStatus ListFormats(std::vector<uint32_t>& formats, std::string& error) override;

private:
    bool TakeOpenFailure(std::string& error);

    std::mutex m_lock;
    std::map<uint32_t, std::vector<uint8_t>> m_store;
    std::optional<std::string> m_openFailure;
    std::optional<std::string> m_setFailure;
};
