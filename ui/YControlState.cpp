// A window's saved state: position, size, maximized, collapsed controls, caption-button switches
// and whatever derived controls add, as an XML tree in "<name>.winstate" of the data directory.
#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "ui/YApplicationInfo.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <climits>

namespace {

// A state file is a few attributes per control; anything larger is not ours.
constexpr int64_t kMaxStateFileSize = 1 << 20;

// The window's name becomes a file name: nothing in it may lead out of the data directory.
YString SafeFileTitle(const YString& name)
{
    // Each character is copied or replaced one for one, so "a/b" becomes "a_b".
    YString title;
    for (int i = 0; i < name.GetLength(); ++i) {
        const YChar c = name[i];
        title.AppendFill(c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F ? YChar(u'_') : c, 1);
    }
    // An empty name or a directory reference would not do as a title: ".." turns into "_.." and an
    // empty name into "_".
    if (title.IsEmpty() || title == YString(".") || title == YString(".."))
        title = YString("_") + title;
    return title;
}

// The current value serves as the attribute's default, so an element without the attribute gives
// back what the caller already has. Nothing is cut here; ReadCoordinate adds the range.
int64_t ReadNumber(YXMLItem& element, const YString& name, int64_t current)
{
    return element.GetAttribute(name, YString::FromInt64(current)).ToInt64(10);
}

// Coordinates from a file are cut to 32 bits, so that their sums cannot overflow.
int64_t ReadCoordinate(YXMLItem& element, const YString& name, int64_t current)
{
    return std::clamp<int64_t>(ReadNumber(element, name, current), INT32_MIN, INT32_MAX);
}

} // namespace

// The name is the only key within the directory: windows whose names become the same title share
// one file, as "a/b" and "a_b" do.
YString YControl::GetStateFileName() const
{
    auto guard = ReadLock();
    YString directory;
    if (YWindows* windows = Windows())
        if (YApplicationInfo* application = windows->GetApplication())
            directory = application->GetDataDirectory();
    const YString title = YFormatter("{0}.winstate").Arg(SafeFileTitle(GetName())).GetText();
    return YPathJoin(directory, title);
}

// Returns true on failure and false on success, as LoadStateFromFile does. Only a YException
// becomes that result; other exceptions reach the caller.
bool YControl::SaveStateToFile()
{
    auto guard = ReadLock();
    try {
        YXMLItem root;
        root.name = "ControlState";
        // The whole tree is built and serialized in memory first, so an exception on the way
        // leaves the file untouched.
        SaveState(root);
        YMemoryStream bytes;
        root.WriteDocument(bytes, true, "utf-8");
        const YSharedByteBuffer data = bytes.GetSharedBuffer();
        // Written beside the file and renamed over it: a crash or a full disk leaves the old
        // state whole instead of a cut one.
        YWriteUserFile(GetStateFileName(),
                       std::string(reinterpret_cast<const char*>(data.GetData()),
                                   size_t(bytes.GetSize())));
        return false;
    } catch (const YException&) {
        return true;
    }
}

// False means that a state was found, parsed and applied. A missing file, a document that does not
// parse and a YException all give true, so a first start without a file looks like a failure to
// the caller.
bool YControl::LoadStateFromFile()
{
    auto guard = WriteLock();
    try {
        const YString path = GetStateFileName();
        if (!YFileExists(path))
            return true;
        YXMLItem root;
        {
            // Only a regular file of the data directory: a pipe, a device or a link out of it
            // would block or feed the GUI thread without end.
            YMemoryStream bytes;
            YReadUserFile(path, kMaxStateFileSize, bytes);
            bytes.Seek(0, Y_SEEK_BEGIN);
            if (!root.Load(bytes))
                return true;
        }
        LoadState(root);
        return false;
    } catch (const YException&) {
        return true;
    }
}

// The result tells the parent whether this control's item is worth keeping: on false the loop over
// the children removes it again.
bool YControl::SaveState(YXMLItem& element)
{
    auto guard = ReadLock();
    bool written = false;
    if (GetFlag(YControlFlag::Collapsable)) {
        element.SetIntAttribute("collapsed", GetFlag(YControlFlag::Collapsed) ? 1 : 0);
        written = true;
    }
    for (YCaptionButton* button : m_captionButtons)
        button->SaveState(element);
    if (IsTopWindow()) {
        if (GetFlag(YControlFlag::SaveWindowPos)) {
            element.SetIntAttribute("windowposx", m_position.x);
            element.SetIntAttribute("windowposy", m_position.y);
            written = true;
        }
        if (GetFlag(YControlFlag::SaveWindowSize)) {
            if (IsMaximized()) {
                element.SetIntAttribute("maximized", 1);
            } else {
                // PlaceFromState looks at this attribute first and then reads no size, so one left
                // from an earlier save into the same tree would override the size written here.
                element.RemoveAttribute("maximized");
                element.SetIntAttribute("windowsizex", m_size.width);
                element.SetIntAttribute("windowsizey", m_size.height);
            }
        }
    }
    if (GetFlag(YControlFlag::SaveSubControlState)) {
        for (YControl* child : m_children) {
            if (!child->GetFlag(YControlFlag::EnableSaveState))
                continue;
            // The child's name is its key in the tree, here and in LoadState, so siblings that
            // save state need distinct names.
            YXMLItem* sub = element.GetOrCreateSubItem(child->GetName());
            if (child->SaveState(*sub))
                written = true;
            else
                sub->Remove();
        }
    }
    return written;
}

void YControl::LoadState(YXMLItem& element)
{
    auto guard = WriteLock();
    // Comes before PlaceFromState, which reads the Collapsed flag to choose the size. Without the
    // attribute the control is expanded.
    if (GetFlag(YControlFlag::Collapsable))
        SetCollapsed(element.GetAttribute("collapsed", "0").ToInt64(10) != 0);
    if (GetFlag(YControlFlag::SaveSubControlState))
        for (YCaptionButton* button : m_captionButtons)
            button->LoadState(element);
    if (IsTopWindow() && GetFlag(YControlFlag::SaveWindowPos))
        PlaceFromState(element);
    if (GetFlag(YControlFlag::SaveSubControlState)) {
        for (YControl* child : m_children) {
            if (!child->GetFlag(YControlFlag::EnableSaveState))
                continue;
            // A child without an item keeps its present state.
            if (YXMLItem* sub = element.FindSubItem(child->GetName()))
                child->LoadState(*sub);
        }
    }
}

// PositionRestored is set only on the two paths that maximize or place the window; the other
// returns leave it as it was.
void YControl::PlaceFromState(YXMLItem& element)
{
    if (element.GetAttribute("maximized", "0").ToInt64(10) != 0) {
        Maximize();
        SetFlag(YControlFlag::PositionRestored, true);
        return;
    }
    // INT32_MAX stands for a missing attribute: without a stored x the window stays where it is,
    // even if a size is present.
    if (ReadNumber(element, "windowposx", INT32_MAX) == INT32_MAX)
        return;
    int64_t x = ReadCoordinate(element, "windowposx", m_position.x);
    int64_t y = ReadCoordinate(element, "windowposy", m_position.y);
    int64_t w = ReadCoordinate(element, "windowsizex", m_size.width);
    int64_t h = ReadCoordinate(element, "windowsizey", m_size.height);
    // A size below one pixel keeps the current one.
    if (w < 1)
        w = m_size.width;
    if (h < 1)
        h = m_size.height;
    // Right and bottom are inclusive: x 100 and width 300 give right 399.
    int64_t right = x + w - 1, bottom = y + h - 1;
    YWindowSystem* system = WindowSystem();
    if (!system)
        return;
    YRect area;
    const YPoint corner{int32_t(x), int32_t(y)};
    system->GetWorkArea(area, &corner);
    const int64_t areaWidth = int64_t(area.right) - area.left + 1;
    const int64_t areaHeight = int64_t(area.bottom) - area.top + 1;
    if (x < -areaWidth || y < -areaHeight || right >= 2 * areaWidth || bottom >= 2 * areaHeight)
        return;
    // The far edge is pulled in first and the near edge second, so an oversized window ends up
    // aligned at left and top. On an area from 0 to 1919, x 1800 with width 400 becomes 1520. A
    // width of 2500 at x 0 first moves to -580, then back to 0, and is cut to 1920 below.
    if (right > area.right) {
        x -= right - area.right;
        right = area.right;
    }
    if (x < area.left) {
        right += area.left - x;
        x = area.left;
    }
    if (bottom > area.bottom) {
        y -= bottom - area.bottom;
        bottom = area.bottom;
    }
    if (y < area.top) {
        bottom += area.top - y;
        y = area.top;
    }
    int64_t width = std::min(right - x + 1, areaWidth);
    int64_t height = std::min(bottom - y + 1, areaHeight);
    // A collapsed window takes its caption's size; a zero from the style leaves that dimension as
    // computed.
    if (GetFlag(YControlFlag::Collapsed))
        if (YStyle* style = GetStyle()) {
            int collapsedWidth = 0, collapsedHeight = 0;
            style->GetCaptionSize(this, collapsedWidth, collapsedHeight);
            if (collapsedWidth != 0)
                width = collapsedWidth;
            if (collapsedHeight != 0)
                height = collapsedHeight;
        }
    system->SetNativeRect(this, {int32_t(x), int32_t(y), int32_t(x + width - 1),
                                 int32_t(y + height - 1)});
    SetFlag(YControlFlag::PositionRestored, true);
}

void YControl::Maximize()
{
    ChangeMaximized(true);
}

void YControl::Restore()
{
    ChangeMaximized(false);
}

// Does nothing for a window that cannot be resized in either direction, for restoring as well as
// maximizing.
void YControl::ChangeMaximized(bool maximize)
{
    auto guard = WriteLock();
    if (!GetFlag(YControlFlag::ResizableH) && !GetFlag(YControlFlag::ResizableV))
        return;
    if (YWindowSystem* system = WindowSystem()) {
        system->SetMouseCapture(this, false);
        if (maximize)
            system->Maximize(this);
        else
            system->Restore(this);
    }
    // Ends a drag in progress: with no edges and no Moving flag, DragTo and EndDrag return false
    // and leave the new rectangle alone.
    m_resizeEdges = 0;
    SetFlag(YControlFlag::Moving, false);
}

bool YControl::IsMaximized()
{
    YWindowSystem* system = WindowSystem();
    return system && system->IsMaximized(this);
}

void YCaptionButton::SaveState(YXMLItem& element) const
{
    if (GetFlag(Switchable))
        element.SetIntAttribute(m_stateKey, GetState() != 0 ? 1 : 0);
}

void YCaptionButton::LoadState(YXMLItem& element)
{
    if (!GetFlag(Switchable))
        return;
    const int64_t value = ReadNumber(element, m_stateKey, GetState() != 0 ? 1 : 0);
    SetState(uint8_t(value & 0xFF));
}

void YCaptionButton::SetState(uint8_t value) noexcept
{
    // An equal value returns early, so m_changed marks real changes only. The value lives behind
    // m_state, which must point to a valid byte.
    if (*m_state == value)
        return;
    *m_state = value;
    m_changed = true;
}
