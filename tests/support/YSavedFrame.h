#pragma once
// Test helper: a window's presented frame written to the build tree's test-output/<name>.png, for
// people to look at; the folder and the colour count serve other pictures too.
#include "core/YSystemText.h"
#include "graphics/YBitmap.h"
#include "platform/YHeadlessWindowBackend.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The build tree's test-output folder, made if missing; the test programs live below
// <build>/tests/.
inline std::filesystem::path YTestOutputFolder()
{
    std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    while (build.has_parent_path() && build.filename() != "tests")
        build = build.parent_path();
    const std::filesystem::path folder = build.parent_path() / "test-output";
    std::filesystem::create_directories(folder);
    return folder;
}

// The number of distinct colours in a 32-bit bitmap.
inline size_t YCountColours(const YBitmap& image)
{
    std::vector<uint32_t> pixels(size_t(image.GetWidth()) * size_t(image.GetHeight()));
    std::memcpy(pixels.data(), image.GetPixels(), pixels.size() * sizeof(uint32_t));
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

// The number of colours in the frame; 0 (and no file) when nothing was presented.
inline size_t YSaveFrame(YHeadlessWindowBackend& backend, YBackendWindow native, const std::string& name)
{
    YHeadlessWindowBackend::Frame frame = backend.GetFrame(native);
    if (frame.width <= 0 || frame.height <= 0)
        return 0;
    YBitmap bitmap(frame.width, frame.height, false);
    std::memcpy(bitmap.GetPixels(), frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t));
    bitmap.SavePNGFile(YFromSystemText((YTestOutputFolder() / (name + ".png")).string()));
    return YCountColours(bitmap);
}
