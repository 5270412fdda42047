// Context help: the description items of a control and the controls it stands for composed into
// one STML text and shown in the modal help viewer; the registration of the viewer's provider.
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "ui/YContextHelp.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YHelpDialogs.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <atomic>

namespace {

// Atomic, so the provider can be exchanged while another thread reads it. Nothing here deletes the
// object it points to.
std::atomic<YHelpDialogs*> g_helpDialogs{nullptr};

// Put once in front of every non-empty result of YComposeHelp, so that the body can use these
// names as tags.
const char* const kTagSets =
    "<tagset name=\"name\"><b><cred></tagset>"
    "<tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset>"
    "<tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset>"
    "<tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset>"
    "<tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset>";

const char* const kSeparator = "<justify><s/></justify>";

YString Heading(const char* text)
{
    return YString("<center invert=1 singleline=1><l2>") + YTranslate(text) +
           "</l2></center>";
}

} // namespace

// Hands back the previous provider, so the caller can put it back or dispose of it.
YHelpDialogs* YSetHelpDialogs(YHelpDialogs* dialogs) noexcept
{
    return g_helpDialogs.exchange(dialogs);
}

YHelpDialogs* YGetHelpDialogs() noexcept
{
    return g_helpDialogs.load();
}

// Gathers the help of one or more controls in a single item, then turns the item into text. For a
// button with UseParentHelp inside a panel without it, both write into the item and described is
// the panel.
YString YComposeHelp(YControl* control, YControl*& described)
{
    described = nullptr;
    if (!control)
        return YString();
    YXMLItem item;
    YControl* current = control;
    // The walk ends at a top window, at a control without the flag or at one without a parent.
    // That last control is written after the loop, so each control on the way writes exactly once.
    while (!current->IsTopWindow() && current->GetFlag(YControlFlag::UseParentHelp) &&
           current->GetParent()) {
        current->WriteHelp(item);
        current = current->GetParent();
    }
    current->WriteHelp(item);
    described = current;

    const YString parts = YControl::GetPartsHelp(current);
    YString body;
    bool shown = false;
    const bool hasInfo = item.HasAttribute("info");
    if (hasInfo || !parts.IsEmpty()) {
        shown = true;
        if (hasInfo) {
            body.Append(kSeparator);
            body.Append(item.GetAttribute("info", YString()));
        }
        body.Append(parts);
        if (!parts.IsEmpty()) {
            body.Append("<p/><p><i><cgreen>");
            body.Append(YTranslate(
                "Move mouse cursor on a control and press F1 to get detailed info about it. If the "
                "F1 key is captured by another application, try using Ctrl+F1, Shift+F1 or another "
                "combination."));
            body.Append("</cgreen></i></p>");
        }
    }

    YList<YXMLItem*> lines;
    for (YXMLItem* child : item.GetChildren())
        if (child->GetName() == YString("controlitem"))
            lines.Add(child);
    if (item.HasAttribute("control") || lines.GetCount() > 0) {
        // The first heading is added only when a usage section follows it; a description standing
        // alone gets no heading.
        if (!body.IsEmpty())
            body = Heading("Control meaning") + body;
        // At this point shown still tells whether the description part exists, and so whether a
        // gap is needed before the usage part.
        if (shown)
            body.Append("<p/>");
        shown = true;
        body.Append(Heading("General control usage"));
        body.Append("<tr><td><justify></justify>");
        if (item.HasAttribute("control"))
            body.Append(item.GetAttribute("control", YString()));
        for (YXMLItem* line : lines)
            body.Append(YFormatter("<li>{0}</li>").Arg(line->GetText()).GetText());
        body.Append("</td></tr>");
    }
    // The tag sets alone would make the text non-empty, so they are left out when there is nothing
    // to show. YWindows::ShowHelp relies on the empty result to choose its fallback.
    return shown ? YString(kTagSets) + body : YString();
}

void YShowHelpWindow(const YContentDataRef& content, YControl* topWindow, const YString& caption)
{
    // Read once into a local, so the provider tested is the one used even if another is set
    // meanwhile.
    YHelpDialogs* dialogs = YGetHelpDialogs();
    if (!dialogs)
        return;
    YWindows* windows = YGetWindows();
    if (!windows) {
        dialogs->ShowHelpViewer(content, topWindow, caption);
        return;
    }
    // A busy cursor set for the program must not cover the viewer.
    YWindows::CursorOverrideScope cursor(*windows);
    dialogs->ShowHelpViewer(content, topWindow, caption);
}

// The mode matters only when no help text was found: with 1 the user gets the apology, with any
// other value nothing appears.
void YWindows::ShowHelp(int mode, YControl* control)
{
    // Without a viewer there is nowhere to show anything.
    if (!YGetHelpDialogs())
        return;
    YControl* described = nullptr;
    const YString text = YComposeHelp(control, described);
    // Null only when control was null; there is then no top window to show the viewer over.
    if (!described)
        return;
    if (!text.IsEmpty()) {
        std::unique_ptr<YRichTextDocument> document = YRichTextDocument::Create();
        document->Parse(text);
        // The parsed document moves into the content holder, which owns it from here on.
        YShowHelpWindow(YContentDataRef(std::move(document)), described->GetTopWindow(),
                        YString());
    } else if (mode == 1) {
        YShowHelpWindow(
            YContentDataRef(YTranslate("Sorry, no help is defined for this control."), 24),
            described->GetTopWindow(), YString());
    }
}

// Climbs to the top window first, where the second branch hands the request to YWindows. The
// control argument is passed on unchanged, so the help stays that of the control asked about.
void YControl::ShowHelp(int mode, YControl* control)
{
    if (!IsTopWindow()) {
        if (YControl* top = GetTopWindow())
            top->ShowHelp(mode, control);
        return;
    }
    if (YWindows* windows = Windows())
        windows->ShowHelp(mode, control);
}
