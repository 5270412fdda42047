#pragma once
// The root of every class with virtual operations: any such object can be deleted through a base pointer.

class YObject {
public:
    YObject() = default;
    YObject(const YObject&) = default;
    YObject& operator=(const YObject&) = default;
    virtual ~YObject() = default;
};
