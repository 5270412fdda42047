/*
 * Wraps the C allocator so that failures surface as exceptions, and gathers the wrappers in a
 * constant table through which YReallocateMemory allocates and releases.
 */
#include "core/YMemory.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"

#include <cstdlib>

namespace {

void EmptyHook() {}

} // namespace

const YMemoryFunctionTable YMemoryFunctions = {
    YAllocateMemory, YReleaseMemory, YReallocateMemory, EmptyHook, EmptyHook,
};

void YThrowOutOfMemory()
{
    throw YException(YTranslate("Out of memory."));
}

void* YAllocateMemory(size_t size)
{
    void* block = std::malloc(size);
    if (!block)
        YThrowOutOfMemory();
    return block;
}

void YReleaseMemory(void* block)
{
    if (!block)
        throw YException("NULL cannot be released.");
    std::free(block);
}

void* YReallocateMemory(void* block, size_t size)
{
    if (size == 0) {
        if (block)
            YMemoryFunctions.release(block);
        return nullptr;
    }
    if (!block)
        return YMemoryFunctions.allocate(size);
    // A failed realloc leaves the old block allocated, so after the throw the caller still owns it
    // and its contents.
    void* resized = std::realloc(block, size);
    if (!resized)
        YThrowOutOfMemory();
    return resized;
}
