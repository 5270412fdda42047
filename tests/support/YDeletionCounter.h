#pragma once
// Test helper: an object that counts how many of its kind were deleted; a test resets the count
// before it starts.
#include "core/YObject.h"

struct DeletionCounter : YObject {
    static inline int deleted = 0;
    ~DeletionCounter() override { ++deleted; }
};
