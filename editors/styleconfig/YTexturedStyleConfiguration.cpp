/*
 * Lets the user pick a style file, two scales and the main colours, on top of the window, snapshot
 * and colour controls of the base class. A new row or a moved tracker leads to ApplySettings,
 * which gathers the whole state of the window into one settings item and loads it into the style.
 * Colour changes go through the base class instead. m_hasStyleChoice decides whether the
 * highlighted row counts as a style or is merely shown.
 */
#include "editors/styleconfig/YTexturedStyleConfiguration.h"

#include "controls/YButton.h"
#include "controls/YControlValue.h"
#include "controls/YStatic.h"
#include "controls/stml/YSTMLContent.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YFileFilter.h"
#include "io/files/YPath.h"
#include "io/values/YValueUnits.h"
#include "styles/YTexturedStyle.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

#include <memory>

namespace {

YContentDataRef STMLContent(const YString& text)
{
    auto document = std::make_unique<YSTMLContentDocument>();
    // Parsed while still held by its own type; the move below leaves document null.
    document->Parse(text);
    YContentDataRef content(std::unique_ptr<YRichTextDocument>(std::move(document)));
    // The source stays readable as the record's text.
    content.Edit().text = text;
    return content;
}

// The value keeps its own copy of start, so dragging a tracker does not touch the style until
// ApplySettings reads it. Clamp pulls a start outside the range to its edge: 0.5 becomes 0.8 and
// 3.0 becomes 2.0.
std::unique_ptr<YValueStepPercents> ScaleValue(double start)
{
    auto value = std::make_unique<YValueStepPercents>(
        YValueBinding<double>::Own(start), YTexturedStyleConfiguration::kScaleStep,
        YTexturedStyleConfiguration::kMinScale, YTexturedStyleConfiguration::kMaxScale);
    value->smallStep = YTexturedStyleConfiguration::kScaleStep;
    value->bigStep = YTexturedStyleConfiguration::kScaleBigStep;
    value->Clamp();
    return value;
}

} // namespace

YTexturedStyleConfiguration::YTexturedStyleConfiguration(YControl* owner, YTexturedStyle& style)
    : YBaseStyleConfiguration(owner, style, true)
{
    auto scaleX = ScaleValue(style.GetResizeX());
    auto scaleY = ScaleValue(style.GetResizeY());
    auto* bottom = new YLayoutBottom(this);
    auto* column = new YLayoutVertical(this);

    m_directory = style.GetStylesDirectory();
    YFileFilterList filters;
    filters.Add(new YFileFilter(YString(), YString("yrf")));
    YStringList files;
    // A folder that does not exist lists nothing; the list comes sorted in folding order.
    YGetFileList(false, true, YString(), m_directory, false, files, &filters, nullptr);

    auto* warning = new YStaticMultiLine(this, "warning", YString(), 0);
    warning->SetContent(STMLContent(YTranslate(
        "When you select different style, size of most control will change. However some of the "
        "properties cannot be adjusted correctly, so the style will be fully updated after you "
        "restart the application.")));
    warning->SetLayoutRatio(100, 0);
    warning->SetFlag(YControlFlag::Plastic, true);
    column->AddControl(warning);

    m_styles = new StyleList(this, "styles");
    m_styles->SetCaption(YTranslate("Available styles"), YCaptionType::Normal);
    m_styles->SetMinimalVisibleRows(8);
    m_styles->SetMinimalClientSizeField({300, m_styles->GetMinimalClientSizeField().height});
    // The row text doubles as the style name: it is matched against the current name here and
    // written as "Style" by ApplySettings.
    for (const YString& file : files)
        m_styles->AddItem(new YStringListBoxItem(YGetFileTitle(file)));
    const int current = m_styles->FindItemByText(style.GetStyleName());
    if (current >= 0)
        m_styles->SetSelected(current, false);
    // The list always shows a current row; it names the style only once it was matched or chosen.
    m_hasStyleChoice = current >= 0;
    column->AddControl(m_styles);
    // Connected after the initial selection, so that marking the current style does not apply it
    // again.
    m_styles->OnSelectionChange.Connect(this, &OnStyleSelected);

    auto* size = new YPanel(this, "size", true);
    size->SetCaption(YTranslate("Size"), YCaptionType::Normal);
    size->SetLayoutRatio(size->GetLayoutRatio().x, 0);
    column->AddControl(size);
    // The raw pointer is taken before release hands the value to the tracker; ApplySettings reads
    // the scale through it.
    m_scaleX = scaleX.get();
    m_trackerX = new YTracker(size, "resizex", scaleX.release(), true);
    size->AddLabel(YContentDataRef(YTranslate("X"), 0), m_trackerX);
    m_scaleY = scaleY.get();
    m_trackerY = new YTracker(size, "resizey", scaleY.release(), true);
    size->AddLabel(YContentDataRef(YTranslate("Y"), 0), m_trackerY);
    m_trackerX->GetNotifyEvent().Connect(this, &OnApply);
    m_trackerY->GetNotifyEvent().Connect(this, &OnApply);

    auto* colors = new YPanel(this, "colors", true);
    colors->SetCaption(YTranslate("Color settings"), YCaptionType::Normal);
    colors->SetLayoutRatio(colors->GetLayoutRatio().x, 0);
    column->AddControl(colors);
    // The base class builds these into the panel rather than the window, but their changes still
    // notify the window.
    AddPresetButtons(colors);
    AddColorRows(colors);

    bottom->AddControl(MakeOkButton());
    bottom->AddControl(MakeCancelButton());
}

YTexturedStyleConfiguration::~YTexturedStyleConfiguration() = default;

void YTexturedStyleConfiguration::ApplySettings()
{
    YBaseStyle& style = GetConfiguredStyle();
    YXMLItem previous;
    previous.name = "StyleSettings";
    // previous stays untouched for the rollback, while the second copy below takes the values of
    // the window. Starting that copy from the style as well carries the current colours along.
    style.SaveSettings(previous);

    YXMLItem settings;
    settings.name = "StyleSettings";
    style.SaveSettings(settings);
    const int selected = GetChosenStyle();
    if (selected >= 0)
        settings.SetAttribute("Style", m_styles->GetItem(selected)->GetText());
    settings.SetAttributeDouble("ResizeX", m_scaleX->GetValue());
    settings.SetAttributeDouble("ResizeY", m_scaleY->GetValue());

    try {
        if (selected >= 0) {
            // Only this branch can replace the definition, so only here must the opening one be
            // kept first.
            KeepOpeningDefinition();
            style.LoadSettings(settings);
        } else {
            // With no chosen row the override is passed over, so the scales change while the
            // current definition stays, even one that no file in the folder matches.
            style.YBaseStyle::LoadSettings(settings);
        }
        StyleChanged();
    } catch (const YException&) {
        // A style file that does not load or initialise must not leave the style half changed.
        RestoreSettings(previous);
        StyleChanged();
        // The caller still learns of the failure, but with the earlier style already restored and
        // shown.
        throw;
    }
}

// If the style's name is not in the folder the list may still highlight row 0; the flag is false
// then and the result is -1, which keeps ApplySettings from loading a style nobody chose.
int YTexturedStyleConfiguration::GetChosenStyle() const
{
    const int index = m_styles->GetSelected();
    return m_hasStyleChoice && m_styles->IsValidIndex(index) ? index : -1;
}

void YTexturedStyleConfiguration::OnStyleSelected(YEventTarget* target, const YOnNotifyParams*)
{
    auto* window = static_cast<YTexturedStyleConfiguration*>(target);
    // Set before applying, or GetChosenStyle would return -1 and the row just selected would be
    // ignored.
    window->m_hasStyleChoice = true;
    window->ApplySettings();
}

// Serves both trackers. It leaves m_hasStyleChoice alone, so changing a scale does not adopt a row
// that is only highlighted.
void YTexturedStyleConfiguration::OnApply(YEventTarget* target, const YOnNotifyParams*)
{
    static_cast<YTexturedStyleConfiguration*>(target)->ApplySettings();
}
