#pragma once
// YFontEngine: the process-wide font state: the FreeType library every face is opened with, and
// the flag that says whether the system-font list (YGetSystemFontList: a YFontDescriptor for
// every font file FreeType opens in the font folders, sorted by YFontDescriptor::Compare) was
// scanned. The module starts and stops it; one instance serves the program (YGetFontEngine).
#include "core/YGlobals.h"
#include "core/YList.h"

#include <memory>

class YFontDescriptor;
struct FT_LibraryRec_;

class YFontEngine {
public:
    YFontEngine() noexcept = default;
    YFontEngine(const YFontEngine&) = delete;
    YFontEngine& operator=(const YFontEngine&) = delete;
    ~YFontEngine() { Stop(); }

    // Starts FreeType; nothing when it runs. False when FreeType cannot start.
    bool Start() noexcept;
    // Deletes the system fonts and lets go of FreeType. A face still open keeps it alive until
    // it is released, so teardown order (a static font outliving the engine) does not matter.
    void Stop() noexcept;
    bool IsStarted() const noexcept { return m_library != nullptr; }
    // The library handle, starting FreeType when it does not run yet; null when it cannot start.
    FT_LibraryRec_* GetLibrary() noexcept;
    // The same, shared: a face holds this for as long as it is open.
    std::shared_ptr<FT_LibraryRec_> ShareLibrary() noexcept;

    // The system-font list; it owns its descriptors, and holds nothing else.
    static YList<YObject, 2>& GetSystemFonts() noexcept { return YGetSystemFontList(); }
    static YFontDescriptor& GetSystemFont(int index);
    bool IsScanned() const noexcept { return m_scanned; }
    void SetScanned(bool scanned) noexcept { m_scanned = scanned; }
    // Deletes every descriptor of the list; the next lookup scans again.
    void ClearSystemFonts() noexcept;

private:
    std::shared_ptr<FT_LibraryRec_> m_library;
    bool m_scanned = false;
};

// The program's font engine.
YFontEngine& YGetFontEngine() noexcept;
