#pragma once
// The program-wide random generator (a 32-bit linear congruential state seeded from the
// millisecond timer) for random choices, and the system's random source for key material.
// The generator is predictable: it must never produce keys, primes or anything secret.
#include <cstddef>
#include <cstdint>

// Restarts the generator at seed.
void YRandomSeed(uint32_t seed);

// One draw: state = state * 214013 + 2531011, result bits 16 to 31 of the state (0 to 65535).
// Callers take what they need: the lowest bit, the lowest three or fifteen bits, a remainder.
// Draws are not guarded by a lock: concurrent draws may repeat a value.
int YRandomNext();

// low + floor(r * span / 32767) modulo 2^32, with r the lowest 15 bits of a fresh draw and span
// taken as unsigned. The first call in the program reseeds the generator from the millisecond
// timer and skips (first draw AND 255) further draws.
int32_t YRandomInRange(int32_t low, uint32_t span);

// Fills count bytes from the operating system's random source; throws
// "Could not obtain random data from the system." (code 0) when it fails.
void YRandomSystemBytes(void* buffer, size_t count);
