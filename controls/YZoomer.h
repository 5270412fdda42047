#pragma once
// YZoomer: a scroll bar with zoom buttons over an enlargeable view. It keeps a real range and a
// view window inside it, shows the window as the thumb of an integer scroll bar (0 ... 2^30 - 1)
// and offers zoom in, zoom out and zoom to the whole range. Owners bind two variables to the view's
// start and end and follow the notify event.
#include "ui/YControl.h"

#include <cstdint>

class YButton;
class YScrollBar;

class YZoomer : public YControl {
public:
    // Bits of the buttons argument.
    static constexpr int kZoomInButton = 1, kZoomOutButton = 2, kZoomDefaultButton = 4;
    // The scroll bar's resolution.
    static constexpr int32_t kBarMaximum = 1073741823;

    // Without children: the description element adds the bar and all three buttons.
    YZoomer(YControl* parent, const YString& name);
    // orientation 1 horizontal, 2 vertical; the view starts as the whole range.
    YZoomer(YControl* parent, const YString& name, int orientation, double minimum, double maximum,
            double minimalViewSize, int buttons);

    // "vertical", then the reals "mmin", "mmax", "minpagesize", "pagesize" (view size) and
    // "position" (view position), each when present.
    void LoadFromXml(YXMLItem& item) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool SaveState(YXMLItem& item) override;
    // A value that is no finite number is ignored; the rest goes through UpdateView's clamps.
    void LoadState(YXMLItem& item) override;

    // Each ends with UpdateView(notify).
    void ZoomIn(bool notify);
    void ZoomOut(bool notify);
    // The point x keeps its place in the view.
    void ZoomInAt(double x, bool notify);
    void ZoomOutAt(double x, bool notify);
    void ZoomAll(bool notify);
    // The view becomes fraction of the whole range around its centre.
    void SetZoom(double fraction, bool notify);
    // Only a different value updates the view.
    void SetViewPosition(double position, bool notify);
    void SetViewSize(double size, bool notify);
    void SetRange(double minimum, double maximum, double position, double size, bool notify);
    // Clamps the view, maps it onto the bar, enables the buttons and writes the bound variables;
    // with notify raises the notify event and repaints the linked control.
    void UpdateView(bool notify);

    double GetMinimum() const;
    double GetMaximum() const;
    double GetViewPosition() const;
    double GetViewSize() const;
    double GetMinimalViewSize() const;
    void SetMinimalViewSize(double size);
    void SetZoomFactor(double factor);
    void SetStepFraction(double fraction);
    // Variables that receive the view's start and end after every update; null to unbind.
    void BindView(double* position, double* end);
    // Repainted after every notified update; null for none.
    void SetRepaintControl(YControl* control);

    YScrollBar* GetScrollBar() const noexcept { return m_scrollBar; }
    YButton* GetZoomInButton() const noexcept { return m_zoomIn; }
    YButton* GetZoomOutButton() const noexcept { return m_zoomOut; }
    YButton* GetDefaultButton() const noexcept { return m_zoomDefault; }

private:
    void CreateChildren(int orientation, int buttons);
    YButton* AddZoomButton(const char* name, int icon,
                           void (*handler)(YEventTarget*, const YOnClickParams*));
    static void OnScrollBar(YEventTarget* target, const YOnNotifyParams* params);

    YScrollBar* m_scrollBar = nullptr;
    YButton* m_zoomIn = nullptr;
    YButton* m_zoomOut = nullptr;
    YButton* m_zoomDefault = nullptr;
    double m_minimum = 0;
    double m_maximum = 1.0;
    double m_minimalViewSize = 0.1;
    double m_viewPosition = 0;
    double m_viewSize = 1.0;
    double* m_boundPosition = nullptr;
    double* m_boundEnd = nullptr;
    YControl* m_repaintControl = nullptr;
    double m_zoomFactor = 0.5;
    double m_stepFraction = 0.15;
};
