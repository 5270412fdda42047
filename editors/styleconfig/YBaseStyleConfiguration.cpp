/*
 * Edits one style live. Controls reach the window through static handlers, a change lands in the
 * style first, and StyleChanged then re-initialises the style and passes it on to the other
 * windows. Undoing rests on two records: the settings snapshot taken by the constructor, and the
 * serialised definition that KeepOpeningDefinition stores. That method has to run before a
 * definition is replaced, because RestoreSettings can only put back what was kept.
 */
#include "editors/styleconfig/YBaseStyleConfiguration.h"

#include "controls/YButton.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTextConversion.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "editors/YColorEditor.h"
#include "graphics/YBitmap.h"
#include "io/files/YFileFilter.h"
#include "io/files/YFileSystem.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "platform/YPlatformDirectory.h"
#include "styles/YBaseStyle.h"
#include "styles/YTexturedStyle.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <vector>

namespace {

// Message boxes wrap a single-line text.
// The content deletes an attachment of this kind with its last record.
constexpr int32_t kOwnedAttachment = 2;

// The index is the main colour's: label 2 belongs to MainColor(2) and to the button
// "maincoloreditor2".
const char* const kColorLabels[4] = {"General control background", "Control title background",
                                     "Background of editors", "Highlight of selectors"};

// Builds the indexed names, so Numbered("value", 2) is "value2"; saving, loading and previewing a
// preset agree on the names by sharing it.
YString Numbered(const char* name, int index)
{
    return YString(name) + YString::FromInt(index);
}

void SetHelpText(YControl* control, const char* text)
{
    control->SetHelp(YTranslate(text));
}

YFileFilterList StyleFileFilters()
{
    YFileFilterList filters;
    filters.Add(new YFileFilter(YTranslate("Style definition files"), YString("yrf")));
    return filters;
}

// The whole file, read before anything of the style changes; a file larger than a style can be
// is refused before it is read.
void ReadWholeFile(const YString& path, YMemoryStream& bytes)
{
    YStdFileStream file(path, Y_FILE_READ);
    const int64_t size = file.GetSize();
    // The limit is 256 << 20 bytes, that is 256 MiB. A negative size takes the same way out.
    if (size < 0 || size > YBaseStyleConfiguration::kMaxDefinitionBytes)
        throw YException("Invalid file contents.", 0);
    std::vector<uint8_t> chunk(64 * 1024);
    for (int64_t left = size; left > 0;) {
        const int want = int(std::min<int64_t>(left, int64_t(chunk.size())));
        // A short read is no error: the loop goes on with what is left, and only a read that
        // brings nothing fails. A 150 KiB file arrives as 64, 64 and 22 KiB when each read is
        // full.
        const int got = file.Read(chunk.data(), want);
        if (got <= 0)
            throw YException("Invalid file contents.", 0);
        bytes.Write(chunk.data(), got);
        left -= got;
    }
    // Writing left the position at the end; the caller loads from the current position and needs
    // the first byte.
    bytes.Seek(0, Y_SEEK_BEGIN);
}

} // namespace

YBaseStyleConfiguration::YBaseStyleConfiguration(YControl* owner, YBaseStyle& style,
                                                 bool contentLater)
    : YControl(nullptr, "YBaseStyleConfiguration"), m_style(&style)
{
    CreateWindow(owner, YTranslate("Style configuration"), true, {0, 0}, {1, 1}, 0);
    // The window keeps its own place and size, not the state of its controls.
    SetFlag(YControlFlag::AutoSaveState, true);
    SetFlag(YControlFlag::SaveSubControlState, false);
    m_snapshot.name = "StyleSettings";
    // Taken before any control can alter the style, and before the early return, so a subclass
    // that builds its own content can cancel as well.
    m_style->SaveSettings(m_snapshot);
    if (contentLater)
        return;

    AddPresetButtons(this);
    AddColorRows(this);

    auto* row = new YLayoutHorizontal(this);
    auto* load = new YButton(this, "loaddef", YContentDataRef(YTranslate("Load definition"), 0),
                             this, &OnLoadClick);
    SetHelpText(load, "<name>Load definition button</name> loads style resource from a file.");
    auto* save = new YButton(this, "savedef", YContentDataRef(YTranslate("Save definition"), 0),
                             this, &OnSaveClick);
    SetHelpText(save,
                "<name>Save definition button</name> saves current style resource into a file.");
    row->AddControl(load);
    row->AddControl(save);
    row->AddControl(MakeOkButton());
    row->AddControl(MakeCancelButton());
}

YBaseStyleConfiguration::~YBaseStyleConfiguration() = default;

void YBaseStyleConfiguration::AddPresetButtons(YControl* holder)
{
    m_presets.SetId("ybasestyleconfiguration");
    m_presets.SetTarget(this);
    m_presets.CreatePresetButtons(holder, true, false);
    // An applied preset raises the window's own notify event, so listeners need not know the
    // preset manager.
    m_presets.GetChangeEvent().Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);
}

void YBaseStyleConfiguration::AddColorRows(YControl* holder)
{
    // Two label-and-button pairs to a row.
    new YLayoutGrid(holder, 4, 0);
    for (int i = 0; i < 4; ++i) {
        // The button edits the style's own colour through the binding. That is why OnColorNotify
        // needs no colour from the event: by then OnMainColorChanged can read it from the style.
        auto* button = new YColorSelectButton(holder, Numbered("maincoloreditor", i),
                                              YColorBinding::To(m_style->MainColor(i)));
        button->SetCaption(YFormatter(YTranslate("Main color {0}")).Arg(i).GetText(),
                           YCaptionType::Normal);
        SetHelpText(button,
                    "<name>Color button</name> shows a color editor to configure particular color.");
        holder->AddLabel(YContentDataRef(YTranslate(kColorLabels[i]), 0), button);
        button->SetMinimalClientSizeField({button->GetMinimalClientSizeField().width, 32});
        button->SetFlag(YControlFlag::EnableSaveState, false);
        button->GetNotifyEvent().Connect(this, &OnColorNotify);
    }
}

YButton* YBaseStyleConfiguration::MakeOkButton()
{
    auto* ok = new YButton(this, "ok", YContentDataRef(YStdIcon::Ok, 0));
    // There is no click handler, unlike cancel: the changes are already in the style, so accepting
    // them only has to end the modal loop.
    ok->SetModalValue(YModalValue::Ok);
    SetHelpText(ok, "<name><img icon=ok> button</name> accepts the settings and closes the window.");
    ok->SetLayoutRatio(ok->GetLayoutRatio().x, 0);
    return ok;
}

YButton* YBaseStyleConfiguration::MakeCancelButton()
{
    auto* cancel = new YButton(this, "cancel", YContentDataRef(YStdIcon::Cancel, 0), this,
                               &OnCancelClick);
    SetHelpText(cancel, "<name><img icon=cancel> button</name> cancels any changes.");
    cancel->SetLayoutRatio(cancel->GetLayoutRatio().x, 0);
    return cancel;
}

// Initialize comes first so that the windows are told about a style that is ready. If it throws,
// m_changed keeps its value and no window is notified; callers that replaced a definition rely on
// catching that and rolling back.
void YBaseStyleConfiguration::StyleChanged()
{
    YWindows* windows = Windows();
    m_style->Initialize(windows);
    m_changed = true;
    if (windows)
        windows->PropagateStyleChange(m_style);
}

// Writes all four colours whichever one changed, which lets the colour buttons and LoadPreset
// share it. The definition gets them before the style is initialised again, so the two agree from
// then on.
void YBaseStyleConfiguration::OnMainColorChanged()
{
    YXMLItem& definition = m_style->GetResources();
    for (int i = 0; i < 4; ++i)
        definition.SetAttribute(Numbered("maincolor", i), m_style->GetMainColor(i).ToText());
    StyleChanged();
    Invalidate();
}

// The first call that stores something wins. After two loads in a row the bytes are still those of
// the opening definition, not of the first one loaded.
void YBaseStyleConfiguration::KeepOpeningDefinition()
{
    if (m_openingDefinition || !m_style->HasResources())
        return;
    auto bytes = std::make_unique<YMemoryStream>();
    m_style->SaveLibrary(*bytes);
    // Stored only once SaveLibrary has succeeded; if it throws, the member stays null and a later
    // call tries again.
    m_openingDefinition = std::move(bytes);
}

// Takes one of two ways. A textured style with a recorded name reloads its file through
// LoadSettings; otherwise the kept definition, if there is one, goes back first and the settings
// are applied on top of it. With nothing kept, the current definition was never replaced and
// stays.
void YBaseStyleConfiguration::RestoreSettings(YXMLItem& settings)
{
    auto* textured = dynamic_cast<YTexturedStyle*>(m_style);
    const YString styleName = settings.GetAttribute("Style", YString());
    if (textured && !styleName.IsEmpty()) {
        m_style->LoadSettings(settings);
        return;
    }
    // The style ran on a definition of no style file (the start-up one, or one loaded by hand):
    // looking it up by name in the styles folder would load another style, or fail without one.
    if (m_openingDefinition) {
        // The stream stands at its end after being written, or after an earlier restore, so it is
        // rewound on each use.
        m_openingDefinition->Seek(0, Y_SEEK_BEGIN);
        m_style->LoadLibrary(*m_openingDefinition);
        if (textured)
            textured->SetStyleName(styleName);
    }
    // The qualified call passes over any override, so no style file is looked up and the
    // definition put back above survives.
    m_style->YBaseStyle::LoadSettings(settings);
}

// The style is restored and shown before the window closes. IsChanged is true after a cancel too,
// because StyleChanged has run.
void YBaseStyleConfiguration::OnCancel()
{
    RestoreSettings(m_snapshot);
    StyleChanged();
    Close(int(YModalValue::Cancel));
}

void YBaseStyleConfiguration::LoadDefinition()
{
    const YFileFilterList filters = StyleFileFilters();
    YFileDialog dialog(kFileDialogId, YTranslate("Load style definition"), &filters,
                       YFileDialog::Load, nullptr);
    if (dialog.ShowModal(this) != int(YModalValue::Ok))
        return;
    try {
        YMemoryStream bytes;
        ReadWholeFile(dialog.GetPath(), bytes);
        KeepOpeningDefinition();
        // This is the definition in force just before this load, which after an earlier load
        // differs from the opening one. A failed second load therefore falls back to the first
        // loaded definition.
        YMemoryStream previous;
        m_style->SaveLibrary(previous);
        // A library that does not read leaves the previous one in place.
        m_style->LoadLibrary(bytes);
        try {
            // Initialised here, apart from StyleChanged, so that a failure is caught while the old
            // definition is at hand and before any window has been told.
            m_style->Initialize(Windows());
        } catch (const YException&) {
            // A definition that reads but lacks what the style needs would stay half applied.
            previous.Seek(0, Y_SEEK_BEGIN);
            m_style->LoadLibrary(previous);
            m_style->Initialize(Windows());
            // The outer handler shows the message, by which time the style is back in its former
            // state.
            throw;
        }
        // Initialises once more, now also setting the changed flag and laying out the windows.
        StyleChanged();
    } catch (const YException&) {
        YShowError(YContentDataRef(YTranslate("Error loading specified style definition."),
                                   kSingleLineText),
                   this, YString());
    }
}

void YBaseStyleConfiguration::SaveDefinition()
{
    const YFileFilterList filters = StyleFileFilters();
    YFileDialog dialog(kFileDialogId, YTranslate("Save style definition"), &filters,
                       YFileDialog::Save, nullptr);
    if (dialog.ShowModal(this) != int(YModalValue::Ok))
        return;
    const YString path = dialog.GetPath();
    try {
        // The library is built in memory first, so a style that fails to serialise never reaches
        // the file system.
        YMemoryStream library;
        m_style->SaveLibrary(library);
        std::string bytes(size_t(library.GetSize()), '\0');
        library.Seek(0, Y_SEEK_BEGIN);
        if (!bytes.empty())
            library.Read(bytes.data(), int(bytes.size()));
        // Written whole beside the file and renamed over it, all in the folder's descriptor: a
        // link at either name is replaced or avoided, never written through.
        YPlatformDirectory folder;
        std::string name;
        // The file is replaced only if its parent folder could be opened, so error holds the first
        // failure and the exception reports that one.
        int error = YPlatformOpenParent(YToSystemText(path), folder, name);
        if (error == 0)
            error = folder.ReplaceFile(name, bytes);
        if (error != 0)
            throw YFileSystemError("Could not write file \"{0}\".", error, {path});
    } catch (const YException& e) {
        YShowError(YContentDataRef(YTranslate("Error saving style definition.") + YString(" ") +
                                       e.message,
                                   kSingleLineText),
                   this, YString());
    }
}

// The colours come from the style, not from the buttons. Without a preset nothing is written and
// the result is false.
bool YBaseStyleConfiguration::SavePreset(YXMLItem* preset, int, YControl*, bool)
{
    if (!preset)
        return false;
    for (int i = 0; i < 4; ++i)
        preset->SetAttribute(Numbered("value", i), m_style->GetMainColor(i).ToText());
    return true;
}

bool YBaseStyleConfiguration::LoadPreset(YXMLItem* preset, YControl*)
{
    if (!preset)
        return false;
    // A preset with only "value1" changes colour 1 and leaves 0, 2 and 3 as they are.
    for (int i = 0; i < 4; ++i) {
        const YString name = Numbered("value", i);
        if (preset->HasAttribute(name))
            m_style->MainColor(i) = YColorFromHexText(preset->GetAttribute(name, YString()));
    }
    // Called once after the loop, so four new colours cost one re-initialisation and one layout
    // instead of four.
    OnMainColorChanged();
    return true;
}

bool YBaseStyleConfiguration::DrawPresetPreview(YXMLItem* preset, YContentDataRef& content,
                                                YControl*)
{
    YStyle* style = m_style ? m_style : GetStyle();
    const int w = style ? style->ScaleX(24) : 24;
    const int h = style ? style->ScaleY(24) : 24;
    auto bitmap = std::make_unique<YBitmap>(4 * w, h, true);
    for (int i = 0; i < 4; ++i) {
        // A missing colour reads as empty text: opaque black.
        const YString text = preset ? preset->GetAttribute(Numbered("value", i), YString()) : YString();
        // The right and bottom edges are inclusive. With w at 24 the bitmap is 96 wide and swatch
        // 2 covers columns 48 to 71.
        bitmap->FillSolid(i * w, 0, i * w + w - 1, h - 1, YColorFromHexText(text));
    }
    YContentData& data = content.Edit();
    data.SetIconObject(bitmap.get());
    // Ownership leaves the unique_ptr only here, as the last step; an exception earlier on still
    // frees the bitmap.
    data.SetAttachment(kOwnedAttachment, bitmap.release());
    return true;
}

// The target is the this pointer given when the handler was connected, which makes the downcast
// valid; the click handlers below work the same way.
void YBaseStyleConfiguration::OnColorNotify(YEventTarget* target, const YOnNotifyParams*)
{
    static_cast<YBaseStyleConfiguration*>(target)->OnMainColorChanged();
}

void YBaseStyleConfiguration::OnCancelClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YBaseStyleConfiguration*>(target)->OnCancel();
}

void YBaseStyleConfiguration::OnLoadClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YBaseStyleConfiguration*>(target)->LoadDefinition();
}

void YBaseStyleConfiguration::OnSaveClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YBaseStyleConfiguration*>(target)->SaveDefinition();
}
