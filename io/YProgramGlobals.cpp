#include "io/YProgramGlobals.h"

#include "core/YEventHandler.h"
#include "core/YGlobalThreadSlots.h"
#include "core/YRandom.h"
#include "io/text/YCodePages.h"
#include "io/text/YEncoding.h"
#include "platform/YPlatformClock.h"

#include <cstdint>

namespace {

constinit YResourceBlock g_builtInResources;

} // namespace

YResourceBlock YGetBuiltInResources()
{
    return g_builtInResources;
}

// No socket step: POSIX sockets need no library start-up or clean-up, and sending never raises
// SIGPIPE (platform/YPlatformSocket.h).
YProgramGlobals::YProgramGlobals(YResourceBlock builtInResources, YGlobalSequence::Observer observer)
{
    m_sequence.SetObserver(std::move(observer));
    // Static data: nothing to free.
    m_sequence.Add("built-in resources", [=] { g_builtInResources = builtInResources; });
    m_sequence.Add(
        "thread slots", [] { YSetGlobalThreadSlots(new YGlobalThreadSlots); },
        [] {
            delete YGetGlobalThreadSlots();
            YSetGlobalThreadSlots(nullptr);
        });
    // Never destroyed: events owned by static objects take it while those are destroyed at exit.
    m_sequence.Add("event lock", [] { YEventLock(); });
    // Both start as constant data and fill themselves at first use (the registry at the first
    // lookup of a code-page name, a reverse table at the page's first encoding).
    m_sequence.Add("codec registry", {}, [] { YEncoding::ClearRegistry(); });
    m_sequence.Add("code pages", {}, [] { YClearCodePageReverseTables(); });
    m_sequence.Add("random generator", [] { YRandomSeed(uint32_t(YPlatformMilliseconds())); });
    // Filled by the font code and the interface loader; what they left is deleted here.
    m_sequence.Add("system font list", {}, [] { YGetSystemFontList().DeleteAll(); });
    m_sequence.Add("interface loader registry", {}, [] { YGetInterfaceLoaderRegistry().Reset(); });
    m_sequence.Start();
}
