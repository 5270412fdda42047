#pragma once
// YEnvelopeComputer: turns an envelope's points into a list of segment items and evaluates it, one
// value at a time or in runs of equally spaced samples. Evaluation walks forward from the item it
// used last, so long sequential runs cost one search; SeekBack prepares a step backwards. No lock
// inside: callers take the envelope's lock.
#include "core/YList.h"
#include "core/YString.h"
#include "core/YVector2D.h"

#include <cstdint>
#include <memory>

class YEnvelopeData;

class YEnvelopeComputer {
public:
    // One piece of the envelope, covering x from the previous item's end (inclusive) to its own
    // end (exclusive). The fills write n samples at x0, x0 + dx, ... (positions accumulated by
    // addition), dx > 0.
    class Item {
    public:
        explicit Item(double end) noexcept : end(end) {}
        virtual ~Item() = default;

        virtual std::unique_ptr<Item> Clone() const { return nullptr; }
        virtual void FillFloats(float* out, double x0, double dx, int n) const;
        virtual void FillDoubles(double* out, double x0, double dx, int n) const;
        virtual double GetValue(double x) const;
        // Numeric one-sided differences with the step 1e-10 unless the class knows better.
        virtual double GetLeftDerivative(double x) const;
        virtual double GetRightDerivative(double x) const;

        double end;
    };

    struct QuadraticCoefficients {
        double a = 0, b = 0, c = 0;  // a x^2 + b x + c
    };
    struct FourthOrderCoefficients {
        double a4 = 0, a3 = 0, a2 = 0, a1 = 0, a0 = 0;
        // Turns the shape f(t) held here into the polynomial in x of y1 + dy f((x - x1) / dx).
        void MapToSegment(const YVector2D& L, const YVector2D& R) noexcept;
    };
    struct BezierCoefficients {
        double A = 0, B = 0, C = 0;
        int32_t linear = 0;  // 1: A x^2 + B x + C; 0: A t^2 + B t + C with t solved from x
        double t0 = 0, D = 0, g = 0, invG = 0;
        // The quadratic Bezier from P0 over P1 to P2.
        void SetControlPoints(const YVector2D& P0, const YVector2D& P1,
                              const YVector2D& P2) noexcept;
    };
    struct CubicCoefficients {
        double A = 0, B = 0, C = 0, D = 0;  // A x^3 + B x^2 + C x + D
        // The cubic through P1 with slope s1 and P2 with slope s2.
        void SetHermite(const YVector2D& P1, double s1, const YVector2D& P2, double s2) noexcept;
    };

    class ItemConstant;
    class ItemLinear;
    class ItemExponencial;
    class ItemStairs;
    class ItemPulses;
    class ItemQuadratic;
    class ItemQuadraticSSE;
    class ItemFourthOrder;
    class ItemFourthOrderSSE;
    class ItemDouble;
    class ItemBezier;
    class ItemBezierSSE;
    class ItemCubic;
    class ItemCubicSSE;

    YEnvelopeComputer() = default;
    explicit YEnvelopeComputer(const YEnvelopeData& data);
    YEnvelopeComputer(const YEnvelopeComputer&) = delete;
    YEnvelopeComputer& operator=(const YEnvelopeComputer&) = delete;

    // Replaces the items. An invalid point type throws "Invalid control point type." and leaves
    // the computer as for no points.
    void Build(const YEnvelopeData& data);
    // The value at x; x may only grow between calls unless SeekBack(x) comes first.
    double GetValue(double x);
    void SeekBack(double x);
    void FillDoubles(double* out, double x0, double dx, int n);
    void FillFloats(float* out, double x0, double dx, int n);

    YOwnedList<Item> items;
    double lastX = 0;
    int32_t segmentIndex = 0;

private:
    void Advance(double x) noexcept;
    template <class T> void Fill(T* out, double x0, double dx, int n);
};

class YEnvelopeComputer::ItemConstant : public Item {
public:
    ItemConstant(double end, double value) noexcept : Item(end), value(value) {}
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
    double value;
};

class YEnvelopeComputer::ItemLinear : public Item {
public:
    ItemLinear(double x1, double y1, double x2, double y2) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
    double intercept, slope;
};

// The power curve: t^k + (1 - y')^k = 1 in the segment's normalised coordinates.
class YEnvelopeComputer::ItemExponencial : public Item {
public:
    ItemExponencial(const YVector2D& L, const YVector2D& R, double c) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double minusX1, invDx, y1, dy, k, invK;
};

class YEnvelopeComputer::ItemStairs : public Item {
public:
    ItemStairs(const YVector2D& L, const YVector2D& R, double c) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
    double x1, y1, width, invWidth, height;
};

class YEnvelopeComputer::ItemPulses : public Item {
public:
    ItemPulses(const YVector2D& L, const YVector2D& R, double c) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
    double x1, first, second, halfPeriod, invHalfPeriod;
};

class YEnvelopeComputer::ItemQuadratic : public Item {
public:
    ItemQuadratic(const YVector2D& L, const YVector2D& R, double c) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
    QuadraticCoefficients coef;
};

class YEnvelopeComputer::ItemQuadraticSSE : public ItemQuadratic {
public:
    using ItemQuadratic::ItemQuadratic;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
};

class YEnvelopeComputer::ItemFourthOrder : public Item {
public:
    ItemFourthOrder(const YVector2D& L, const YVector2D& R, double c) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
    FourthOrderCoefficients coef;
};

class YEnvelopeComputer::ItemFourthOrderSSE : public ItemFourthOrder {
public:
    using ItemFourthOrder::ItemFourthOrder;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
};

// Two fourth-order halves meeting at the segment's middle point.
class YEnvelopeComputer::ItemDouble : public Item {
public:
    ItemDouble(const YVector2D& L, const YVector2D& R, double c) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    FourthOrderCoefficients firstHalf, secondHalf;
    double split;
};

class YEnvelopeComputer::ItemBezier : public Item {
public:
    // The control point lies cx and c of the way across the segment (-1 at L, 1 at R).
    ItemBezier(const YVector2D& L, const YVector2D& R, double cx, double c) noexcept;
    // Through explicit control points, ending at end.
    ItemBezier(double end, const YVector2D& P0, const YVector2D& P1,
               const YVector2D& P2) noexcept;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    BezierCoefficients coef;
};

class YEnvelopeComputer::ItemBezierSSE : public ItemBezier {
public:
    using ItemBezier::ItemBezier;
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
};

class YEnvelopeComputer::ItemCubic : public Item {
public:
    ItemCubic(double end, const CubicCoefficients& coef) noexcept : Item(end), coef(coef) {}
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
    CubicCoefficients coef;
};

// Not derived from ItemCubic: its neighbours see the numeric slope.
class YEnvelopeComputer::ItemCubicSSE : public Item {
public:
    ItemCubicSSE(double end, const CubicCoefficients& coef) noexcept : Item(end), coef(coef) {}
    std::unique_ptr<Item> Clone() const override;
    void FillFloats(float* out, double x0, double dx, int n) const override;
    void FillDoubles(double* out, double x0, double dx, int n) const override;
    double GetValue(double x) const override;
    CubicCoefficients coef;
};

// The point types: names as stored, flags (1 uses cx, 2 uses c, 4 handle on the curve) and help
// texts; the smoothing types likewise. Indexes outside the tables give empty texts and flags 0.
struct YEnvelopeTypeInfo {
    const char* name;
    int flags;
    const char* description;
};
extern const YEnvelopeTypeInfo YEnvelopePointTypes[9];
extern const YEnvelopeTypeInfo YEnvelopeSmoothingTypes[2];
YString YEnvelopePointTypeName(int32_t type);
YString YEnvelopeSmoothingTypeName(int32_t type);
int YEnvelopePointTypeFlags(int32_t type) noexcept;

// The number of stairs or pulses for a curvature: 64 c^2 rounded, at least 1.
int32_t YEnvelopeStepCount(double c) noexcept;
