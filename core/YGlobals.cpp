#include "core/YGlobals.h"

#include "core/YException.h"

namespace {

// Constant-initialised: they exist before any dynamic initialisation, in whatever order the
// files' initialisers run. The program's sequence empties them at its place in the teardown;
// what is left (in a program without the sequence) goes with their own destructors.
constinit YList<YObject, 2> g_systemFonts;
constinit YObjectSlot g_interfaceLoaderRegistry;

} // namespace

YGlobalSequence::~YGlobalSequence()
{
    Stop();
}

void YGlobalSequence::Add(const char* name, Action build, Action cleanUp)
{
    m_steps.push_back(Step{name, std::move(build), std::move(cleanUp)});
}

void YGlobalSequence::Start()
{
    if (m_started)
        return;
    m_started = true;
    try {
        for (; m_built < m_steps.size(); ++m_built) {
            Step& step = m_steps[m_built];
            if (step.build)
                step.build();
            if (m_observer)
                m_observer(step.name, true);
        }
    } catch (...) {
        Stop();
        throw;
    }
}

void YGlobalSequence::Stop() noexcept
{
    while (m_built > 0) {
        Step& step = m_steps[--m_built];
        YCatchAll(step.name, [&] {
            if (m_observer)
                m_observer(step.name, false);
            if (step.cleanUp)
                step.cleanUp();
        });
    }
}

YList<YObject, 2>& YGetSystemFontList()
{
    return g_systemFonts;
}

YObjectSlot& YGetInterfaceLoaderRegistry()
{
    return g_interfaceLoaderRegistry;
}
