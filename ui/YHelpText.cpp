/*
 * Builds a control's help text by walking its visible caption buttons and then its visible
 * children, and turns help markup into HTML by plain text replacement. Containers among the
 * children are handled by recursion, so nested parts appear in tree order within one string.
 */
#include "ui/YHelpText.h"

#include "io/xml/YXMLItem.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"

namespace {

const char* const kSeparator = "<justify><s/></justify>";

void AppendEntry(YString& out, const YString& text)
{
    out.Append(kSeparator);
    out.Append(text);
}

} // namespace

YString YCollectHelpText(YControl* control)
{
    YString out;
    if (!control || !control->GetFlag(YControlFlag::HelpOption1))
        return out;
    for (YCaptionButton* button : control->GetCaptionButtons()) {
        if (!button->GetFlag(YCaptionButton::Visible))
            continue;
        YString help = button->GetHelp();
        if (!help.IsEmpty())
            AppendEntry(out, help);
    }
    for (YControl* child : control->GetChildren()) {
        if (!child->GetFlag(YControlFlag::Visible) || !child->GetFlag(YControlFlag::HelpOption2))
            continue;
        // A container adds no separator itself, since the entries of its parts bring their own;
        // with its HelpOption1 flag clear it contributes nothing.
        if (child->GetFlag(YControlFlag::Container)) {
            out.Append(YCollectHelpText(child));
            continue;
        }
        YXMLItem item;
        child->WriteHelp(item);
        if (item.HasAttribute("info"))
            AppendEntry(out, item.GetCachedAttribute());
    }
    return out;
}

YString YControl::GetPartsHelp(YControl* control)
{
    return YCollectHelpText(control);
}

void YHelpMarkupToHTML(YString& text)
{
    static const char* const kSpans[] = {"name",   "shortcut", "shortcutnop", "control",
                                         "value",  "range",    "reference",   "symbol",
                                         "example", "cred",    "cblue",       "cgreen"};
    // The closing bracket is part of each pattern, so the shortcut entry cannot hit a shortcutnop
    // tag, and a tag written with attributes stays as it is.
    for (const char* tag : kSpans) {
        text.ReplaceNoCase(YString("<") + tag + ">", YString("<span class=\"") + tag + "\">");
        text.ReplaceNoCase(YString("</") + tag + ">", YString("</span>"));
    }
    static const char* const kRest[][2] = {
        {"<p>", "<br />"}, {"</p>", ""},     {"<l1>", "<h2>"}, {"</l1>", "</h2>"},
        {"<l2>", "<h1>"},  {"</l2>", "</h1>"}, {"<l3>", "<h1>"}, {"</l3>", "</h1>"},
    };
    for (const auto& pair : kRest)
        text.ReplaceNoCase(YString(pair[0]), YString(pair[1]));
}
