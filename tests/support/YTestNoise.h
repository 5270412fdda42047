#pragma once
// Test helper: bytes that do not compress, the same for the same seed.
#include <cstddef>
#include <random>
#include <string>

inline std::string Noise(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator());
    return bytes;
}
