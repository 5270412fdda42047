#pragma once
// YEnvelopeGraph: the graph that shows and edits an envelope in a graph editor: points joined by
// curved segments, with curvature handles, smoothing bars, a rubber-band selection, freehand
// drawing and erasing, a context menu, and the envelope's XML form for settings and presets.
#include "core/YEvent.h"
#include "core/YObjectSlot.h"
#include "core/YString.h"
#include "editors/YEnvelopeComputer.h"
#include "editors/YEnvelopeData.h"
#include "editors/YGraph.h"

#include <array>
#include <cstdint>

class YContentDataRef;
class YControl;
class YSynchronizer;
class YXMLItem;

// The envelope graphs' common root among a graph editor's graphs.
class YEnvelopeGraphBase : public YGraph {};

// Keeps the mapping between a graph's own value ranges and the editor's pixels. valid is false
// while the ranges or the graph rectangle have no extent: nothing may then be mapped.
template <class B> class YGraphWithRanges : public B {
public:
    double ToScreenX(double x) const noexcept { return (x + offsetX) * scaleX + originX; }
    double ToScreenY(double y) const noexcept { return (y + offsetY) * scaleY + originY; }
    double FromScreenX(double sx) const noexcept { return (sx - originX) * invScaleX - offsetX; }
    double FromScreenY(double sy) const noexcept { return (sy - originY) * invScaleY - offsetY; }

    double offsetX = 0, scaleX = 0, invScaleX = 0, originX = 0;
    double offsetY = 0, scaleY = 0, invScaleY = 0, originY = 0;
    double invRangeX = 0, invRangeY = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool valid = false;
};

// What the preset manager needs of an envelope's owner. SavePreset and LoadPreset follow the
// preset manager's target interface; the owner supplies the data, its lock and the change report.
class YEnvelopePresetBase {
public:
    virtual ~YEnvelopePresetBase() = default;
    virtual YEnvelopeData* GetEnvelopeData() = 0;
    virtual YSynchronizer* GetLock() = 0;
    virtual void OnPresetChanged() = 0;

    // Writes the ranges and the envelope into preset (the caller named it).
    bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace);
    // Loads the points and switches; the ranges stay the owner's.
    bool LoadPreset(YXMLItem* preset, YControl* control);
    // The curve in the drawer's shape colour, filling the drawer less one pixel on each side.
    static void DrawEnvelopeCurve(const YEnvelopeData& data, YDrawer& drawer, YColorOp op);
    // The preset's curve as a 48 x 48 icon (scaled by control's style) owned by content; false,
    // with no icon, for a preset made for other ranges or for ranges without extent.
    bool DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control);
};

// The envelope's XML form: the switches, then one "Point" child per point; loading normalises.
void YSerializeEnvelope(YEnvelopeData& data, YXMLItem& item, bool storing);
void YSerializeEnvelopePoint(YEnvelopePoint& point, YXMLItem& item, bool storing);
// Storing alone, which only reads the envelope.
void YStoreEnvelope(const YEnvelopeData& data, YXMLItem& item);
void YStoreEnvelopePoint(const YEnvelopePoint& point, YXMLItem& item);

class YEnvelopeGraph : public YGraphWithRanges<YEnvelopeGraphBase>, public YEnvelopePresetBase {
public:
    // Flag bits of the graph's flag word besides YGraph's.
    static constexpr uint32_t kDragging = 0x10;
    static constexpr uint32_t kFillUnderCurve = 0x20;
    static constexpr uint32_t kOwnsData = 0x800;
    static constexpr uint32_t kInitialFlags = 0x0763;

    enum DragMode : int32_t {
        kDragSelect, kDragPoint, kDragSelection, kDragCurvature, kDragSegment, kDragSmoothLeft,
        kDragSmoothRight
    };
    static constexpr int kStepCapacity = 32;

    // (result text, graph, point): the status text of a dragged point.
    using PointCaption = void (*)(YString& text, YEnvelopeGraph* graph, const YEnvelopePoint& p);

    YEnvelopeGraph();
    ~YEnvelopeGraph() override;

    void GetRanges(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(YGraphEditor* editor, YDrawer& drawer) override;
    int OnMouse(YGraphEditor* editor, YSystemEvent& event) override;
    int GetCursor(YGraphEditor* editor, int x, int y, uint8_t modifiers) override;
    void OnViewChanged(YGraphEditor* editor) override;
    bool Save(YXMLItem& item) override;
    void Load(YXMLItem& item) override;
    void WriteHelp(YXMLItem& item) override;

    YEnvelopeData* GetEnvelopeData() override { return m_data; }
    YSynchronizer* GetLock() override { return lock; }
    void OnPresetChanged() override { NotifyChanged(); }

    void ResetData();
    void SetData(YEnvelopeData* data, bool owned);
    YEnvelopeData* GetData() const noexcept { return m_data; }

    void NotifyChanged() { NotifyChanged(this); }
    // Raises both change events, the first from the graph and the second from secondSender
    // (the graph's menu reports its own changes on the second one).
    void NotifyChanged(YObject* secondSender);
    void GetSelectedOrAll(YList<YEnvelopePoint*>& list);

    // Hit tests in editor-local pixels; -1 when nothing is there.
    int FindPoint(int x, int y);
    int FindCurvatureHandle(int x, int y);
    int FindSmoothingHandle(int x, int y, bool& leftSide);
    int FindSegment(int x, int y);
    // The curvature handle of segment i in envelope units.
    void ComputeCurvatureHandle(int i, double& hx, double& hy);
    double ScreenToX(YGraphEditor* editor, double sx) const { (void)editor; return FromScreenX(sx); }
    double ScreenToY(YGraphEditor* editor, double sy) const { (void)editor; return FromScreenY(sy); }
    bool SelectionContains(const YEnvelopePoint& p) const noexcept;

    void InsertPointAt(YGraphEditor* editor, int x, int y, int direction);
    void DrawPoints(YGraphEditor* editor, int x, int y, int previousX);
    void ErasePoints(YGraphEditor* editor, int x, int y, int previousX);
    bool DeletePointAt(YGraphEditor* editor, int x, int y);
    void OpenMenu(YGraphEditor* editor, int x, int y, YList<YEnvelopePoint*>& points,
                  bool offerInsert);

    YEvent<YOnNotifyParams>& GetFirstChangeEvent() noexcept { return m_firstChange; }
    YEvent<YOnNotifyParams>& GetSecondChangeEvent() noexcept { return m_secondChange; }
    int32_t GetDragMode() const noexcept { return m_dragMode; }
    int32_t GetCurrentPoint() const noexcept { return m_currentPoint; }
    YEnvelopeComputer& GetEvaluator() noexcept { return m_evaluator; }

    int32_t minimumPoints = 0;
    int32_t maximumPoints = 2147483647;
    PointCaption pointCaption = nullptr;
    YSynchronizer* lock = nullptr;  // the owner's; taken inside the window's lock
    double fillBaseline = 0;
    int32_t stepCount = -1;  // -1 until the step sequencer first opens
    std::array<float, kStepCapacity> stepValues{};
    YObjectSlot extra;

private:
    // The hit tests and the list of GetSelectedOrAll, for callers that hold the graph lock.
    int HitPoint(int x, int y);
    int HitHandle(int x, int y);
    int HitBar(int x, int y, bool& leftSide);
    int HitSegment(int x, int y);
    void CollectSelectedOrAll(YList<YEnvelopePoint*>& list);
    static void HandleOf(const YEnvelopeData& data, YEnvelopeComputer& evaluator, int i,
                         double& hx, double& hy);
    int OnLeftDown(YGraphEditor* editor, const YSystemEvent& event);
    void OnDragMove(YGraphEditor* editor, int x, int y, uint8_t modifiers);
    void DragPoint(int x, int y, bool fine);
    void DragCurvature(int x, int y);
    int OnLeftDoubleClick(YGraphEditor* editor, int x, int y);
    void OnRightUp(YGraphEditor* editor, int x, int y, uint8_t modifiers);
    int OnWheel(YGraphEditor* editor, const YSystemEvent& event);
    int OnKeyUp(YGraphEditor* editor, const YSystemEvent& event);
    void SetStatusText(YGraphEditor* editor, const YEnvelopeData& copy);
    YString PointText(YGraphEditor* editor, const YEnvelopePoint& p);
    int IndexOf(const YEnvelopePoint* p) const;

    YEnvelopeData* m_data = nullptr;
    int32_t m_dragMode = 0;
    int32_t m_currentPoint = -1;
    YEnvelopePoint* m_segmentStart = nullptr;
    YEnvelopePoint* m_segmentEnd = nullptr;
    int32_t m_lastX = 0, m_lastY = 0;
    double m_rectX0 = 0, m_rectY0 = 0, m_rectX1 = 0, m_rectY1 = 0;
    YEnvelopeComputer m_evaluator;
    YEvent<YOnNotifyParams> m_firstChange;
    YEvent<YOnNotifyParams> m_secondChange;
};
