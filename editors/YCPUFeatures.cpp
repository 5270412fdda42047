/*
 * Reads the feature words of CPUID function 1 and spreads their SSE bits over the global flags.
 */
#include "editors/YCPUFeatures.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

YCPUFeatures YProcessorFeatures;

namespace {

struct Leaf1 {
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

Leaf1 ReadLeaf1()
{
    Leaf1 leaf;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    // The call returns 0 where the function is not supported; the words then stay zero and so does
    // every flag taken from them.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        leaf.ecx = ecx;
        leaf.edx = edx;
    }
#endif
    return leaf;
}

uint8_t Bit(uint32_t reg, int bit)
{
    return uint8_t((reg >> bit) & 1);
}

} // namespace

uint32_t YCPUIDECX()
{
    return ReadLeaf1().ecx;
}

uint32_t YCPUIDEDX()
{
    return ReadLeaf1().edx;
}

void YDetectCPUFeatures()
{
    Leaf1 leaf = ReadLeaf1();
    // EDX reports the first two generations, ECX the later ones.
    YProcessorFeatures.sse = Bit(leaf.edx, 25);
    YProcessorFeatures.sse2 = Bit(leaf.edx, 26);
    YProcessorFeatures.sse3 = Bit(leaf.ecx, 0);
    YProcessorFeatures.ssse3 = Bit(leaf.ecx, 9);
    YProcessorFeatures.sse41 = Bit(leaf.ecx, 19);
    YProcessorFeatures.sse42 = Bit(leaf.ecx, 20);
}
