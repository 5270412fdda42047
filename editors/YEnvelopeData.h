#pragma once
// An envelope: its points, the ranges they live in and the graph's display switches, with the
// operations on the point list (ordering and clamping after an edit, lookups, smoothing areas,
// selection, copies, single values). No lock here: callers hold the envelope's lock.
#include "core/YList.h"
#include "core/YString.h"

#include <cstdint>

struct YEnvelopePoint {
    // Flag bits.
    static constexpr uint8_t kFixedX = 0x01;
    static constexpr uint8_t kFixedY = 0x02;
    static constexpr uint8_t kSidesLocked = 0x04;  // SmoothX2 follows SmoothX1
    static constexpr uint8_t kProportional = 0x08; // symmetric area, sized by the nearer neighbour
    static constexpr uint8_t kSelected = 0x10;
    static constexpr uint8_t kLocked = 0x40;

    YEnvelopePoint(double x, double y) noexcept : x(x), y(y) {}

    double x;
    double y;
    uint8_t flags = kSidesLocked | kProportional;
    double cx = 0;  // curvature along x of the segment leaving this point, -1 to 1
    double c = 0;   // curvature along y, -1 to 1
    double SmoothX1 = 0;  // fractions 0 to 1 of the way to the ends of the smoothing area
    double SmoothX2 = 0;
    int32_t Type = 1;           // YEnvelopePointType of the segment leaving this point
    int32_t SmoothingType = 0;  // YEnvelopeSmoothingType

    // True when every curvature the type uses is below 1e-20 in magnitude.
    bool IsStraight() const noexcept;
    // "35%", "10% x -20%", "3 stairs", "1 pulse" or empty, by type.
    YString GetCurvatureCaption() const;
};

class YEnvelopeData {
public:
    YEnvelopeData() = default;
    YEnvelopeData(const YEnvelopeData&) = delete;
    YEnvelopeData& operator=(const YEnvelopeData&) = delete;

    // Appends (minx, y1) and (maxx, y2), both fixed in x.
    void AddEndPoints(double y1, double y2);
    // Deletes a point equal (within 1e-50) to the one before it.
    void RemoveDuplicates();
    // Index of the point starting the segment that holds x: -1 below the first point, the count
    // at or beyond the last point's x.
    int SegmentIndexAt(double x) const;
    // The stretch (l, r) the smoothing of point i may use; 0 <= i < count.
    void GetSmoothingArea(int i, double& l, double& r) const;
    // The positions between which point i is smoothed.
    void GetSmoothingHandles(int i, double& left, double& right) const;
    int CountSelected() const;
    void SelectAll();
    void DeselectAll();
    // Deletes the selected points that are fixed in neither axis.
    void DeleteSelected();
    // Clamps every point into the ranges, places free points strictly between their neighbours
    // (moving one that is not 1e-10 off the neighbour it met, deleting those that cannot be
    // placed) and sorts by x, a point fixed in both axes first at equal x. A second Normalize
    // changes nothing.
    void Normalize();
    // The envelope's value at x, through a temporary computer.
    double ValueAt(double x) const;
    // Deep copies.
    void CopyPoints(const YOwnedList<YEnvelopePoint>& other);
    void Assign(const YEnvelopeData& other);

    YOwnedList<YEnvelopePoint> points;
    double minx = 0;
    double maxx = 1;
    double miny = 0;
    double maxy = 1;
    bool DrawingMode = false;
    bool SnapToGridX = false;
    bool SnapToGridY = false;

private:
    // Normalize's placing of the free points between the points fixed in x or locked.
    void SpaceFreePoints();
};

// The smoothing lengths point i is smoothed with: SmoothX1 and SmoothX2 (SmoothX1 when the sides
// are locked), limited to 0..1 so that a transition never leaves the point's area.
void YEnvelopeSmoothingLengths(const YEnvelopePoint& point, double& a, double& b) noexcept;
