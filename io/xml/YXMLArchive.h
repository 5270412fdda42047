#pragma once
// YXMLArchive: the one serialising routine of an editor runs in both directions, storing into or
// loading from an XML element; float arrays travel as numbered attributes (Item0, Item1, ...).
// YParseDoublePair reads a 2-D vector from "x,y" or "x;y".
#include "core/YString.h"
#include "core/YVector2D.h"
#include "io/xml/YXMLFwd.h"

struct YXMLArchive {
    // Entry i is named prefix + (first + i). Storing writes each as an attribute with 6
    // decimals. Loading reads the "value" attribute of a child element of that name (which must
    // have one) or else the attribute of that name; a missing entry loads as 0, and a number a
    // float cannot hold keeps the old value.
    void SerializeFloats(float* values, int count, const YString& prefix, int first);
    void SerializeFloats32(float* values, const YString& prefix, int first)
    {
        SerializeFloats(values, 32, prefix, first);
    }
    // The attribute that the item's last HasAttribute found.
    YString GetCachedAttribute() const;

    bool storing = false;
    YXMLItem* item = nullptr;
};

// x and y from "x,y" or else "x;y"; a coordinate not given (or not finite) is 0.
YVector2D YParseDoublePair(const YString& text);
