#include "app/YUpdateContext.h"

#include "app/YKilledRunSweep.h"
#include "app/YSetupDefinition.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YPath.h"
#include "io/net/YSocketStream.h"
#include "platform/YPlatformFiles.h"

#include <cerrno>

#ifndef Y_UPDATE_SERVER
#define Y_UPDATE_SERVER "update.korvanta.example"
#endif

const char* const kYUpdateServer = Y_UPDATE_SERVER;

namespace {

constexpr const char* kDefinitionNotFound =
    "Software definition file has not been found. Please reinstall the application.";

// An installation that did not reach its end is refused before anything changes, the sweep of
// what killed runs left included: installing again finishes it, and removes that too. A record
// that cannot be used here is left to the steps that read it, which tell why.
void RefuseUnfinished(const YString& statePath)
{
    YXMLItem state;
    try {
        // Only looked at: nothing is narrowed.
        YLoadSetupState(state, statePath, false);
        YCheckSetupState(state);
        YCheckRecordFolder(state, statePath);
    } catch (const YException&) {
        return;
    }
    YCheckInstallationFinished(state);
}

} // namespace

YUpdateContext::YUpdateContext(YUpdateWindowContext& window)
    : m_window(window), m_defaultServer(YString::FromBytes(kYUpdateServer)),
      m_timeoutMs(YSocketStream::kDefaultTimeoutMs)
{
}

// The thread goes first (it is the last member); nothing else needs an order.
YUpdateContext::~YUpdateContext() = default;

void YUpdateContext::LoadInstalledState()
{
    YString statePath;
    try {
        statePath = YMakeAbsolutePath(kYSetupStateFileName);
    } catch (const YException&) {
        throw YException(YTranslate(kDefinitionNotFound), Y_ERROR_GENERAL);
    }
    // The update window's start, whether or not anything gets updated; first, so that the state
    // read is the one a killed update was taken back to. One that cannot be taken back leaves a
    // damaged record: told, not offered more updates over.
    RefuseUnfinished(statePath);
    YSweepKilledRuns(statePath);
    YCheckKilledUpdate(statePath);
    LoadStateFrom(statePath);
}

bool YUpdateContext::ReloadInstalledState()
{
    YPlatformFileStatus status;
    if (YPlatformGetStatus(YToSystemText(m_statePath), false, status) == ENOENT)
        return false;
    LoadStateFrom(m_statePath);
    return true;
}

void YUpdateContext::LoadStateFrom(const YString& statePath)
{
    YXMLItem state;
    YPlatformFileStatus status;
    const bool present = YPlatformGetStatus(YToSystemText(statePath), false, status) == 0;
    try {
        YLoadSetupState(state, statePath);
    } catch (const YException& e) {
        // A record that is there but cannot be used is damaged, not missing.
        if (!present)
            throw YException(YTranslate(kDefinitionNotFound), Y_ERROR_GENERAL);
        throw YDamagedRecord(e);
    }
    YCheckSetupState(state);
    YCheckRecordFolder(state, statePath);
    // Read again under the lock too: an installation may have been killed meanwhile.
    YCheckInstallationFinished(state);
    const YString mainPath = state.GetRequiredAttribute("mainpath");
    YDateTime installedTime;
    try {
        installedTime = YDateTime::Parse(state.GetRequiredAttribute("time"));
    } catch (const YException&) {
        installedTime = YDateTime(0);
    }
    m_state.Assign(state);
    m_statePath = statePath;
    m_mainPath = mainPath;
    m_installedTime = installedTime;
}

bool YIsPackageOffer(const YXMLItem& offer)
{
    return offer.GetAttribute("package", "0").ToInt64(10) != 0;
}
