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
    case YColorOp::Alphablend: body(YPixelOp<YColorOp::Alphablend>{color}); return true;
    case YColorOp::Modulate: body(YPixelOp<YColorOp::Modulate>{color}); return true;
    case YColorOp::Copy: body(YPixelOp<YColorOp::Copy>{color}); return true;
    case YColorOp::Overlay: body(YPixelOp<YColorOp::Overlay>{color}); return true;
    case YColorOp::Color: body(YPixelOp<YColorOp::Color>{color}); return true;
    case YColorOp::Invert: body(YPixelOp<YColorOp::Invert>{color}); return true;
    case YColorOp::Add: body(YPixelOp<YColorOp::Add>{color}); return true;
    case YColorOp::Subtract: body(YPixelOp<YColorOp::Subtract>{color}); return true;
    case YColorOp::Lighten: body(YPixelOp<YColorOp::Lighten>{color}); return true;
    case YColorOp::Darken: body(YPixelOp<YColorOp::Darken>{color}); return true;
    case YColorOp::Difference: body(YPixelOp<YColorOp::Difference>{color}); return true;
    case YColorOp::IncContrast: body(YPixelOp<YColorOp::IncContrast>{color}); return true;
    case YColorOp::DecContrast: body(YPixelOp<YColorOp::DecContrast>{color}); return true;
    case YColorOp::LightenByContrast:
        body(YPixelOp<YColorOp::LightenByContrast>{color});
        return true;
    case YColorOp::DarkenByContrast:
        body(YPixelOp<YColorOp::DarkenByContrast>{color});
        return true;
    case YColorOp::AddAndOverflow: body(YPixelOp<YColorOp::AddAndOverflow>{color}); return true;
    case YColorOp::None: break;
    }
    return false;
}
