#pragma once
// YGraphEditor: shows one or more graphs over a common pair of axes. It lays out a graph area with
// value labels and a grid, keeps a zoomed and scrolled view of the normalised range 0 to 1 on both
// axes through two zoomers, maps pixels to view coordinates, paints the grid and then the graphs,
// and hands input, cursor queries, help and saved state to the graphs.
#include "core/YList.h"
#include "core/YPoint.h"
#include "core/YString.h"
#include "editors/YGraph.h"
#include "ui/YControl.h"
#include "ui/YControlInvalidator.h"

#include <cstdint>
#include <functional>

class YZoomer;

class YGraphEditor : public YControl {
public:
    // Option and state bits (GetOptions).
    static constexpr uint8_t kZoomX = 1, kZoomY = 2, kLabelsX = 4, kLabelsY = 8, kAxes = 16,
                             kDraggingZoom = 64, kDraggingView = 128;

    using ValueFormatter = std::function<YString(double)>;
    using PointFormatter = std::function<YString(YGraphEditor*, YPointD)>;

    YGraphEditor(YControl* parent, const YString& name);
    ~YGraphEditor() override;

    // Appends the graph (not owned). take-ranges on the only graph copies its ranges to the
    // labels; an overlay graph gets its painter.
    void AddGraph(YGraph* graph, bool takeRanges);
    const YList<YGraph*>& GetGraphs() const noexcept { return m_graphs; }

    // Pixel (control coordinates) to normalised view coordinate; y grows upwards.
    double PixelToX(double px) const;
    double PixelToY(double py) const;
    void ZoomInAtPixel(int x, int y);
    void ZoomOutAtPixel(int x, int y);
    // Copies the y zoomer's view, re-lays out and tells every graph.
    void OnZoomerChanged();

    YString FormatX(double value) const { return m_formatX(value); }
    YString FormatY(double value) const { return m_formatY(value); }
    YString FormatPoint(YPointD point) { return m_formatPoint(this, point); }
    void SetFormatters(ValueFormatter x, ValueFormatter y);
    void SetPointFormatter(PointFormatter formatter);

    // Left, top, right and bottom space around the graph rectangle inside the client rectangle.
    YRect GetMargins() const;
    // Empty when the control is too small for a graph (one pixel wide or high counts as empty).
    YRect GetGraphRect() const noexcept { return m_graphRect; }
    YRect GetFrameRect() const noexcept { return m_frameRect; }
    YRect GetOverlayRect() const noexcept { return m_overlayRect; }
    bool HasGraphArea() const noexcept;

    uint8_t GetOptions() const noexcept { return m_options; }
    // Switches option bits (zoomers, labels, axes); the layout follows at the next size pass.
    void SetOption(uint8_t bit, bool on);

    double GetMinX() const noexcept { return m_minX; }
    double GetMaxX() const noexcept { return m_maxX; }
    double GetMinY() const noexcept { return m_minY; }
    double GetMaxY() const noexcept { return m_maxY; }
    void SetRanges(double minX, double maxX, double minY, double maxY);
    double GetViewXStart() const noexcept { return m_viewXStart; }
    double GetViewXEnd() const noexcept { return m_viewXEnd; }
    double GetViewYStart() const noexcept { return m_viewYStart; }
    double GetViewYEnd() const noexcept { return m_viewYEnd; }
    YZoomer* GetZoomerX() const noexcept { return m_zoomerX; }
    YZoomer* GetZoomerY() const noexcept { return m_zoomerY; }

    // Positions graphs may snap to; emptied by every paint.
    YList<double>& GetGridX() noexcept { return m_gridX; }
    YList<double>& GetGridY() noexcept { return m_gridY; }
    bool& GridXSorted() noexcept { return m_gridXSorted; }
    bool& GridYSorted() noexcept { return m_gridYSorted; }

    // Graphs set the label shown at the mouse while they paint.
    void SetStatus(const YString& text, YColor colour);
    const YString& GetStatusText() const noexcept { return m_statusText; }
    YControlInvalidator& GetInvalidator() noexcept { return m_invalidator; }

    void GetMinimalClientSize(int& width, int& height) override;
    void GetMinimalSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    void Refresh() override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    // "graph0", "graph1", ... hold the graphs' own state.
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

private:
    static void OnZoomerNotify(YEventTarget* target, const YOnNotifyParams* params);
    int ProcessGestures(YSystemEvent& event, int x, int y, bool& consumed);
    void PlaceOverlayPainter(YGraph* graph);
    void PaintGrid(YDrawer& drawer, const YRect& client);
    void PaintGraphs(YDrawer& drawer);
    void PaintStatus(YDrawer& drawer);
    int ToPixelX(double u) const;
    int ToPixelY(double u) const;

    YList<YGraph*> m_graphs;
    YRect m_graphRect{0, 0, -1, -1};
    YRect m_frameRect{0, 0, -1, -1};
    YRect m_overlayRect{0, 0, -1, -1};
    int32_t m_labelStepX = 60;
    int32_t m_labelStepY = 30;
    int32_t m_gridSubdivisionsX = 4;
    int32_t m_gridSubdivisionsY = 4;
    double m_minX = 0, m_maxX = 1, m_minY = 0, m_maxY = 1;
    double m_viewXStart = 0, m_viewXEnd = 1;
    double m_viewYStart = 0, m_viewYEnd = 1;
    ValueFormatter m_formatX;
    ValueFormatter m_formatY;
    PointFormatter m_formatPoint;
    YZoomer* m_zoomerX = nullptr;
    YZoomer* m_zoomerY = nullptr;
    YList<double> m_gridX;
    YList<double> m_gridY;
    bool m_gridXSorted = false;
    bool m_gridYSorted = false;
    double m_dragStartX = 0, m_dragStartY = 0, m_dragEndX = 0, m_dragEndY = 0;
    YControlInvalidator m_invalidator{this};
    YString m_statusText;
    YColor m_statusColor{0, 0, 0, 0};
    uint8_t m_options = kZoomX | kZoomY | kLabelsX | kLabelsY | kAxes;
};

// The "grapheditor" element of interface descriptions.
void YRegisterGraphEditor(YControl::YXmlLoader& loader);
