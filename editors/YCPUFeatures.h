#pragma once
// The processor's SSE generations, probed once at start-up; the vector kernels read them to
// choose between their SSE and plain paths.
#include <cstdint>

struct YCPUFeatures {
    uint8_t sse = 0;
    uint8_t sse2 = 0;
    uint8_t sse3 = 0;
    uint8_t ssse3 = 0;
    uint8_t sse41 = 0;
    uint8_t sse42 = 0;
};

// The process-wide flags: all 0 until YDetectCPUFeatures has run.
extern YCPUFeatures YProcessorFeatures;

// ECX and EDX of CPUID function 1 (0 where the processor has no CPUID).
uint32_t YCPUIDECX();
uint32_t YCPUIDEDX();

// Fills YProcessorFeatures from CPUID function 1. Runs before any other thread exists.
void YDetectCPUFeatures();
