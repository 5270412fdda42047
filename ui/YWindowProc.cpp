#include "ui/YWindowProc.h"

#include "core/YException.h"
#include "core/YMulDiv.h"
#include "io/files/YPath.h"
#include "ui/YControl.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMouseWordLimit = 32767;

// The deactivation rule compares without the case of A to Z only.
bool ContainsMixer(const std::u16string& title)
{
    static constexpr char16_t kWord[] = u"mixer";
    constexpr size_t length = 5;
    if (title.size() < length)
        return false;
    for (size_t start = 0; start + length <= title.size(); ++start) {
        size_t i = 0;
        for (; i < length; ++i) {
            char16_t c = title[start + i];
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
            if (c != kWord[i])
                break;
        }
        if (i == length)
            return true;
    }
    return false;
}

// A path with '/' between its names.
YString ForwardSlashes(YString path)
{
    path.ReplaceChar(u'\\', YString("/"));
    return path;
}

} // namespace

void YWindowProc::HandleMessage(YWindowMessage& message)
{
    YControl* window = message.window;
    switch (message.message) {
    case WM_SETFOCUS: {
        // A blocked window hands the activation on. An unblocked one has it already: activating
        // it again would end the capture of the click that activated it, whose focus notice an
        // X server sends while the button is still down.
        if (window->IsBlocked()) {
            window->Activate();
        } else {
            YSystemEvent event;
            event.kind = YSystemEvent::WindowFocus;
            event.focusGained = true;
            window->DispatchEvent(event);
        }
        break;
    }
    case WM_KILLFOCUS:
        HandleKillFocus(message);
        break;
    case WM_KEYDOWN:
        HandleKey(message, YSystemEvent::KeyDown, "Processing keyboard event YSystemEvent::KeyDown");
        break;
    case WM_KEYUP:
        HandleKey(message, YSystemEvent::KeyUp, "Processing keyboard event YSystemEvent::KeyUp");
        break;
    case WM_CHAR:
        HandleKey(message, YSystemEvent::Character,
                  "Processing keyboard event YSystemEvent::Character");
        break;
    case WM_MOUSEMOVE:
        WndProcMouse(message, YSystemEvent::MouseMove, 0, false, false);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        WndProcMouse(message, YSystemEvent::LeftDown + int(message.message - WM_LBUTTONDOWN) / 3,
                     0, false, true);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        WndProcMouse(message, YSystemEvent::LeftUp + int(message.message - WM_LBUTTONUP) / 3, 0,
                     false, false);
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // A control that ignores double clicks gets an ordinary press where the mouse is now.
        int button = int(message.message - WM_LBUTTONDBLCLK) / 3;
        if (!WndProcMouse(message, YSystemEvent::LeftDoubleClick + button, 0, false, true))
            WndProcMouse(message, YSystemEvent::LeftDown + button, 0, true, true);
        break;
    }
    case WM_MOUSEWHEEL:
        WndProcMouse(message, YSystemEvent::MouseWheel, message.event.wheelDelta, true, false);
        break;
    case WM_DROPFILES:
        HandleDrop(message);
        break;
    default:
        m_system.DefaultHandle(message);
        break;
    }
}

void YWindowProc::HandleKey(YWindowMessage& message, int kind, const char* context)
{
    if (!m_system.IsKeyboardInputEnabled())
        return;
    YCatchAll(context, [&] {
        YControl* window = message.window;
        YSystemEvent event;
        event.kind = kind;
        YPoint position = window->GetWindowMousePos();
        event.x = position.x;
        event.y = position.y;
        // The modifiers held when the key came, not when its turn came: a key queued behind a
        // released Ctrl would lose it, one queued before a pressed Ctrl would gain it.
        event.modifiers = message.event.modifiers;
        event.key = message.event.key;
        event.character = message.event.character;
        // Unhandled keys have no default action here: Alt+F4 is already a close request.
        window->DispatchEvent(event);
    });
}

void YWindowProc::HandleKillFocus(YWindowMessage& message)
{
    YControl* window = message.window;
    YControl* other = message.control;
    YWindows* windows = m_system.GetWindows();
    if (other && (!windows || !windows->Contains(other)))
        other = nullptr;
    if (window->GetFlag(YControlFlag::ShownByOwner) &&
        window->GetFlag(YControlFlag::CloseWhenDeactivated)) {
        // A sound mixer opened over a pop-up must not close it.
        std::u16string title = m_system.GetBackend().GetTitleUnderPointer(kTitleLength);
        if (!title.empty() && ContainsMixer(title)) {
            window->Activate();
            return;
        }
    }
    YSystemEvent event;
    event.kind = YSystemEvent::WindowFocus;
    event.focusGained = false;
    event.otherControl = other;
    window->DispatchEvent(event);
}

void YWindowProc::HandleDrop(YWindowMessage& message)
{
    YControl* window = message.window;
    YWindowBackend& backend = m_system.GetBackend();
    const YBackendWindow native = m_system.GetBackendWindow(window);
    std::vector<std::u16string> paths;
    if (!backend.TakeDroppedFiles(native, paths))
        return;
    // The program that dropped them hears whether a control took them, whatever happens here.
    bool taken = false;
    try {
        YList<YString> files;
        for (const std::u16string& path : paths) {
            YString name;
            name.AppendUnits(path.data(), int(path.size()));
            files.Add(ForwardSlashes(YMakeAbsolutePath(ForwardSlashes(name))));
        }
        taken = window->DropFiles(files);
    } catch (...) {
        backend.EndDrop(native, false);
        throw;
    }
    backend.EndDrop(native, taken);
}

int YWindowProc::WndProcMouse(YWindowMessage& message, int kind, int wheelDelta,
                              bool readStateNow, bool press)
{
    YControl* window = message.window;
    int answer = 0;
    YCatchAll("WndProcMouse", [&] {
        if (!m_system.IsMouseInputEnabled() || window->IsBlocked()) {
            window->UpdateCursor();
            return;
        }
        int32_t x = message.event.x, y = message.event.y;
        // A window moved or resized by a drag follows the pointer on the screen: its positions
        // are taken against the place the program has given the window, as the drag adds that
        // place back, not against where the server had it, which lags while moves are on their
        // way (the drag would run ahead of the pointer).
        if (message.onScreen && window->GetFlag(YControlFlag::Dragging)) {
            const YPoint at = window->GetPosition();
            x = YClampInt32(int64_t(message.screen.x) - at.x);
            y = YClampInt32(int64_t(message.screen.y) - at.y);
        }
        // Large virtual screens: positions beyond the 16-bit words are held at their ends.
        x = std::clamp(x, -kMouseWordLimit, kMouseWordLimit);
        y = std::clamp(y, -kMouseWordLimit, kMouseWordLimit);
        uint8_t modifiers = message.event.modifiers;
        bool activated = false;
        {
            YSynchronizationGuard guard(window->GetLock(), YERWLock::Shared);
            if (!window->GetFlag(YControlFlag::WindowActive)) {
                YControl* child = window->DeepestChildAt(x, y);
                if (!child->GetFlag(YControlFlag::ClickThrough)) {
                    if (!press && !window->GetFlag(YControlFlag::MouseWhileInactive)) {
                        window->UpdateCursor();
                        return;
                    }
                    window->Activate();
                    activated = true;
                }
            }
            if (readStateNow) {
                YPoint position = window->GetWindowMousePos();
                x = position.x;
                y = position.y;
                m_system.GetModifierState(modifiers);
            }
        }
        if (activated) {
            // The native focus notice comes later than the activation itself on an X server
            // (the release of this click is often queued before it); the window counts as active
            // from now on, or that release would be dropped as input to an inactive window.
            YSynchronizationGuard guard(window->GetLock(), YERWLock::Exclusive);
            window->SetFlag(YControlFlag::WindowActive, true);
        }
        YWindows* windows = m_system.GetWindows();
        if (kind != YSystemEvent::MouseMove && windows && !windows->InputAllowed()) {
            answer = 1;
            return;
        }
        YSystemEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.modifiers = modifiers;
        event.wheelDelta = wheelDelta;
        answer = window->DispatchEvent(event);
    });
    return answer;
}
