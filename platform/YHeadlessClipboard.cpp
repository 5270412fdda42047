/*
 * Keeps clipboard data in a map under one mutex, shared by the direct test calls and the provider
 * interface. A prepared failure is used up by the call that reports it, so the call after it works
 * normally again.
 */
#include "platform/YHeadlessClipboard.h"

void YHeadlessClipboard::Put(uint32_t format, std::vector<uint8_t> bytes)
{
    std::lock_guard lock(m_lock);
    m_store[format] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> YHeadlessClipboard::Get(uint32_t format)
{
    std::lock_guard lock(m_lock);
    auto found = m_store.find(format);
    if (found == m_store.end())
        return std::nullopt;
    return found->second;
}

void YHeadlessClipboard::Clear()
{
    std::lock_guard lock(m_lock);
    m_store.clear();
}

void YHeadlessClipboard::FailNextOpen(std::string reason)
{
    std::lock_guard lock(m_lock);
    m_openFailure = std::move(reason);
}

void YHeadlessClipboard::FailNextSet(std::string reason)
{
    std::lock_guard lock(m_lock);
    m_setFailure = std::move(reason);
}

// The caller must already hold m_lock, which is not recursive. The reset is needed because a
// moved-from optional still counts as set, and the failure would repeat.
bool YHeadlessClipboard::TakeOpenFailure(std::string& error)
{
    if (!m_openFailure)
        return false;
    error = std::move(*m_openFailure);
    m_openFailure.reset();
    return true;
}

YClipboardStatus YHeadlessClipboard::Write(const std::vector<YClipboardFormatData>& formats,
                                           bool replace, std::string& error)
{
    std::lock_guard lock(m_lock);
    if (TakeOpenFailure(error))
        return YClipboardStatus::Unavailable;
    // Tested after the open failure: with both prepared, the first Write returns Unavailable and
    // the second Refused. Either way the store is unchanged, because it is cleared only below.
    if (m_setFailure) {
        error = std::move(*m_setFailure);
        m_setFailure.reset();
        return YClipboardStatus::Refused;
    }
    if (replace)
        m_store.clear();
    // A format listed twice keeps its last bytes, and without replace the formats not listed stay
    // as they were.
    for (const YClipboardFormatData& data : formats)
        m_store[data.format] = data.bytes;
    return YClipboardStatus::Ok;
}

YClipboardStatus YHeadlessClipboard::Read(uint32_t format, std::vector<uint8_t>& bytes,
                                          std::string& error)
{
    std::lock_guard lock(m_lock);
    if (TakeOpenFailure(error))
        return YClipboardStatus::Unavailable;
    auto found = m_store.find(format);
    // On this path bytes keeps whatever the caller had in it.
    if (found == m_store.end()) {
        error = "The clipboard holds no data in that format.";
        return YClipboardStatus::NoData;
    }
    bytes = found->second;
    return YClipboardStatus::Ok;
}

YClipboardStatus YHeadlessClipboard::ListFormats(std::vector<uint32_t>& formats, std::string& error)
{
    std::lock_guard lock(m_lock);
    if (TakeOpenFailure(error))
        return YClipboardStatus::Unavailable;
    formats.clear();
    // The map yields the formats in ascending order of number, not in the order they were placed.
    for (const auto& [format, bytes] : m_store)
        formats.push_back(format);
    return YClipboardStatus::Ok;
}
