#pragma once
// The two ready-made hosts of an envelope graph: YEnvelopeEditorControl, a control to embed, and
// YEnvelopeEditor, a modal window that edits an envelope in place and puts it back on Cancel.
// Both carry the "yenvelope" presets, saved and loaded through the graph.
#include "editors/YEnvelopeData.h"
#include "editors/YEnvelopeGraph.h"
#include "presets/YPresetManager.h"
#include "ui/YWindow.h"

class YButton;
class YGraphEditor;

class YEnvelopeGraphPresetManager : public YPresetManagerT<YEnvelopeGraph> {
public:
    // id "yenvelope", the graph as target, owner as the owner control.
    void SetType(YEnvelopeGraph* graph, YControl* owner);
};

class YEnvelopeEditorControl : public YControl {
public:
    // Edits envelope (lent, never owned) when given; without one the control is disabled and
    // shows an envelope of its own.
    YEnvelopeEditorControl(YControl* parent, const YString& name, YEnvelopeData* envelope);
    ~YEnvelopeEditorControl() override;

    YEnvelopeGraph& GetGraph() noexcept { return m_graph; }
    YGraphEditor* GetGraphEditor() const noexcept { return m_editor; }
    YEnvelopeGraphPresetManager& GetPresets() noexcept { return m_presets; }

private:
    YEnvelopeGraph m_graph;
    YGraphEditor* m_editor = nullptr;
    YEnvelopeGraphPresetManager m_presets;
};

class YEnvelopeEditor : public YWindow {
public:
    // envelope must stay valid for the window's life; the opener shows it modally.
    YEnvelopeEditor(const YString& name, const YString& caption, YEnvelopeData* envelope);
    ~YEnvelopeEditor() override;

    YEnvelopeGraph& GetGraph() noexcept { return m_graph; }
    YGraphEditor* GetGraphEditor() const noexcept { return m_editor; }
    YEnvelopeGraphPresetManager& GetPresets() noexcept { return m_presets; }
    YButton* GetOkButton() const noexcept { return m_ok; }
    YButton* GetCancelButton() const noexcept { return m_cancel; }
    const YEnvelopeData& GetBackup() const noexcept { return m_backup; }

    // Puts the envelope back as it was at opening.
    void Restore();

private:
    static void OnCancel(YEventTarget* target, const YOnClickParams* params);

    YButton* m_ok = nullptr;
    YButton* m_cancel = nullptr;
    YEnvelopeData m_backup;
    YEnvelopeGraph m_graph;
    YGraphEditor* m_editor = nullptr;
    YEnvelopeGraphPresetManager m_presets;
};
