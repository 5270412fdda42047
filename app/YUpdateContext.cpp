#include "app/YUpdateContext.h"

#include "app/YSetupDefinition.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YPath.h"
#include "io/net/YSocketStream.h"

#ifndef Y_UPDATE_SERVER
#define Y_UPDATE_SERVER "update.korvanta.example"
#endif

const char* const kYUpdateServer = Y_UPDATE_SERVER;

YUpdateContext::YUpdateContext(YUpdateWindowContext& window)
    : m_window(window), m_defaultServer(YString::FromBytes(kYUpdateServer)),
      m_timeoutMs(YSocketStream::kDefaultTimeoutMs)
{
}

// The thread goes first (it is the last member); nothing else needs an order.
YUpdateContext::~YUpdateContext() = default;

void YUpdateContext::LoadInstalledState()
{
    YXMLItem state;
    YString statePath, mainPath;
    try {
        statePath = YMakeAbsolutePath(kYSetupStateFileName);
        YLoadSetupState(state, statePath);
        mainPath = state.GetRequiredAttribute("mainpath");
    } catch (const YException&) {
        throw YException(
            YTranslate("Software definition file has not been found. Please reinstall the application."),
            Y_ERROR_GENERAL);
    }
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
