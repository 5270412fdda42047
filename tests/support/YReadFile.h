#pragma once
// Test helper: a whole file read into a string.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The file's bytes; "" when it cannot be read.
inline std::string YReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
