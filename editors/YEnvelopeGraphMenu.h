#pragma once
// YEnvelopeGraphMenu: the small modal window a right click on an envelope graph opens. It shows
// the properties of the points the click chose and applies every change at once, under the
// graph's lock, reporting it through the graph's change events.
#include "core/YList.h"
#include "core/YPoint.h"
#include "lists/YMenu.h"

#include <array>
#include <cstdint>
#include <memory>

class YBitmap;
class YCheckBoxWithInfo;
class YEnvelopeData;
class YEnvelopeGraph;
class YGraphEditor;
class YSelector;
struct YEnvelopePoint;

class YEnvelopeGraphMenu : public YWindowMenu {
public:
    static constexpr int kResultInsert = 10;
    static constexpr int kResultClear = 12;
    static constexpr int kIconSize = 64;

    // points is the opener's and must outlive the menu.
    YEnvelopeGraphMenu(YGraphEditor* editor, YEnvelopeGraph* graph, YPoint position,
                       YList<YEnvelopePoint*>& points, bool offerInsert);
    ~YEnvelopeGraphMenu() override;

    // Shows the window modally at the mouse and carries out Insert and Clear.
    int ExecuteMenu();
    void FireNotify() override;

    // The nine segment type pictures, drawn in colour.
    static void DrawTypeIcons(std::array<std::unique_ptr<YBitmap>, 9>& icons, YColor colour);
    const std::array<std::unique_ptr<YBitmap>, 9>& GetTypeIcons() const noexcept { return m_icons; }

private:
    using Change = void (*)(YEnvelopeGraphMenu& menu, YEnvelopePoint& p);
    // Applies change to every listed point under the graph's lock, then reports.
    void ApplyToPoints(const char* handler, Change change);
    void Build(bool offerInsert);

    static void OnGlobalChange(YEventTarget* target, const YOnNotifyParams* params);
    static void OnLockChange(YEventTarget* target, const YOnNotifyParams* params);
    static void OnLockSidesChange(YEventTarget* target, const YOnNotifyParams* params);
    static void OnProportionalChange(YEventTarget* target, const YOnNotifyParams* params);
    static void OnSmoothnessCheckChange(YEventTarget* target, const YOnNotifyParams* params);
    static void OnCurvatureChange(YEventTarget* target, const YOnNotifyParams* params);
    static void OnClearCurvature(YEventTarget* target, const YOnClickParams* params);
    static void OnClearSmoothing(YEventTarget* target, const YOnClickParams* params);
    static void OnDistribute(YEventTarget* target, const YOnClickParams* params);
    static void OnRandomize(YEventTarget* target, const YOnClickParams* params);
    static void OnStepSequencer(YEventTarget* target, const YOnClickParams* params);

    YGraphEditor* m_editor;
    YEnvelopeData* m_data;
    YEnvelopeGraph* m_graph;
    YList<YEnvelopePoint*>& m_points;
    YPoint m_position;
    int m_lockedCount = 0;
    YCheckBoxWithInfo* m_drawingMode = nullptr;
    YCheckBoxWithInfo* m_locked = nullptr;
    YCheckBoxWithInfo* m_proportional = nullptr;
    YCheckBoxWithInfo* m_lockSides = nullptr;
    YCheckBoxWithInfo* m_fasterSmoothing = nullptr;
    YSelector* m_typeSelector = nullptr;
    std::array<std::unique_ptr<YBitmap>, 9> m_icons;
};
