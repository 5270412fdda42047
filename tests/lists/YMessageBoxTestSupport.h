#pragma once
// Test helper of the message boxes: an information box shown with a message, held to its size
// limits as a window manager holds a window it frames, and its message's lines read back from
// the presented frame.
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/lists/YInkLinesTestSupport.h"

#include <algorithm>
#include <string>

// What one box showed.
struct YShownBox {
    YRect rect{};         // on the screen
    YBackendRect limits;  // minimal and largest size, as width and height pairs
    YRect infoRect{};     // the message's control in the box
    YFont* font = nullptr;                // the message's, the style's as long as it lives
    YHeadlessWindowBackend::Frame bare;  // the box without its message
    YReadLines read;
};

// Shows an information box with text as its message and reads it.
inline YShownBox YShowBoxAndRead(YDialogsGui& g, const std::string& text)
{
    YShownBox seen;
    const YString message = YString::FromBytes(text.c_str());
    g.OnBoxShown([&](YMessageDialogWindow& box) {
        g.Pump();
        const YBackendWindow native = g.gui.Native(&box);
        seen.limits = g.gui.backend->GetSizeLimits(native);
        // A window manager keeps the box within its limits, as it does with a box it frames.
        YRect rect{};
        g.gui.system->GetNativeRect(rect, &box);
        auto held = [](int size, int least, int most) {
            return std::max(least, most > 0 ? std::min(size, most) : size);
        };
        const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
        const int heldWidth = held(width, seen.limits.x, seen.limits.width);
        const int heldHeight = held(height, seen.limits.y, seen.limits.height);
        if (heldWidth != width || heldHeight != height) {
            g.gui.backend->InjectResize(native, heldWidth, heldHeight);
            g.Pump();
            box.UpdateWindow();
            g.Pump();
        }
        g.gui.system->GetNativeRect(seen.rect, &box);
        YStatic* info = box.GetInfo();
        const YPoint o = info->GetOrigin();
        seen.infoRect = {o.x, o.y, o.x + info->GetSize().width - 1, o.y + info->GetSize().height - 1};
        seen.font = info->GetDrawFont();
        const YHeadlessWindowBackend::Frame with = g.gui.backend->GetFrame(native);
        // The same box without its message: the sizes stay, the ink goes.
        const YContentDataRef shown = YDialogsGui::ContentOf(info);
        YContentDataRef bare(shown);
        bare.MakeUnique();
        bare.Edit().SetText(YString());
        info->SetContent(bare);
        box.UpdateWindow();
        g.Pump();
        seen.bare = g.gui.backend->GetFrame(native);
        seen.read = YReadInkLines(YInkBetween(with, seen.bare, seen.infoRect), seen.font, message);
        g.Press(&box, "Button0");
    });
    YShowInformation(YContentDataRef(message, 24), nullptr, YString());
    return seen;
}


// The lines as "[first][second]...", for messages.
inline std::string YJoinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "[" + line + "]";
    return text;
}

// Whether every line ends where a word does: at a blank or the text's end.
inline bool YLinesEndWithWords(const YReadLines& read, const YString& text)
{
    for (int end : read.ends)
        if (end != text.GetLength() && text[end] != u' ')
            return false;
    return true;
}
