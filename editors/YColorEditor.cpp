/*
 * Lets the user choose a colour by field, sliders, palette, hex text, clipboard or presets, in a
 * panel or in a button's modal window. These ways meet in the editor's SetColor, which stores the
 * colour, splits it into component numbers and refreshes the sliders and the hex text. The sliders
 * are bound to those numbers, so a slider changes its number first and the handler then builds the
 * colour from it. Hue and saturation are kept beside the colour because black and greys cannot
 * give them back. Handlers that change the colour notify only after it is stored.
 */
#include "editors/YColorEditor.h"

#include "controls/YColorPaint.h"
#include "controls/YControlValue.h"
#include "controls/YEdit.h"
#include "controls/YStatic.h"
#include "core/YException.h"
#include "core/YSystemEvent.h"
#include "core/YTextConversion.h"
#include "core/YTranslationTable.h"
#include "drawer/YRenderer.h"
#include "drawer/YTextFlags.h"
#include "io/streams/YClipboard.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "ui/YCaptionButton.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <memory>

namespace {

YColor HSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    YColor color{0, 0, 0, 255};
    color.FromHSV(hue, saturation, value);
    return color;
}

// Where the colour leaves hue or saturation undefined (black, greys), the old ones stay.
template <class T> void KeepDefinedHSV(YColor color, T& hue, T& saturation, T& value)
{
    uint8_t h = 0, s = 0, v = 0;
    color.ToHSV(h, s, v);
    value = v;
    // With hue 170 and saturation 200, black changes only the value. A grey also sets the
    // saturation to 0 but leaves hue 170, so raising the saturation again returns to the same hue.
    if (v == 0)
        return;
    saturation = s;
    if (s != 0)
        hue = h;
}

const char* const kComponentNames[YColorEditor::kComponents] = {
    "Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};

} // namespace

// ---------------------------------------------------------------- the field

YColorEditorField::YColorEditorField(YControl* parent, const YString& name)
    : YControl(parent, name), m_field(kFieldSize, kFieldSize, true),
      m_strip(kStripWidth, kFieldSize, true)
{
    SetControlType(YControlType::NoBackground);
    SetFlag(YControlFlag::TabStop, false);
    // Rendered here already, so that the first Paint finds both bitmaps filled.
    RenderStrip();
    RenderField();
}

void YColorEditorField::GetMinimalClientSize(int& width, int& height)
{
    const YSize size = YColorFieldMinimalSize();
    width = size.width;
    height = size.height;
}

void YColorEditorField::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    // The view only points at the member bitmaps, so the read lock has to last until the drawing
    // is done.
    YColorFieldView view;
    view.components[0] = hue;
    view.components[1] = saturation;
    view.components[2] = value;
    view.mode = mode;
    view.field = &m_field;
    view.strip = &m_strip;
    YPaintColorField(drawer, GetContentRect(), view);
}

bool YColorEditorField::ProcessEvent(YSystemEvent& event)
{
    if (event.kind != YSystemEvent::LeftDown && event.kind != YSystemEvent::MouseMove)
        return YControl::ProcessEvent(event);
    // Moves without the left button are swallowed and change nothing.
    if (!GetFlag(YControlFlag::LeftPressed))
        return true;
    {
        auto guard = WriteLock();
        const YPoint origin = GetOrigin();
        const YRect client = GetContentRect();
        const int64_t dx = int64_t(event.x) - origin.x - client.left;
        const int64_t dy = int64_t(event.y) - origin.y - client.top;
        // Rows count down while the component counts up: dy 0 gives 255 and dy 255 gives 0. A drag
        // beyond the edge stays at the end value.
        const auto w = uint8_t(255 - std::clamp<int64_t>(dy, 0, 255));
        // The strip sets the one component that the mode names, and the plane sets the other two.
        // Each therefore redraws the other bitmap, whose colours depend on what was just changed.
        if (dx > kStripStart) {
            uint8_t* component[3] = {&hue, &saturation, &value};
            *component[std::clamp(mode, 0, 2)] = w;
            RenderField();
        } else {
            const auto u = uint8_t(std::clamp<int64_t>(dx, 0, 255));
            if (mode == 1) {
                hue = u;
                value = w;
            } else if (mode == 2) {
                hue = u;
                saturation = w;
            } else {
                saturation = u;
                value = w;
            }
            RenderStrip();
        }
        Invalidate();
    }
    // The block above has ended, so the write lock is released before the listeners run; the
    // editor's listener reads this field back.
    FireNotify();
    return true;
}

void YColorEditorField::SetColor(YColor color)
{
    auto guard = WriteLock();
    KeepDefinedHSV(color, hue, saturation, value);
    RenderStrip();
    RenderField();
    Invalidate();
}

YColor YColorEditorField::GetColor() const
{
    auto guard = ReadLock();
    // The field knows no alpha and reports 255; the editor puts its own alpha back in
    // OnFieldChanged.
    return HSV(hue, saturation, value);
}

void YColorEditorField::RenderStrip()
{
    YColor* pixels = m_strip.GetPixels();
    if (!pixels)
        return;
    const int width = m_strip.GetWidth();
    for (int row = 0; row < kFieldSize; ++row) {
        const auto i = uint8_t(255 - row);
        // In the hue mode the strip shows every hue at full strength, whatever the current colour
        // is. The other two modes vary one component and hold the current values of the rest.
        const YColor color = mode == 1   ? HSV(hue, i, value)
                             : mode == 2 ? HSV(hue, saturation, i)
                                         : HSV(i, 255, 255);
        std::fill_n(pixels + size_t(row) * size_t(width), width, color);
    }
    Publish(m_strip);
}

void YColorEditorField::RenderField()
{
    YColor* pixels = m_field.GetPixels();
    if (!pixels)
        return;
    const int width = m_field.GetWidth();
    for (int y = 0; y < kFieldSize; ++y) {
        const auto j = uint8_t(255 - y);
        YColor* row = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < kFieldSize; ++x) {
            const auto i = uint8_t(x);
            // These axes have to match the ones ProcessEvent reads: saturation across and value up
            // for mode 0, hue across and value up for mode 1, hue across and saturation up for
            // mode 2.
            row[x] = mode == 1   ? HSV(i, saturation, j)
                     : mode == 2 ? HSV(i, j, value)
                                 : HSV(hue, i, j);
        }
    }
    Publish(m_field);
}

void YColorEditorField::Publish(YBitmap& bitmap)
{
    // Without a style or a renderer there is nobody to tell, and the new pixels just stay in the
    // bitmap.
    if (YStyle* style = GetStyle())
        if (YRenderer* renderer = style->GetRenderer())
            renderer->UpdateBitmap(&bitmap);
}

// ---------------------------------------------------------------- the editor

const std::array<YColor, 16>& YColorEditor::GetPalette()
{
    // The colour's fields run blue, green, red, alpha; the helper lets the table below be written
    // in the usual order.
    auto rgb = [](uint8_t r, uint8_t g, uint8_t b) { return YColor{b, g, r, 255}; };
    static const std::array<YColor, 16> palette = {
        rgb(128, 128, 128), rgb(255, 0, 0),   rgb(255, 255, 0), rgb(0, 255, 0),
        rgb(0, 255, 255),   rgb(0, 0, 255),   rgb(255, 0, 255), rgb(255, 255, 255),
        rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(128, 128, 0), rgb(0, 128, 0),
        rgb(0, 128, 128),   rgb(0, 0, 128),   rgb(128, 0, 128), rgb(64, 64, 64)};
    return palette;
}

YColorEditor::YColorEditor(YControl* parent, const YString& name, const YColorBinding& color)
    : YPanel(parent, name, true)
{
    for (int i = 0; i < kComponents; ++i) {
        m_components[size_t(i)] = 255;
        // Bound to the component's own storage: a tracker writes there directly, and the change
        // handlers find the new number without asking the tracker.
        auto value = std::make_unique<YValueInt32>(YValueBinding<int>::To(m_components[size_t(i)]),
                                                   0, 255);
        value->name = kComponentNames[i];
        value->smallStep = 1;
        value->defaultValue = 128;
        m_values[size_t(i)] = std::move(value);
    }
    // A bound variable is edited in place, so it has to outlive the editor. A plain value is
    // copied into the editor's own colour.
    if (color.variable)
        m_color = color.variable;
    else if (color.given)
        m_ownColor = color.value;
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::SaveSubControlState, false);
    SetShowHelp(uint8_t(GetCaptionButtonsShown() & ~kCaptionHelp));

    auto addClipboardButton = [this](const char* key, YStdIcon icon,
                                     YEvent<YOnItemParams<YCaptionButton*>>::Handler::Function f) {
        auto* button = new YCaptionButton;
        button->SetStateKey(key);
        button->SetContent(YContentDataRef(icon, 0));
        button->GetItemEvent().Connect(this, f);
        AddCaptionButton(button);
    };
    addClipboardButton("copy", YStdIcon::ClipboardCopy, &OnCopy);
    addClipboardButton("paste", YStdIcon::ClipboardPaste, &OnPaste);

    m_presets.SetId("ycolor");
    m_presets.SetTarget(this);
    m_presets.SetOwnerControl(this);
    m_presets.AddRandomButton(this);
    m_presets.CreatePresetButtons(this, true, false);
    // LoadPreset itself notifies nobody; listeners of the editor hear of preset changes through
    // this forwarding.
    m_presets.GetChangeEvent().Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);

    auto* palette = new YLayoutGrid(this, 8, 0);
    for (size_t i = 0; i < m_palette.size(); ++i) {
        auto* button = new YColorButton(this, YString(), YColorBinding::Own(GetPalette()[i]));
        button->GetButtonClickEvent().Connect(this, &OnPaletteColor);
        palette->AddControlNoSpace(button);
        m_palette[i] = button;
    }

    // Created before the mode boxes, which read its mode to decide which of them starts ticked.
    m_field = new YColorEditorField(this, "field");
    m_field->GetNotifyEvent().Connect(this, &OnFieldChanged);
    (new YLayoutLeft(this))->AddControlNoSpace(m_field);

    auto* grid = new YLayoutGrid(this, 2, 0);
    auto addTracker = [this, grid](int component) {
        auto* tracker = new YTracker(this, kComponentNames[component], m_values[size_t(component)].get());
        tracker->SetMinimalClientSizeField({64, tracker->GetMinimalClientSizeField().height});
        grid->AddControlNoSpace(tracker);
        m_trackers[size_t(component)] = tracker;
        return tracker;
    };
    // Labels and trackers go into the grid in turn, so the order of these calls is what puts each
    // label beside its tracker.
    for (int component = Red; component <= Alpha; ++component) {
        const YString label = kComponentNames[component];
        grid->AddControlNoSpace(new YStatic(this, label + YString("label"),
                                            YContentDataRef(YTranslate(label), kSingleLineText),
                                            false));
        addTracker(component)->GetNotifyEvent().Connect(this, &OnRGBAChanged);
    }
    // Modes 0 to 2 stand for hue, saturation and value. A box's index in m_modeBoxes is its mode,
    // and ApplyModeFromGroup relies on that.
    for (int mode = 0; mode < 3; ++mode) {
        const int component = Hue + mode;
        const YString label = kComponentNames[component];
        auto* box = new YCheckBox(this, label + YString("label"),
                                  YContentDataRef(YTranslate(label), kSingleLineText), nullptr,
                                  mode == m_field->mode ? 1 : 0);
        m_modeGroup.Add(box);
        box->GetNotifyEvent().Connect(this, &OnModeChanged);
        m_modeBoxes[size_t(mode)] = box;
        grid->AddControlNoSpace(box);
        addTracker(component)->GetNotifyEvent().Connect(this, &OnHSVChanged);
    }

    m_hex = new YEdit(this, "hex", YString());
    AddLabel(YContentDataRef(YTranslate("Hex"), kSingleLineText), m_hex);
    // The text is read on the enter event, so a half-typed colour is not parsed.
    m_hex->GetEnterEvent().Connect(this, &OnHexChanged);
}

YColorEditor::~YColorEditor()
{
    // Members are destroyed before the base class, so the group would go while child boxes can
    // still exist; detaching first leaves no box tied to it.
    m_modeGroup.DetachAll();
}

void YColorEditor::LoadFromXml(YXMLItem& item)
{
    YPanel::LoadFromXml(item);
    // GetCachedAttribute takes no name: it returns what HasAttribute has just found, so no other
    // lookup may come between the two.
    if (item.HasAttribute("color"))
        SetColor(YColorFromHexText(item.GetCachedAttribute()), true);
}

void YColorEditor::GetMinimalClientSize(int& width, int& height)
{
    const YSize size = YColorEditorMinimalSize(GetStyle());
    width = size.width;
    height = size.height;
}

void YColorEditor::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    YPaintColorPreview(drawer, GetContentRect(), GetColor());
}

bool YColorEditor::SaveState(YXMLItem& item)
{
    YPanel::SaveState(item);
    auto guard = ReadLock();
    return YSaveColorState(item, GetColor());
}

void YColorEditor::LoadState(YXMLItem& item)
{
    auto guard = WriteLock();
    YPanel::LoadState(item);
    // The constructor clears this flag, so the colour and the mode are restored only if it has
    // been set since.
    if (!GetFlag(YControlFlag::SaveSubControlState))
        return;
    // A state without the attribute falls back to the text of the current colour.
    SetColor(YColorFromHexText(item.GetAttribute("color", GetColor().ToText())), true);
    // The boxes restore their ticks without telling their group.
    for (YCheckBox* box : m_modeBoxes)
        if (box->GetCheck() != 0 && box != m_modeGroup.GetSelected()) {
            // The box the group already knows may still be ticked too, so the search is for a
            // ticked box other than that one. If the group is on hue and the state ticks the value
            // box, the selection moves there and the field then gets mode 2.
            m_modeGroup.SetChecked(box);
            break;
        }
    ApplyModeFromGroup();
}

void YColorEditor::TakeColor(YColor color)
{
    m_components[Red] = color.R;
    m_components[Green] = color.G;
    m_components[Blue] = color.B;
    m_components[Alpha] = color.A;
    // Black or grey leaves the hue number alone, so a hue slider stays where the user put it. For
    // other colours all three numbers are computed again from red, green and blue.
    KeepDefinedHSV(color, m_components[Hue], m_components[Saturation], m_components[Value]);
}

void YColorEditor::SetColor(const YColorBinding& color, bool updateField)
{
    auto guard = WriteLock();
    // A variable rebinds the editor, and later edits go to it. A plain colour is written through
    // the present binding, so it changes the owner's variable if there is one. An empty binding
    // returns the editor to its own colour.
    if (color.variable)
        m_color = color.variable;
    else if (color.given)
        *m_color = color.value;
    else
        m_color = &m_ownColor;
    const YColor c = *m_color;
    TakeColor(c);
    // The bound numbers have just changed without the trackers taking part, so each has to be told
    // to show its new one.
    for (YTracker* tracker : m_trackers)
        tracker->Refresh();
    // OnFieldChanged passes false: the field is then the source, and writing the colour back would
    // replace its hue and saturation with ones recomputed from 8-bit red, green and blue.
    if (updateField) {
        // The field's SetColor keeps its old hue and saturation where the colour leaves them
        // undefined, so it must be given the editor's numbers first.
        m_field->hue = uint8_t(m_components[Hue]);
        m_field->saturation = uint8_t(m_components[Saturation]);
        m_field->value = uint8_t(m_components[Value]);
        m_field->SetColor(c);
    }
    m_hex->SetText(c.ToText());
    Invalidate();
}

YColor YColorEditor::GetColor() const
{
    auto guard = ReadLock();
    return YColor{uint8_t(m_components[Blue]), uint8_t(m_components[Green]),
                  uint8_t(m_components[Red]), uint8_t(m_components[Alpha])};
}

void YColorEditor::ApplyModeFromGroup()
{
    YCheckBox* selected = m_modeGroup.GetSelected();
    const auto found = std::find(m_modeBoxes.begin(), m_modeBoxes.end(), selected);
    // With no selection, or a box that is not one of the three, the field keeps its mode.
    if (!selected || found == m_modeBoxes.end())
        return;
    m_field->mode = int32_t(found - m_modeBoxes.begin());
    // The mode decides the axes of both bitmaps, so both are drawn again.
    m_field->RenderStrip();
    m_field->RenderField();
    m_field->Invalidate();
}

void YColorEditor::OnRGBAChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* editor = static_cast<YColorEditor*>(target);
    // GetColor and SetColor lock again inside this lock, so it has to be re-entrant on its own
    // thread.
    auto guard = editor->WriteLock();
    // The tracker has already written its component. GetColor assembles the colour from the
    // components, and SetColor stores it and derives hue, saturation and value.
    editor->SetColor(editor->GetColor(), true);
    editor->FireNotify();
}

void YColorEditor::OnHSVChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* editor = static_cast<YColorEditor*>(target);
    auto guard = editor->WriteLock();
    // Starts from the whole current colour because the three sliders say nothing about alpha.
    YColor color = editor->GetColor();
    color.FromHSV(uint8_t(editor->m_components[Hue]), uint8_t(editor->m_components[Saturation]),
                  uint8_t(editor->m_components[Value]));
    editor->SetColor(color, true);
    editor->FireNotify();
}

void YColorEditor::OnModeChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* editor = static_cast<YColorEditor*>(target);
    auto guard = editor->WriteLock();
    editor->ApplyModeFromGroup();
}

void YColorEditor::OnFieldChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* editor = static_cast<YColorEditor*>(target);
    auto guard = editor->WriteLock();
    YColorEditorField* field = editor->m_field;
    YColor color = field->GetColor();
    color.A = uint8_t(editor->m_components[Alpha]);
    // Must come before SetColor, which keeps the old numbers where the colour defines none. When a
    // drag reaches black, the hue and saturation sliders thus show the field's numbers and not
    // stale ones.
    editor->m_components[Hue] = field->hue;
    editor->m_components[Saturation] = field->saturation;
    editor->m_components[Value] = field->value;
    editor->SetColor(color, false);
    editor->FireNotify();
}

void YColorEditor::OnPaletteColor(YEventTarget* target, const YOnClickParams* params)
{
    auto* editor = static_cast<YColorEditor*>(target);
    // Gives null for a missing control as well as for one of another type, and the click is then
    // ignored.
    auto* button = dynamic_cast<YColorButton*>(params->control);
    if (!button)
        return;
    auto guard = editor->WriteLock();
    editor->SetColor(button->GetShownColor(), true);
    editor->FireNotify();
}

void YColorEditor::OnHexChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* editor = static_cast<YColorEditor*>(target);
    auto guard = editor->WriteLock();
    // SetColor also writes the text back, so what was typed is replaced by the standard text of
    // the colour it was read as.
    editor->SetColor(YColorFromHexText(editor->m_hex->GetText()), true);
    editor->FireNotify();
}

void YColorEditor::OnCopy(YEventTarget* target, const YOnItemParams<YCaptionButton*>*)
{
    static_cast<YColorEditor*>(target)->Copy();
}

void YColorEditor::OnPaste(YEventTarget* target, const YOnItemParams<YCaptionButton*>*)
{
    static_cast<YColorEditor*>(target)->Paste();
}

void YColorEditor::Copy()
{
    try {
        // The clipboard gets a document whose text is the colour, alpha included; Paste reads that
        // text back.
        YXMLItem document;
        document.name = "YColor";
        document.text = GetColor().ToText();
        document.CopyToClipboard(YRegisterClipboardFormat(kClipboardFormat));
    } catch (const YException&) {
        // Nothing to report: the clipboard simply keeps what it had.
    }
}

void YColorEditor::Paste()
{
    YString text;
    try {
        YMemoryStream data;
        YGetClipboardData(YRegisterClipboardFormat(kClipboardFormat), data);
        // Another program's data: a colour document is a few dozen bytes.
        if (data.GetSize() > kMaxClipboardBytes)
            return;
        YXMLItem document;
        if (!document.Load(data))
            return;
        text = document.text;
    } catch (const YException&) {
        // On failure the colour stays as it was and nobody is notified.
        return;
    }
    // Taken only now, so that waiting for the clipboard does not hold up painting, which needs the
    // read lock.
    auto guard = WriteLock();
    SetColor(YColorFromHexText(text), true);
    FireNotify();
}

bool YColorEditor::SavePresetValue(YXMLItem& preset)
{
    preset.SetAttribute("value", GetColor().ToText());
    return true;
}

bool YColorEditor::SavePreset(YXMLItem* preset, int, YControl*, bool)
{
    return preset && SavePresetValue(*preset);
}

bool YColorEditor::LoadPreset(YXMLItem* preset, YControl*)
{
    const YString value = preset ? preset->GetAttribute("value", YString()) : YString();
    SetColor(YColorFromHexText(value), true);
    return true;
}

bool YColorEditor::DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control)
{
    // The control that will show the preview sets the scale if there is one, else the editor;
    // without a style the size stays 48 by 24.
    YStyle* style = control ? control->GetStyle() : GetStyle();
    const int width = style ? style->ScaleX(48) : 48;
    const int height = style ? style->ScaleY(24) : 24;
    auto bitmap = std::make_unique<YBitmap>(width, height, true);
    const YString value = preset ? preset->GetAttribute("value", YString()) : YString();
    bitmap->Fill(YColorFromHexText(value));
    YContentData& data = content.Edit();
    // The icon only refers to the bitmap; the attachment takes over its ownership. The pointer is
    // released last, so a failure in the earlier call still frees the bitmap.
    data.SetIconObject(bitmap.get());
    data.SetAttachment(2, bitmap.release());
    return true;
}

// ---------------------------------------------------------------- the select button

YColorSelectButton::YColorSelectButton(YControl* parent, const YString& name,
                                       const YColorBinding& color)
    : YColorButton(parent, name, color)
{
}

void YColorSelectButton::OnClick(int x, int y)
{
    // The window is modal to this button's window, but a click already queued (or sent by a
    // program) would stack a second editor over the first.
    if (m_selecting)
        return;
    YColorButton::OnClick(x, y);
    // Remembered before the window opens, because live changes overwrite the button's colour while
    // it is up.
    const YColor before = GetShownColor();
    m_selecting = true;
    // Clears the flag on every way out, an exception included; otherwise the button would ignore
    // all later clicks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_selecting};

    // With an empty binding the editor works on its own colour, and the button follows it only
    // through the event connected below.
    auto editor = std::make_unique<YColorEditor>(nullptr, GetName() + YString("Editor"),
                                                 YColorBinding{});
    editor->AddOkCancelButtons();
    editor->CreateWindow(this, YTranslate("Select a color"), false, {0, 0}, {1, 1}, 0);
    editor->SetControlType(YControlType::Window);
    editor->SetCaptionType(YCaptionType::Normal);
    editor->RecomputeLayout();
    // Set before the event is connected, so loading the starting colour cannot reach the button as
    // a change.
    editor->SetColor(before, true);
    editor->GetNotifyEvent().Connect(this, &OnColorSelected);

    const int result = editor->ShowModal(this);
    {
        auto guard = WriteLock();
        // Any result but Ok puts the old colour back, undoing what OnColorSelected applied while
        // the window was open. Listeners are notified either way, since they saw those changes
        // too.
        SetColor(result == int(YModalValue::Ok) ? editor->GetColor() : before);
        FireNotify();
    }
    editor.reset();
}

void YColorSelectButton::OnColorSelected(YEventTarget* target, const YOnNotifyParams* params)
{
    auto* button = static_cast<YColorSelectButton*>(target);
    // The colour is read from the sender, so a notification without one, or from something other
    // than an editor, is ignored.
    auto* editor = params ? dynamic_cast<YColorEditor*>(params->sender) : nullptr;
    if (!editor)
        return;
    auto guard = button->WriteLock();
    button->SetColor(editor->GetColor());
    button->FireNotify();
}
