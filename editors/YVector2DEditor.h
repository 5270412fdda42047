#pragma once
// YVector2DEditor: a direction picked with the mouse, shown as a line from the centre of a
// circle. The vector (x to the right, y downwards) is kept at length 1, or 0 for none.
#include "core/YVector2D.h"
#include "io/values/YValue.h"
#include "ui/YControl.h"

// A vector handed to the editor: a caller's variable to bind to, else a value to write into the
// vector in use, else neither (back to the editor's own vector).
using YVector2DBinding = YValueBinding<YVector2D>;

class YVector2DEditor : public YControl {
public:
    // Binds or stores the vector as given, without normalising it.
    YVector2DEditor(YControl* parent, const YString& name, const YVector2DBinding& vector);

    // The attributes, then "value" as "x,y" or "x;y".
    void LoadFromXml(YXMLItem& item) override;
    void GetMinimalClientSize(int& width, int& height) override;
    void Paint(YDrawer& drawer) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    // A press or drag with the left button points the vector at the mouse.
    bool ProcessEvent(YSystemEvent& event) override;
    // "x" and "y".
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // Binds, writes or returns to the own vector, then normalises the vector in use (a bound
    // variable too). A value within 1e-50 of the current one, or one that is not finite,
    // changes nothing.
    void SetValue(const YVector2DBinding& vector);
    void SetValue(YVector2D vector) { SetValue(YVector2DBinding::Own(vector)); }
    // Window coordinates: the direction from the centre of the client area; then the notify
    // event.
    void SetFromPoint(int x, int y);

    YVector2D GetValue() const;
    bool IsBound() const noexcept { return m_vector != &m_own; }

private:
    YVector2D m_own;
    YVector2D* m_vector = &m_own;
};
