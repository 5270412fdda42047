#pragma once
// YVector2D: a point or direction in the plane, in floating point.
#include <cmath>

struct YVector2D {
    double x = 0;
    double y = 0;

    // This vector scaled to length 1; the zero vector stays as it is.
    YVector2D Normalize() const noexcept
    {
        if (x == 0 && y == 0)
            return *this;
        double inverse = 1 / std::sqrt(x * x + y * y);
        return {x * inverse, y * inverse};
    }
};
