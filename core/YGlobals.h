#pragma once
// Program-wide objects: YGlobalSequence, which builds them in one fixed order and tears them down
// in reverse, and the holders that later subsystems fill (the system font list, the registry of
// the interface loader). The program's own sequence is io/YProgramGlobals.h.
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YObjectSlot.h"

#include <functional>
#include <vector>

class YGlobalSequence {
public:
    using Action = std::function<void()>;
    // Told each step's name once it is built (built = true) and as its clean-up turn comes.
    using Observer = std::function<void(const char* step, bool built)>;

    YGlobalSequence() = default;
    YGlobalSequence(const YGlobalSequence&) = delete;
    YGlobalSequence& operator=(const YGlobalSequence&) = delete;
    // Runs Stop.
    ~YGlobalSequence();

    // Appends a step; build and cleanUp may be empty. Only before Start.
    void Add(const char* name, Action build, Action cleanUp = {});
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

    // Builds the steps in order, once. When a build throws, the steps built before it are
    // cleaned up, last built first, and the exception passes on.
    void Start();
    // Cleans up the built steps, last built first. A clean-up that throws goes through the
    // catch-all boundary (a YException is dropped, anything else reported) and the rest still run.
    void Stop() noexcept;

private:
    struct Step {
        const char* name;
        Action build;
        Action cleanUp;
    };

    std::vector<Step> m_steps;
    size_t m_built = 0;  // steps [0, m_built) are built
    bool m_started = false;
    Observer m_observer;
};

// The system font list: the font descriptors (graphics) found on the system, owned, deleted
// through their virtual destructors. Empty until the font code scans; usable from any static
// initialiser on, as it needs no dynamic construction.
YList<YObject, 2>& YGetSystemFontList();

// The registry of the interface loader: the loader puts its registry object here, owned, at its
// first use. Empty until then; usable from any static initialiser on.
YObjectSlot& YGetInterfaceLoaderRegistry();
