/*
 * Hosts an envelope graph in two ways: embedded as a control, or in a window with OK and Cancel
 * buttons. Either way the graph edits the caller's envelope directly, its first change event is
 * forwarded to the host's notify event, and the presets act on the same graph. The window also
 * keeps a deep copy taken at opening, which Cancel writes back.
 */
#include "editors/YEnvelopeEditor.h"

#include "controls/YButton.h"
#include "editors/YGraphEditor.h"
#include "lists/dialogs/YDialogButtonBar.h"

namespace {

constexpr YSize kMinimalGraphSize{300, 200};

} // namespace

void YEnvelopeGraphPresetManager::SetType(YEnvelopeGraph* graph, YControl* owner)
{
    SetId("yenvelope");
    SetTarget(graph);
    SetOwnerControl(owner);
}

YEnvelopeEditorControl::YEnvelopeEditorControl(YControl* parent, const YString& name,
                                               YEnvelopeData* envelope)
    : YControl(parent, name)
{
    m_editor = new YGraphEditor(this, "Graph");
    m_editor->SetControlType(YControlType::NoBackground);
    m_editor->SetMinimalClientSizeField(kMinimalGraphSize);
    SetOverlayControl(m_editor);
    if (envelope) {
        m_graph.SetData(envelope, false);
        SetEnabled(true);
    } else {
        // With no envelope given, the graph makes and owns an empty default one, so the editor
        // below still has a graph with data to show.
        m_graph.ResetData();
        SetEnabled(false);
    }
    m_graph.GetFirstChangeEvent().Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);
    m_editor->AddGraph(&m_graph, true);
    m_presets.SetType(&m_graph, this);
    m_presets.CreatePresetButtons(this, true, false);
}

YEnvelopeEditorControl::~YEnvelopeEditorControl()
{
    // The graph editor holds the graph, which goes before the children do.
    delete m_editor;
}

YEnvelopeEditor::YEnvelopeEditor(const YString& name, const YString& caption,
                                 YEnvelopeData* envelope)
    : YWindow(nullptr, name, caption, false)
{
    SetFlag(YControlFlag::SaveSubControlState, false);
    SetCaptionType(YCaptionType::Normal);
    SetShowHelp(kCaptionHelp);

    // Unlike the embedded control, the window needs an envelope: a null one would be dereferenced
    // here. The copy comes before the graph can edit anything.
    m_backup.Assign(*envelope);

    m_graph.SetData(envelope, false);
    m_graph.GetFirstChangeEvent().Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);

    m_editor = new YGraphEditor(this, "graph");
    m_editor->AddGraph(&m_graph, true);
    m_editor->SetMinimalClientSizeField(kMinimalGraphSize);
    SetOverlayControl(m_editor);

    YDialogButtonBar bar(this, true);
    m_ok = bar.first;
    m_cancel = bar.second;
    // The envelope goes back before the window closes.
    m_cancel->SetModalValue(YModalValue::None);
    m_cancel->GetButtonClickEvent().Connect(this, &OnCancel);

    m_presets.SetType(&m_graph, this);
    m_presets.CreatePresetButtons(this, true, false);
}

YEnvelopeEditor::~YEnvelopeEditor()
{
    // The body runs before the members are destroyed, so m_graph is still alive while the editor
    // that refers to it goes.
    delete m_editor;
}

void YEnvelopeEditor::OnCancel(YEventTarget* target, const YOnClickParams*)
{
    auto* editor = static_cast<YEnvelopeEditor*>(target);
    editor->Restore();
    editor->Close(int(YModalValue::Cancel));
}

void YEnvelopeEditor::Restore()
{
    // Assign fills the same envelope object, so the graph's pointer stays good, but its points are
    // replaced by new ones: YEnvelopePoint pointers taken earlier dangle.
    m_graph.GetData()->Assign(m_backup);
    m_editor->Invalidate();
}
