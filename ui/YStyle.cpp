/*
 * Supplies the neutral answers a style can keep or override: scaling returns its input, and
 * settings and notifications are ignored. The base also holds the renderer and the windows
 * pointer, which stays null until Initialize.
 */
#include "ui/YStyle.h"

#include "drawer/YRenderer.h"
#include "graphics/YAlphaMask.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"

YStyle::YStyle() = default;

// Defined here, where YRenderer is a complete type, because the unique_ptr member must delete it.
YStyle::~YStyle() = default;

YString YStyle::GetStylesDirectory()
{
    if (!m_stylesDirectoryOverride.IsEmpty())
        return m_stylesDirectoryOverride;
    return YPathJoin(YGetSystemPath(Y_PATH_DATA), "YStyles");
}

void YStyle::GetWindowShape(YControl*, YAlphaMask& shape)
{
    shape.Free();
}

void YStyle::LoadSettings(YXMLItem&) {}

void YStyle::SaveSettings(YXMLItem&) {}

void YStyle::Initialize(YWindows* windows)
{
    m_windows = windows;
}

bool YStyle::ShowConfiguration(YControl*)
{
    return false;
}

uint8_t YStyle::GetTextShadowAlpha(YControl*)
{
    return 255;
}

int YStyle::ScaleX(int value)
{
    return value;
}

int YStyle::ScaleY(int value)
{
    return value;
}

YRenderer* YStyle::GetRenderer()
{
    return m_renderer.get();
}

void YStyle::Notify(int, int) {}

bool YStyle::HidesBackground(YControl*, const YRect&)
{
    return false;
}

void YStyle::SetRenderer(std::unique_ptr<YRenderer> renderer)
{
    // Deletes the previous renderer, so pointers obtained earlier from GetRenderer dangle.
    m_renderer = std::move(renderer);
}
