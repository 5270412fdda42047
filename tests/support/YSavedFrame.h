#pragma once
// Test helper: a window's presented frame written to the build tree's test-output/<name>.png, for
// people to look at.
#include "core/YSystemText.h"
#include "graphics/YBitmap.h"
#include "platform/YHeadlessWindowBackend.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

// The number of colours in the frame; 0 (and no file) when nothing was presented.
inline size_t YSaveFrame(YHeadlessWindowBackend& backend, YBackendWindow native, const std::string& name)
{
    YHeadlessWindowBackend::Frame frame = backend.GetFrame(native);
    if (frame.width <= 0 || frame.height <= 0)
        return 0;
    YBitmap bitmap(frame.width, frame.height, false);
    std::memcpy(bitmap.GetPixels(), frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t));
    // The test programs live below <build>/tests/.
    std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    while (build.has_parent_path() && build.filename() != "tests")
        build = build.parent_path();
    const std::filesystem::path folder = build.parent_path() / "test-output";
    std::filesystem::create_directories(folder);
    bitmap.SavePNGFile(YFromSystemText((folder / (name + ".png")).string()));
    return std::set<uint32_t>(frame.pixels.begin(), frame.pixels.end()).size();
}
