#pragma once
// YGraph: one curve or chart shown and edited in a graph editor. It draws and hit-tests itself in
// the editor's pixel coordinates through the editor's graph rectangle, view and ranges. The editor
// keeps only a pointer: the graph's creator owns it.
#include "core/YColor.h"
#include "core/YObject.h"
#include "ui/YControl.h"

#include <cstdint>

class YDrawer;
class YGraphEditor;
class YXMLItem;
struct YSystemEvent;

class YGraph : public YObject {
public:
    // Flag bits; higher bits belong to subclasses.
    static constexpr uint32_t kEnabled = 1;  // mouse input and cursor queries
    static constexpr uint32_t kVisible = 2;  // painted, receives input
    static constexpr uint32_t kOverlay = 4;  // painted by its own overlay painter
    static constexpr uint32_t kOnTop = 8;    // painted after the graphs without this bit

    class YOverlayPainter;

    YGraph() = default;
    ~YGraph() override;
    YGraph(const YGraph&) = delete;
    YGraph& operator=(const YGraph&) = delete;

    // Own colour, else the drawer's standard colour; alpha times opacity, at least 1.
    virtual YColor& GetColor(YColor& colour, YGraphEditor* editor, YDrawer& drawer);
    // The values that the normalised view 0 to 1 stands for.
    virtual void GetRanges(double& minX, double& maxX, double& minY, double& maxY);
    virtual void Paint(YGraphEditor* editor, YDrawer& drawer);
    // Non-zero when the graph consumed the event; mouse positions relative to the editor.
    virtual int OnMouse(YGraphEditor* editor, YSystemEvent& event);
    // A YStdCursor index, or -1 without a preference.
    virtual int GetCursor(YGraphEditor* editor, int x, int y, uint8_t modifiers);
    virtual void WriteHelp(YXMLItem& item);
    virtual void OnViewChanged(YGraphEditor* editor);
    // True when something was written.
    virtual bool Save(YXMLItem& item);
    virtual void Load(YXMLItem& item);

    uint32_t GetFlags() const noexcept { return m_flags; }
    bool GetFlag(uint32_t bit) const noexcept { return (m_flags & bit) == bit; }
    void SetFlag(uint32_t bit, bool on) noexcept { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    // Flags are set before the graph is added: the overlay painter is made by AddGraph.
    void SetFlags(uint32_t flags) noexcept { m_flags = flags; }

    YOverlayPainter* GetOverlayPainter() const noexcept { return m_overlayPainter; }
    void SetOverlayPainter(YOverlayPainter* painter) noexcept { m_overlayPainter = painter; }
    YStdColor GetColorIndex() const noexcept { return m_colorIndex; }
    void SetColorIndex(YStdColor index) noexcept { m_colorIndex = index; }
    YColor GetOwnColor() const noexcept { return m_ownColor; }
    void SetOwnColor(YColor colour) noexcept { m_ownColor = colour; }
    float GetOpacity() const noexcept { return m_opacity; }
    void SetOpacity(float opacity) noexcept { m_opacity = opacity; }

private:
    uint32_t m_flags = kEnabled | kVisible;
    YOverlayPainter* m_overlayPainter = nullptr;  // a child of the editor
    YStdColor m_colorIndex = YStdColor::Shape;
    YColor m_ownColor{0, 0, 0, 0};
    float m_opacity = 1.0f;
};

// Paints one graph on its own surface over the editor, so that a graph that changes often can be
// redrawn without the whole editor. Takes no pointer input: events over it reach the editor.
class YGraph::YOverlayPainter : public YControl {
public:
    YOverlayPainter(YGraphEditor* editor, const YString& name, YGraph* graph);

    void Paint(YDrawer& drawer) override;
    bool ProcessEvent(YSystemEvent& event) override;
    YGraph* GetGraph() const noexcept { return m_graph; }

private:
    YGraph* m_graph;
    YGraphEditor* m_editor;
};
