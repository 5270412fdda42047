// The update manager's conversation with the update server: the index request, the downloads of
// the chosen offers and the processing thread that installs them one after the other.
#include "app/YExitStatus.h"
#include "app/YFormatByteSize.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YSetupUserInterface.h"
#include "app/YUpdateContext.h"
#include "app/YUpdateInstall.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/files/YPath.h"
#include "io/hash/YMD5Stream.h"
#include "io/net/YHTTPStream.h"
#include "io/streams/YMemoryStream.h"

#include <climits>
#include <cstdint>

namespace {

constexpr int kMaxRedirects = 5;
constexpr int kReadPieceBytes = 1024;
constexpr const char* kBadDownload = "The update has not been downloaded correctly. Please try again.";

// Whatever the server did or sent that the run cannot use ends it as unreachable, for the index
// and for every package alike.
YStatusException ServerFailure(const YString& message)
{
    return YStatusException(message, Y_ERROR_GENERAL, YExitStatus::kUnreachable);
}

YStatusException ConnectionFailure()
{
    return ServerFailure(
        YTranslate("Could not connect to the update server. The computer probably does not have "
                   "internet access. Please check ")
        + YString::FromBytes(kYMakerWebAddress) + YTranslate(" for potential updates."));
}

YStatusException NotUnderstood()
{
    return ServerFailure(YTranslate("The update server sent a reply that could not be understood. "
                                    "Please try again later."));
}

// What went wrong with the server, as the user is told: a connection that could not be made, a
// server that stopped answering, a stop asked for, a peer that could not be verified (or a
// redirect out of TLS: what failed said as it is, never as being offline), or a reply that is not
// HTTP as expected.
YStatusException UpdateServerFailure(const YSocketStream& stream, const YException& failure)
{
    switch (stream.GetFailure()) {
    case YNetFailure::kConnect:
        return ConnectionFailure();
    case YNetFailure::kInsecure:
        return ServerFailure(failure.message);
    case YNetFailure::kTimeout:
        return ServerFailure(YTranslate("The update server is not answering. Please try again later."));
    case YNetFailure::kStopped:
        return ServerFailure(YTranslate("The transfer was stopped."));
    case YNetFailure::kNone:
        break;
    }
    return NotUnderstood();
}

// A decimal number made of digits only, or -1.
int64_t DecimalOrMinusOne(const YString& text, int64_t maximum)
{
    if (text.IsEmpty() || text.GetLength() > 18)
        return -1;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return -1;
    const int64_t value = text.ToInt64(10);
    return value <= maximum ? value : -1;
}

// Splits "host" or "host:port"; a port that is not a number from 1 to 65535 gives 0, none the
// scheme's default.
void SplitHostAndPort(const YString& server, bool secure, YString& host, uint16_t& port)
{
    const int colon = server.Find(u':');
    if (colon < 0) {
        host = server;
        port = secure ? 443 : 80;
        return;
    }
    host = server.Substring(0, colon);
    const int64_t number = DecimalOrMinusOne(server.Substring(colon + 1, INT_MAX), 65535);
    port = number >= 1 ? uint16_t(number) : 0;
}

// Drops a leading "scheme://" from address; true when the scheme is https (any case).
bool TakeUpdateScheme(YString& address)
{
    const int scheme = address.FindNoCase("://");
    if (scheme < 0 || address.Substring(0, scheme).Find(u'/') >= 0)
        return false;
    const bool secure = YString::CompareNoCase(address.Substring(0, scheme), "https") == 0;
    address.Delete(0, scheme + 3);
    return secure;
}

} // namespace

YString YFormatByteSize(int64_t bytes)
{
    if (bytes < 10240)
        return YString::FromInt64(bytes) + " B";
    if (bytes < 10485760)
        return YString::FromInt64(bytes / 1024) + " kB";
    if (bytes < int64_t(10737418240))
        return YString::FromInt64(bytes / 1048576) + " MB";
    return YString::FromInt64(bytes / 1073741824) + " GB";
}

YUpdateProcessingThread::~YUpdateProcessingThread() { WaitForEnd(-1); }

int YUpdateProcessingThread::Run() { return m_context.ProcessSelected(); }

void YSplitUpdateAddress(YString address, YString& host, uint16_t& port, bool& secure,
                         YString& prefix)
{
    secure = TakeUpdateScheme(address);
    prefix.Clear();
    const int slash = address.Find(u'/');
    if (slash >= 0) {
        prefix = address.Substring(slash, INT_MAX);
        address = address.Substring(0, slash);
    }
    if (prefix.IsEmpty() || prefix[prefix.GetLength() - 1] != u'/')
        prefix.Append("/");
    prefix.Append("?");
    SplitHostAndPort(address, secure, host, port);
}

void YUpdateContext::FindServer()
{
    if (m_state.HasAttribute("updateaddress")) {
        YSplitUpdateAddress(m_state.GetAttribute("updateaddress", ""), m_serverHost, m_serverPort,
                            m_serverSecure, m_requestPrefix);
        return;
    }
    YString server = m_defaultServer;
    m_serverSecure = TakeUpdateScheme(server);
    SplitHostAndPort(server, m_serverSecure, m_serverHost, m_serverPort);
    // Only what would change the request (a blank, '&', '#') is encoded: the server sees an
    // ordinary id as the product names itself.
    m_requestPrefix = YFormatter("/updates/?name={0}&")
                          .Arg(YURLEncodeQueryValue(m_state.GetRequiredAttribute("id")))
                          .GetText();
}

int64_t YUpdateContext::DownloadFromUpdateServer(const YString& query, const YString& description,
                                                 YStream& output, YProgressDisplay* progress,
                                                 int64_t maxBytes, const char* tooLong)
{
    (void)description;
    if (progress)
        progress->SetRange(0, 100, 0);
    YHTTPStream http;
    http.SetTimeout(m_timeoutMs);
    http.SetStop(&m_netStop);
    bool success = false;
    if (m_serverPort == 0)
        throw ConnectionFailure();
    try {
        http.Get(m_serverHost, m_requestPrefix + query, nullptr, m_serverPort, m_serverSecure);
        success = http.Execute(kMaxRedirects);
    } catch (const YException& e) {
        throw UpdateServerFailure(http, e);
    }
    if (!success && http.GetStatus() / 100 == 3)
        throw ServerFailure(YTranslate("The update server redirected the request too many times."));
    if (!success) {
        throw ServerFailure(YFormatter(YTranslate("Could not download a file from the update server "
                                                  "(HTTP status {0} {1})."))
                                .Arg(http.GetStatus())
                                .Arg(http.GetReason())
                                .GetText());
    }

    // Held in memory: a reply announcing more than the caller takes is refused before reading,
    // one without a length as soon as it passes the bound.
    const int64_t length = http.GetSize();
    if (length > maxBytes)
        throw ServerFailure(YTranslate(tooLong));
    char piece[kReadPieceBytes];
    int64_t received = 0;
    for (;;) {
        int count = 0;
        try {
            count = http.Read(piece, kReadPieceBytes);
        } catch (const YException& e) {
            throw UpdateServerFailure(http, e);
        }
        if (count <= 0)
            break;
        received += count;
        if (received > maxBytes)
            throw ServerFailure(YTranslate(tooLong));
        output.Write(piece, count);
        // Without a length the bar cannot tell how far the body is: it stays at its start.
        if (progress && length > 0)
            progress->SetRange(0, double(length), double(received));
    }
    return received;
}

YIndexOutcome YUpdateContext::DownloadIndex()
{
    m_fetchedIndex = std::make_unique<YXMLItem>();
    m_fetchedUpdates.DeleteAll();
    m_fetchedPackages.DeleteAll();
    try {
        FindServer();
    } catch (const YException&) {
        return YIndexOutcome::kNoServer;
    }

    YMemoryStream reply;
    DownloadFromUpdateServer("op=getindex", "update index", reply, nullptr, kMaxIndexBytes,
                             "The update server's reply is larger than expected.");
    reply.Seek(0, Y_SEEK_BEGIN);
    YXMLItem& index = *m_fetchedIndex;
    bool loaded = false;
    try {
        loaded = index.Load(reply);
    } catch (const YException&) {
    }
    if (!loaded) {
        // The server answered: what it sent is not an index.
        index.Assign(YXMLItem());
        throw NotUnderstood();
    }

    const int64_t installed = m_installedTime.ToMicroseconds();
    YXMLItemIterator offers(&index, "update");
    while (YXMLItem* offer = offers.Next()) {
        const YString timeText = offer->GetRequiredAttribute("time");
        const YDateTime time = YDateTime::Parse(timeText);
        if (YIsPackageOffer(*offer)) {
            bool present = false;
            YXMLItemIterator records(&m_state, "package");
            while (YXMLItem* record = records.Next()) {
                if (YString::CompareNoCase(record->GetRequiredAttribute("time"), timeText) == 0) {
                    present = true;
                    break;
                }
            }
            if (!present)
                m_fetchedPackages.Add(offer);
        } else if (installed < time.ToMicroseconds()) {
            m_fetchedUpdates.Add(offer);
        }
    }
    return m_fetchedUpdates.IsEmpty() && m_fetchedPackages.IsEmpty() ? YIndexOutcome::kNothing
                                                                      : YIndexOutcome::kOffers;
}

void YUpdateContext::PresentIndex(YIndexOutcome outcome)
{
    if (m_fetchedIndex) {
        m_index = std::move(m_fetchedIndex);
        m_updates = std::move(m_fetchedUpdates);
        m_packages = std::move(m_fetchedPackages);
    }
    YUpdateWindowContext& window = m_window;
    switch (outcome) {
    case YIndexOutcome::kOffers:
        window.RefreshLists();
        return;
    case YIndexOutcome::kNoServer:
        YGetSetupDialogs().ShowError(
            YTranslate("Sorry. This software does not support automatic updates."),
            window.GetDialogOwner(), YString());
        break;
    case YIndexOutcome::kNothing:
        YGetSetupDialogs().ShowInformation(
            YTranslate("No updates or packages are available at the moment."),
            window.GetDialogOwner(), false, YString());
        break;
    }
    window.Close(1);
}

void YUpdateContext::FetchUpdateIndex()
{
    PresentIndex(DownloadIndex());
}

bool YUpdateContext::DownloadAndInstall(YXMLItem& offer)
{
    const YString name = offer.GetRequiredAttribute("name");
    m_window.GetMainStatus().SetText(
        YFormatter(YTranslate("<b>Installing {0}...")).Arg(name).GetText());
    m_window.GetOperationStatus().SetText(
        YFormatter(YTranslate("Downloading {0}...")).Arg(name).GetText());
    // The title names a file of the server: only what would change the request (a blank, '&',
    // '#', a line break) is encoded, so the server sees an ordinary name as the index gave it.
    const YString query = "op=getupdate&updatename=" +
                          YURLEncodeQueryValue(YGetFileTitle(offer.GetRequiredAttribute("filename")));

    int64_t size = -1;
    if (offer.HasAttribute("size"))
        size = DecimalOrMinusOne(offer.GetAttribute("size", ""), INT64_MAX);
    const int64_t maxBytes = size >= 0 && size < kMaxPackageBytes ? size : kMaxPackageBytes;

    YMemoryStream package;
    const int64_t received = DownloadFromUpdateServer(query, offer.GetText(), package,
                                                      &m_window.GetOperationProgress(), maxBytes,
                                                      kBadDownload);
    bool intact = size < 0 || received == size;
    if (intact && offer.HasAttribute("md5")) {
        YMD5Stream digest;
        package.Seek(0, Y_SEEK_BEGIN);
        package.CopyTo(digest);
        digest.Finalize();
        intact = YString::CompareNoCase(digest.GetDigestHex(), offer.GetAttribute("md5", "")) == 0;
    }
    if (!intact)
        throw ServerFailure(YTranslate(kBadDownload));
    return YInstallUpdate(*this, offer, package);
}

int YUpdateContext::ProcessSelected()
{
    m_errorText.Clear();
    m_errorStatus = YExitStatus::kSuccess;
    m_cancelled = false;
    try {
        if (HasLocalPackage()) {
            YInstallUpdate(*this, *m_localPackage, *m_localPackageStream);
            return 0;
        }
        m_window.GetTotalProgress().SetRange(0, m_selectedCount, 0);
        // The newest update this run installed: an older one listed after it would be refused
        // as installed already, or put the older files over the newer ones.
        int64_t newest = INT64_MIN;
        for (YXMLItem* update : m_updates) {
            if (m_processingThread.IsStopping())
                return 0;
            const int64_t time =
                YDateTime::Parse(update->GetRequiredAttribute("time")).ToMicroseconds();
            if (time <= newest) {
                m_window.GetOperationStatus().SetText(
                    YFormatter(YTranslate("Passing over {0}: a newer update has been installed."))
                        .Arg(update->GetRequiredAttribute("name"))
                        .GetText());
                m_window.GetTotalProgress().AddValue(1);
                continue;
            }
            if (DownloadAndInstall(*update))
                return 1;
            newest = time;
        }
        for (int i = 0; i < m_packages.GetCount(); ++i) {
            if (m_processingThread.IsStopping())
                return 0;
            if (m_window.IsPackageTicked(i) && DownloadAndInstall(*m_packages[i]))
                return 1;
        }
    } catch (const YException& e) {
        // A transfer or a wait the user stopped is no failure: the window tells how far the work
        // got.
        m_cancelled = YExitStatusOf(e, YExitStatus::kFailed) == YExitStatus::kAborted;
        if (!m_netStop.IsStopped() && !m_cancelled) {
            m_errorText = e.message;
            m_errorStatus = YExitStatusOf(e, YExitStatus::kFailed);
        }
    }
    return 0;
}
