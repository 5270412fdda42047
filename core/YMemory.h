#pragma once
// Memory functions that throw a YException instead of returning null, and the table of them that
// the application hands to library modules it loads.
#include <cstddef>

// size bytes from the C runtime; throws "Out of memory." (translated) when there are none.
void* YAllocateMemory(size_t size);
// Frees a block from YAllocateMemory; a null block throws "NULL cannot be released.".
void YReleaseMemory(void* block);
// Size 0 releases the block (a null block stays null), a null block is allocated, any other is
// resized; throws "Out of memory." (translated) when the storage cannot be had.
void* YReallocateMemory(void* block, size_t size);

// Throws the "Out of memory." exception of the memory functions.
[[noreturn]] void YThrowOutOfMemory();

// The program-wide table, entries in this order. Nothing calls the two hooks.
struct YMemoryFunctionTable {
    void* (*allocate)(size_t size);
    void (*release)(void* block);
    void* (*reallocate)(void* block, size_t size);
    void (*hook1)();
    void (*hook2)();
};
extern const YMemoryFunctionTable YMemoryFunctions;
