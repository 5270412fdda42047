#pragma once
// YProgramGlobals: the program-wide objects of the framework, built in one fixed order and torn
// down in reverse, and the registration of the resource library the program carries in its data.
#include "core/YGlobals.h"

// A block of bytes in the program's own data.
struct YResourceBlock {
    const void* data = nullptr;
    int size = 0;
};

// The built-in resource library (a ".yrf" image) as the program's globals registered it; no data
// before they are built and in programs that carry none. The module's start-up loads it.
YResourceBlock YGetBuiltInResources();

// The library compiled into the program. Defined by the generated source of the
// "ybuiltinresources" library (tools/ystylegen), which a program that carries it links.
YResourceBlock YGetEmbeddedResources();

// One per program, created as the first statement of the entry function:
//     YProgramGlobals globals(YGetEmbeddedResources());
// It builds, in this order: the registration of builtInResources, the thread slots
// (core/YGlobalThreadSlots.h), the event lock, the codec
// registry, the code pages, the random generator (seeded from the millisecond clock), the system
// font list and the registry of the interface loader; its destruction cleans them up in reverse.
// It lives in the entry function rather than in a static object because the code-page and codec
// tables are static objects of their own files, and C++ leaves open how the destruction of
// static objects in different files interleaves: a local object is torn down before any of them.
class YProgramGlobals {
public:
    explicit YProgramGlobals(YResourceBlock builtInResources,
                             YGlobalSequence::Observer observer = {});
    YProgramGlobals(const YProgramGlobals&) = delete;
    YProgramGlobals& operator=(const YProgramGlobals&) = delete;

private:
    YGlobalSequence m_sequence;
};
