// The online preset exchange: presets other users sent arrive from the exchange server and are
// merged into the presets file; the user's own new presets are sent. The file remembers the next
// index it expects and marks what it has received or sent, so nothing travels twice.
#include "presets/YPresetManager.h"

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/files/YFileSystem.h"
#include "io/net/YHTTPStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YPresetMerge.h"
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YProgressWindow.h"
#include "presets/YPresetsFile.h"
#include "ui/YControlContent.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kIndex = "ExchangeIndex";
// The longest first line of a send reply that is read.
constexpr int kMaxReplyLine = 4096;

int g_exchangeTimeout = YPresetManagerBase::kExchangeTimeoutMilliseconds;

bool IsNamed(const YXMLItem* item, const char* name)
{
    return YString::CompareNoCase(item->name, name) == 0;
}

[[noreturn]] void ThrowServerUnusable()
{
    throw YException(YString(), YTranslate("Could not access the preset exchange server."), 0);
}

// The decimal number of an attribute; fallback when it is absent or holds no number. Numbers
// beyond 32 bits are kept inside them, so that one more still fits.
int64_t IndexOf(const YXMLItem* item, int64_t fallback)
{
    const YString text = item->GetAttribute(kIndex, YString());
    int used = 0;
    const int64_t value = text.ToInt64(10, &used);
    if (used == 0)
        return fallback;
    return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX - 1);
}

// Every "preset" below root in document order (not root itself, and not inside a preset: those
// are a preset's own content).
void CollectExchanged(YXMLItem* root, std::vector<YXMLItem*>& presets)
{
    for (YXMLItem* child : root->GetChildren()) {
        if (IsNamed(child, "preset"))
            presets.push_back(child);
        else
            CollectExchanged(child, presets);
    }
}

// Removes every "Directory" below root that has neither attributes nor children, innermost first.
void RemoveBareFolders(YXMLItem* root)
{
    std::vector<YXMLItem*> bare;
    for (YXMLItem* child : root->GetChildren()) {
        if (IsNamed(child, "preset"))
            continue;
        RemoveBareFolders(child);
        if (IsNamed(child, "Directory") && child->GetAttributes().IsEmpty() &&
            child->GetChildren().IsEmpty())
            bare.push_back(child);
    }
    for (YXMLItem* child : bare)
        child->Remove();
}

bool IsHexDigit(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A request of the exchange: a new connection, the form posted, the reply's status checked.
std::unique_ptr<YHTTPStream> Post(const YString& host, const YString& path, uint16_t port,
                                  bool secure, const YHTTPFieldList& fields)
{
    auto http = std::make_unique<YHTTPStream>();
    http->SetTimeout(g_exchangeTimeout);
    http->Post(host, path, &fields, port, secure);
    return http;
}

void Execute(YHTTPStream& http)
{
    if (!http.Execute(1))
        throw YException(YString(), YString("HTTP status ") + YString::FromInt(http.GetStatus()),
                         513);
}

// The whole reply body as hexadecimal digits decoded into bytes. A body over the limit, or one
// holding anything but digits (white space at its ends aside), is refused.
void ReadHexBody(YHTTPStream& http, YMemoryStream& bytes)
{
    std::string body;
    char block[16384];
    for (;;) {
        const int count = http.Read(block, int(sizeof(block)));
        if (count <= 0)
            break;
        if (int64_t(body.size()) + count > YPresetManagerBase::kExchangeReplyLimit)
            throw YException(YString(), YTranslate("Invalid file contents."), 256);
        body.append(block, size_t(count));
    }
    size_t begin = 0, end = body.size();
    while (begin < end && uint8_t(body[begin]) <= ' ')
        ++begin;
    while (end > begin && uint8_t(body[end - 1]) <= ' ')
        --end;
    std::vector<uint8_t> decoded;
    decoded.reserve((end - begin) / 2);
    for (size_t i = begin; i < end; ++i)
        if (!IsHexDigit(uint8_t(body[i])))
            throw YException(YString(), YTranslate("Invalid file contents."), 256);
    auto value = [](char c) {
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    };
    for (size_t i = begin; i + 1 < end; i += 2)
        decoded.push_back(uint8_t(value(body[i]) << 4 | value(body[i + 1])));
    if (!decoded.empty())
        bytes.Write(decoded.data(), int(decoded.size()));
}

// The first line of the reply without the spaces and control characters at its ends.
YString ReadFirstLine(YHTTPStream& http)
{
    std::string line;
    bool any = false;
    char c;
    while (int(line.size()) < kMaxReplyLine && http.Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (!any)
        throw YException(YString(), YTranslate("Could not load a line from stream."), 256);
    YString text = YString::FromBytes(line.c_str(), int(line.size()));
    text.Trim();
    return text;
}

// The progress window of the exchange, hidden and closed whatever way the exchange ends.
class ExchangeProgress {
public:
    explicit ExchangeProgress(YControl* parent)
        : m_window(std::make_unique<YProgressWindow>(
              YContentDataRef(
                  YTranslate("Searching for internet connection for online preset exchange"),
                  kSingleLineText),
              parent, 0.0, 5.0, 0.0, true, 1, YString()))
    {
        m_window->ShowAndUpdate();
    }
    ~ExchangeProgress() { m_window->Hide(); }
    // The Cancel check, then one step.
    void Step() { m_window->AddToPosition(1.0, 0); }
    void SetInfo(const char* text)
    {
        m_window->SetInfo(YContentDataRef(YTranslate(text), kSingleLineText), 0);
    }
    // Past the point of no return: Cancel no longer ends the exchange.
    void StepWithoutCancel()
    {
        m_window->SetCancelCheck(false);
        m_window->AddToPosition(1.0, 0);
    }

private:
    std::unique_ptr<YProgressWindow> m_window;
};

} // namespace

void YPresetManagerBase::SetExchangeTimeout(int milliseconds) noexcept
{
    g_exchangeTimeout = milliseconds;
}

int YPresetManagerBase::GetExchangeTimeout() noexcept
{
    return g_exchangeTimeout;
}

int YPresetManagerBase::ExchangePresets(const YString& url, YControl* parent)
{
    const YString path = GetPresetsPath();
    YXMLItem local;
    // Only a missing file starts afresh: one that does not load is the user's and stays as it is.
    if (YFileExists(path))
        YReadPresetsFile(local, path);
    if (local.name.IsEmpty())
        local.name = "presets";
    local.SetAttribute("LastOnlineExchange", YDateTime::NowLocal().ToText());

    ExchangeProgress progress(parent);
    YString host, serverPath;
    uint16_t port = 80;
    bool secure = false;
    YSplitURL(url, host, serverPath, port, secure);

    auto received = std::make_unique<YXMLItem>();
    try {
        YHTTPFieldList fields;
        fields.Add(new YHTTPField{"id", GetId()});
        fields.Add(new YHTTPField{"cmd", "receive"});
        auto http = Post(host, serverPath, port, secure, fields);
        progress.Step();
        progress.SetInfo("Performing online preset exchange");
        Execute(*http);
        YMemoryStream bytes;
        ReadHexBody(*http, bytes);
        YLoadPackedDocument(bytes, *received);
    } catch (const YException&) {
        // Whatever arrived before the failure is not trusted.
        received = std::make_unique<YXMLItem>();
    }
    if (received->GetAttributes().IsEmpty() && received->GetChildren().IsEmpty()) {
        // The attempt counts: the next one waits a whole interval.
        YWritePresetsFile(local, path);
        ThrowServerUnusable();
    }

    progress.Step();
    const int64_t localIndex = IndexOf(&local, 0);
    std::vector<YXMLItem*> arrived;
    CollectExchanged(received.get(), arrived);
    int64_t highest = 0;
    std::vector<YXMLItem*> had;
    for (YXMLItem* preset : arrived) {
        // Nothing can be merged by name without one: the whole exchange waits for the next time.
        if (!preset->HasAttribute("name"))
            return 0;
        const int64_t index = IndexOf(preset, -1);
        highest = std::max(highest, index);
        if (index < localIndex)
            had.push_back(preset);
    }
    for (YXMLItem* preset : had)
        preset->Remove();

    const int32_t newIndex = int32_t(highest + 1);
    const int added = YMergePresets(local, *received, newIndex);

    progress.Step();
    YXMLItem outgoing;
    outgoing.Assign(local);
    std::vector<YXMLItem*> candidates;
    CollectExchanged(&outgoing, candidates);
    int toSend = 0;
    for (YXMLItem* preset : candidates) {
        if (preset->HasAttribute(kIndex)) {
            preset->Remove();
            continue;
        }
        const YString name = preset->GetRequiredAttribute("name");
        // Default names ("Preset 3") stay at home.
        if (YString::CompareNoCase(name, 0, YString("Preset"), 0, 6) == 0) {
            preset->Remove();
            continue;
        }
        ++toSend;
    }
    RemoveBareFolders(&outgoing);

    progress.Step();
    if (toSend > 0) {
        YStampExchangeIndex(local, 0, "0");
        YMemoryStream packed;
        outgoing.SaveCompressed(packed, "utf-8");
        YXMLItem carrier;
        carrier.WriteBinary(packed, false);
        try {
            YHTTPFieldList fields;
            fields.Add(new YHTTPField{"id", GetId()});
            fields.Add(new YHTTPField{"cmd", "send"});
            fields.Add(new YHTTPField{"data", carrier.text});
            auto http = Post(host, serverPath, port, secure, fields);
            Execute(*http);
            const YString answer = ReadFirstLine(*http);
            if (YString::CompareNoCase(answer, YString("OK")) != 0)
                throw YException(YString(), answer, 0);
        } catch (const YException&) {
            ThrowServerUnusable();
        }
    }

    progress.StepWithoutCancel();
    local.SetAttribute(kIndex, YString::FromInt(newIndex));
    YWritePresetsFile(local, path);
    progress.StepWithoutCancel();
    return added;
}

bool YPresetManagerBase::IsExchangeDue(const YXMLItem& document) const
{
    if (m_exchangeURL.IsEmpty())
        return false;
    const YAttribute* last = nullptr;
    for (const YAttribute* attribute : document.GetAttributes())
        if (YString::CompareNoCase(attribute->name, "LastOnlineExchange") == 0)
            last = attribute;
    if (!last)
        return true;
    int64_t then = 0;
    try {
        then = YDateTime::Parse(last->value).ToSeconds();
    } catch (const YException&) {
        // A date that does not read is no date: the exchange is due.
        return true;
    }
    const int64_t elapsed = YDateTime::NowLocal().ToSeconds() - then;
    return elapsed > int64_t(m_exchangeInterval) * 86400;
}
