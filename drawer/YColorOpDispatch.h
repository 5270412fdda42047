#pragma once
// The one switch from a colour operation to its pixel operator: a drawing call picks the member
// of its raster routine here, once per call, never per pixel.
#include "core/YColor.h"
#include "graphics/YPixelOp.h"

#include <utility>

// Calls body(YPixelOp<Op>{color}) for the operations Alphablend ... AddAndOverflow; None and any
// other value call nothing. Returns whether body was called.
template <class Body> bool YDispatchColorOp(YColorOp op, YColor color, Body&& body)
{
    switch (op) {
#define Y_COLOR_OP_CASE(name)                                                                    \
    case YColorOp::name:                                                                         \
        body(YPixelOp<YColorOp::name>{color});                                                   \
        return true;
        Y_FOR_EACH_COLOR_OP(Y_COLOR_OP_CASE)
#undef Y_COLOR_OP_CASE
    case YColorOp::None: break;
    }
    return false;
}
