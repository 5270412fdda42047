#include "graphics/YFontEngine.h"

#include "graphics/YFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool YFontEngine::Start() noexcept
{
    if (m_library)
        return true;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    m_library = library;
    return true;
}

void YFontEngine::Stop() noexcept
{
    ClearSystemFonts();
    if (m_library)
        FT_Done_FreeType(m_library);
    m_library = nullptr;
}

FT_LibraryRec_* YFontEngine::GetLibrary() noexcept
{
    Start();
    return m_library;
}

YFontDescriptor& YFontEngine::GetSystemFont(int index)
{
    return static_cast<YFontDescriptor&>(*GetSystemFonts()[index]);
}

void YFontEngine::ClearSystemFonts() noexcept
{
    GetSystemFonts().DeleteAll();
    m_scanned = false;
}

YFontEngine& YGetFontEngine() noexcept
{
    static YFontEngine engine;
    return engine;
}
