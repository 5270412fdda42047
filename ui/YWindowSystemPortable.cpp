// YWindowSystemPortable: the window operations over the backend, the default message handling and
// the backend choice. The queue and loops are in YWindowSystemQueue.cpp.
#include "ui/YWindowSystemPortable.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YCursor.h"
#include "graphics/YGDIObject.h"
#include "platform/YClipboardProvider.h"
#include "platform/YHeadlessWindowBackend.h"
#include "platform/YX11WindowBackend.h"
#include "platform/YPlatformGDI.h"
#include "ui/YControl.h"
#include "ui/YMSWindowsWindowDescriptor.h"
#include "ui/YStyle.h"
#include "ui/YWindowProc.h"
#include "ui/YWindows.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kMouseInput = 1;
constexpr uint8_t kKeyboardInput = 2;

// The backend cursor made from a YCursor, kept in its tagged slots.
class YBackendCursorObject : public YObject {
public:
    YBackendCursorObject(std::shared_ptr<YWindowBackend> backend, YBackendCursor cursor)
        : m_backend(std::move(backend)), m_cursor(cursor) {}
    ~YBackendCursorObject() override
    {
        if (m_cursor)
            m_backend->DestroyCursor(m_cursor);
    }
    YBackendCursor Get() const noexcept { return m_cursor; }

private:
    std::shared_ptr<YWindowBackend> m_backend;
    YBackendCursor m_cursor;
};

std::u16string ToUtf16(const YString& text)
{
    std::u16string result;
    result.reserve(size_t(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
        result.push_back(char16_t(text[i]));
    return result;
}

YRect Inclusive(const YBackendRect& rect)
{
    return {rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1};
}

YBackendRect FromInclusive(const YRect& rect)
{
    return {rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1};
}

} // namespace

YMSWindowsWindowDescriptor* YMSWindowsWindowDescriptor::Of(YControl* window)
{
    if (!window)
        return nullptr;
    auto& slots = window->GetTaggedSlots();
    int index = slots.Find(kTag);
    return index < 0 ? nullptr : dynamic_cast<YMSWindowsWindowDescriptor*>(slots[index].slot.Get());
}

YWindowSystemPortable::YWindowSystemPortable(std::shared_ptr<YWindowBackend> backend)
    : m_backend(std::move(backend)), m_windowProc(std::make_unique<YWindowProc>(*this))
{
    if (!m_backend)
        throw YException("No window backend is available.", Y_ERROR_GENERAL);
}

YWindowSystemPortable::~YWindowSystemPortable()
{
    m_backend->SetInputSink(nullptr);
    YRemoveClipboardProvider(m_backend->GetClipboardProvider().get());
}

YMSWindowsWindowDescriptor* YWindowSystemPortable::FindDescriptor(YControl* window)
{
    return YMSWindowsWindowDescriptor::Of(window);
}

YBackendWindow YWindowSystemPortable::GetBackendWindow(YControl* window)
{
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    return descriptor ? descriptor->nativeWindow : 0;
}

void YWindowSystemPortable::GetKind(int& kind)
{
    // Leave notices and live resizing come from the portable layer, whatever the backend.
    kind = kReportsMouseLeave | kLiveResize;
}

void YWindowSystemPortable::GetDescription(YWindowSystemDescription& out)
{
    out.number = 0;
    out.name = YString("Portable window system (") + YString(m_backend->GetName()) + YString(")");
    out.maker = "ysetup";
}

int YWindowSystemPortable::Attach(YWindows* windows)
{
    m_inputFlags.store(kMouseInput | kKeyboardInput);
    m_windows = windows;
    m_guiThread = std::this_thread::get_id();
    m_backend->SetInputSink(this);
    YSetClipboardProvider(m_backend->GetClipboardProvider());
    return 1;
}

void YWindowSystemPortable::GetWorkArea(YRect& out, const YPoint* point)
{
    std::vector<YBackendMonitor> monitors;
    m_backend->GetMonitors(monitors);
    out = YRect{0, 0, -1, -1};
    if (monitors.empty())
        return;
    const YBackendMonitor* chosen = &monitors[0];
    if (point) {
        __int128 best = -1;
        for (const YBackendMonitor& monitor : monitors) {
            // Wide enough that any point, however far off, has a distance.
            const int64_t x = point->x, y = point->y, left = monitor.bounds.x,
                          top = monitor.bounds.y, right = left + monitor.bounds.width - 1,
                          bottom = top + monitor.bounds.height - 1;
            const int64_t dx = x < left ? left - x : x > right ? x - right : 0;
            const int64_t dy = y < top ? top - y : y > bottom ? y - bottom : 0;
            const __int128 distance = __int128(dx) * dx + __int128(dy) * dy;
            if (best < 0 || distance < best) {
                best = distance;
                chosen = &monitor;
            }
        }
    }
    out = Inclusive(chosen->workArea);
}

bool YWindowSystemPortable::IsMouseInputEnabled() const noexcept
{
    return m_inputFlags.load() & kMouseInput;
}

bool YWindowSystemPortable::IsKeyboardInputEnabled() const noexcept
{
    return m_inputFlags.load() & kKeyboardInput;
}

void YWindowSystemPortable::SetInputEnabled(bool mouse, bool keyboard)
{
    m_inputFlags.store(uint8_t((mouse ? kMouseInput : 0) | (keyboard ? kKeyboardInput : 0)));
}

void YWindowSystemPortable::CreateNativeWindow(YControl* window, const YString& title,
                                               bool applicationWindow, const YPoint& position,
                                               const YSize& size, int)
{
    auto& slots = window->GetTaggedSlots();
    auto* descriptor = new YMSWindowsWindowDescriptor;
    int index = slots.Insert(YMSWindowsWindowDescriptor::kTag, YObjectSlot::kOwned, descriptor);
    if (index < 0) {
        delete descriptor;
        throw YException("Could not create native window.", Y_ERROR_GENERAL);
    }
    YBackendWindowParams params;
    params.rect = {position.x, position.y, size.width, size.height};
    params.title = ToUtf16(title);
    params.topmost = true;
    params.toolWindow = !applicationWindow;
    params.user = window;
    YBackendWindow native = 0;
    try {
        descriptor->GetBitmap().Create(size, true);
        native = m_backend->CreateWindow(params);
    } catch (...) {
        slots[index].Free();
        throw;
    }
    if (!native) {
        // No descriptor without a window.
        slots[index].Free();
        throw YException("Could not create native window.", Y_ERROR_GENERAL);
    }
    descriptor->nativeWindow = native;
    // Task bars show the program's icon; the style's process icon stands for the program.
    YCatchAll("YWindowSystemPortable::CreateNativeWindow (icon)", [&] {
        YStyle* style = window->GetStyle();
        const YBitmap* icon =
            style ? style->GetStdIcon(int(YStdIcon::Process), window, 0) : nullptr;
        if (!icon || !icon->GetPixels() || icon->GetWidth() <= 0 || icon->GetHeight() <= 0)
            return;
        static_assert(sizeof(YColor) == sizeof(uint32_t));
        std::vector<uint32_t> pixels(size_t(icon->GetWidth()) * size_t(icon->GetHeight()));
        std::memcpy(pixels.data(), icon->GetPixels(), pixels.size() * sizeof(uint32_t));
        m_backend->SetIcon(native, pixels.data(), icon->GetWidth(), icon->GetHeight());
    });
}

void YWindowSystemPortable::DestroyNativeWindow(YControl* window)
{
    auto& slots = window->GetTaggedSlots();
    int index = slots.Find(YMSWindowsWindowDescriptor::kTag);
    if (index < 0)
        return;
    if (YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window))
        if (descriptor->nativeWindow) {
            CounterGuard counter(*this);
            m_backend->DestroyWindow(descriptor->nativeWindow);
        }
    slots[index].Free();
    ForgetControl(window);
}

void YWindowSystemPortable::SetOwnerWindow(YControl* window, YControl* owner, bool)
{
    // The native owner is what groups an owned window with its owner on a task bar and keeps
    // it above; whether the window is a child window does not change that here.
    m_backend->SetOwner(GetBackendWindow(window), owner ? GetBackendWindow(owner) : 0);
}

void YWindowSystemPortable::EmbedInto(YControl* window, YNativeWindowHandle foreignParent)
{
    CounterGuard counter(*this);
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    if (!descriptor)
        return;
    if (descriptor->nativeWindow)
        m_backend->SetForeignParent(descriptor->nativeWindow, uint64_t(foreignParent));
    descriptor->foreignParent = foreignParent;
}

void YWindowSystemPortable::GetManagerLimits(YControl* window, YSize& minimal, YSize& largest)
{
    // What the user may drag a window to: the minimal size up to the maximal size where the
    // window is resizable, the minimal size where it is not; an axis whose minimal size is not
    // known yet (0) is not held.
    minimal = window->GetMinimalSizeField();
    largest = window->GetMaxTrackSize();
    minimal = {std::max(minimal.width, 0), std::max(minimal.height, 0)};
    if (largest.width <= 0)
        largest.width = INT32_MAX;
    if (largest.height <= 0)
        largest.height = INT32_MAX;
}

void YWindowSystemPortable::UpdateSizeLimits(YControl* window)
{
    YBackendWindow native = GetBackendWindow(window);
    if (!native)
        return;
    YSize minimal, largest;
    GetManagerLimits(window, minimal, largest);
    // The largest int stands for no limit.
    auto limit = [](int32_t value) { return value >= INT32_MAX ? 0 : value; };
    m_backend->SetSizeLimits(native, minimal.width, minimal.height, limit(largest.width),
                             limit(largest.height));
}

YSize YWindowSystemPortable::LimitManagerSize(YControl* window, const YSize& proposed)
{
    YSize minimal, largest;
    GetManagerLimits(window, minimal, largest);
    return {std::max(minimal.width, std::min(largest.width, proposed.width)),
            std::max(minimal.height, std::min(largest.height, proposed.height))};
}

YNativeWindowHandle YWindowSystemPortable::GetNativeHandle(YControl* window)
{
    return YNativeWindowHandle(GetBackendWindow(window));
}

bool YWindowSystemPortable::IsNativeVisible(YControl* window)
{
    CounterGuard counter(*this);
    YBackendWindow native = GetBackendWindow(window);
    return native && m_backend->IsVisible(native);
}

void YWindowSystemPortable::SetTitle(YControl* window)
{
    CounterGuard counter(*this);
    if (YBackendWindow native = GetBackendWindow(window))
        m_backend->SetTitle(native, ToUtf16(window->GetCaption()));
}

void YWindowSystemPortable::SetNativePosition(YControl* window, const YPoint& position)
{
    CounterGuard counter(*this);
    if (YBackendWindow native = GetBackendWindow(window)) {
        YBackendRect rect = m_backend->GetGeometry(native);
        rect.x = position.x;
        rect.y = position.y;
        m_backend->SetGeometry(native, rect);
    }
    window->SetPosition(position);
}

void YWindowSystemPortable::SetNativeSize(YControl* window, const YSize& size)
{
    CounterGuard counter(*this);
    window->SetSize(size.width, size.height);
    UpdateSizeLimits(window);
    if (YBackendWindow native = GetBackendWindow(window)) {
        YBackendRect rect = m_backend->GetGeometry(native);
        rect.width = size.width;
        rect.height = size.height;
        m_backend->SetGeometry(native, rect);
    }
}

void YWindowSystemPortable::SetNativeRect(YControl* window, const YRect& rect)
{
    CounterGuard counter(*this);
    // The native window first: the control's resize asks for the native size again, which
    // must not put the window at its new size in its old place on the way.
    if (YBackendWindow native = GetBackendWindow(window))
        m_backend->SetGeometry(native, FromInclusive(rect));
    window->SetPosition({rect.left, rect.top});
    window->SetSize(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    UpdateSizeLimits(window);
}

void YWindowSystemPortable::SetWindowRegion(YControl* window, YAlphaMask& mask)
{
    CounterGuard counter(*this);
    YBackendWindow native = GetBackendWindow(window);
    if (!native)
        return;
    YWin32Region region;
    mask.CreateRegion(region, 100);
    std::vector<YGdiRect> rects;
    YGdi::GetRegionRects(region.GetHandle(), rects);
    std::vector<YBackendRect> shape;
    shape.reserve(rects.size());
    for (const YGdiRect& rect : rects)
        shape.push_back({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    m_backend->SetShape(native, shape);
}

void YWindowSystemPortable::GetNativeRect(YRect& out, YControl* window)
{
    CounterGuard counter(*this);
    out = YRect{0, 0, -1, -1};
    if (YBackendWindow native = GetBackendWindow(window))
        out = Inclusive(m_backend->GetGeometry(native));
}

void YWindowSystemPortable::Maximize(YControl* window)
{
    CounterGuard counter(*this);
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    if (!descriptor || descriptor->maximized)
        return;
    descriptor->maximized = true;
    const YRect& before = descriptor->managerRestoreRect;
    if (before.right >= before.left && before.bottom >= before.top)
        descriptor->savedRect = before;
    else
        GetNativeRect(descriptor->savedRect, window);
    const YRect& saved = descriptor->savedRect;
    YPoint centre{saved.left + (saved.right - saved.left + 1) / 2,
                  saved.top + (saved.bottom - saved.top + 1) / 2};
    YRect area;
    GetWorkArea(area, &centre);
    m_backend->SetMaximized(descriptor->nativeWindow, true);
    SetNativeRect(window, area);
}

void YWindowSystemPortable::Restore(YControl* window)
{
    CounterGuard counter(*this);
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    if (!descriptor)
        return;
    if (IsMinimized(window)) {
        m_backend->SetIconic(descriptor->nativeWindow, false);
        descriptor->maximized = false;
        return;
    }
    if (!descriptor->maximized)
        return;
    descriptor->maximized = false;
    m_backend->SetMaximized(descriptor->nativeWindow, false);
    YRect saved = descriptor->savedRect;
    if (saved.right >= saved.left && saved.bottom >= saved.top)
        SetNativeRect(window, saved);
}

void YWindowSystemPortable::Minimize(YControl* window)
{
    CounterGuard counter(*this);
    if (YBackendWindow native = GetBackendWindow(window))
        m_backend->SetIconic(native, true);
}

bool YWindowSystemPortable::IsMaximized(YControl* window)
{
    CounterGuard counter(*this);
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    return descriptor && descriptor->maximized;
}

bool YWindowSystemPortable::IsMinimized(YControl* window)
{
    YBackendWindow native = GetBackendWindow(window);
    return native && m_backend->IsIconic(native);
}

void YWindowSystemPortable::ShowNativeWindow(YControl* window)
{
    CounterGuard counter(*this);
    if (!IsGuiThread()) {
        // The GUI thread shows it when it handles WM_USER+3.
        PostMessage(WM_USER_SHOW, window);
        return;
    }
    UpdateSizeLimits(window);
    if (YBackendWindow native = GetBackendWindow(window))
        m_backend->SetVisible(native, true);
}

void YWindowSystemPortable::HideNativeWindow(YControl* window)
{
    {
        CounterGuard counter(*this);
        if (YBackendWindow native = GetBackendWindow(window))
            m_backend->SetVisible(native, false);
    }
    if (m_windows)
        m_windows->BlockInput();
}

void YWindowSystemPortable::ActivateWindow(YControl* window)
{
    CounterGuard counter(*this);
    if (m_capture && IsGuiThread())
        SetMouseCapture(m_capture, false);
    if (YBackendWindow native = GetBackendWindow(window))
        m_backend->Activate(native);
}

YControl* YWindowSystemPortable::GetForegroundOwnWindow()
{
    YBackendWindow active = m_backend->GetActiveWindow();
    return active ? static_cast<YControl*>(m_backend->GetUserData(active)) : nullptr;
}

void YWindowSystemPortable::DrawDragFrame(YControl*, int x, int y, int width, int height, int)
{
    // An overlay that the backend shows: drawing the same frame again removes it.
    YBackendRect frame{x, y, width, height};
    auto found = std::find(m_dragFrames.begin(), m_dragFrames.end(), frame);
    if (found != m_dragFrames.end())
        m_dragFrames.erase(found);
    else
        m_dragFrames.push_back(frame);
    m_backend->SetDragFrames(m_dragFrames);
}

YDrawer* YWindowSystemPortable::GetWindowDrawer(YControl* window)
{
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    if (!descriptor)
        return nullptr;
    YBitmap& bitmap = descriptor->GetBitmap();
    descriptor->SetClipRect({0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1});
    return descriptor;
}

void YWindowSystemPortable::PresentWindow(YControl* window, const YRect& area)
{
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    if (!descriptor || !descriptor->nativeWindow)
        return;
    YBitmap& bitmap = descriptor->GetBitmap();
    const YRect shown =
        YRect::Intersect(area, YRect{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1});
    if (shown.IsEmpty() || !bitmap.GetPixels())
        return;
    static_assert(sizeof(YColor) == sizeof(uint32_t));
    m_backend->Present(descriptor->nativeWindow,
                       reinterpret_cast<const uint32_t*>(bitmap.GetPixels()), bitmap.GetWidth(),
                       bitmap.GetHeight(), bitmap.GetWidth(), FromInclusive(shown));
}

void YWindowSystemPortable::PaintWindow(YControl* window, const YRect& area)
{
    if (area.IsEmpty())
        return;
    YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window);
    if (!descriptor)
        return;
    // Requests may arrive from other threads meanwhile; nothing may change the tree. Waiters
    // spin with yields of their own, so giving up the processor after every paint only delays
    // the next message.
    YSynchronizationGuard guard(window->GetLock(), YERWLock::Shared | YERWLock::NoYield);
    const YSize extent = window->GetEffectiveSize();
    YBitmap& bitmap = descriptor->GetBitmap();
    if (bitmap.GetWidth() != extent.width || bitmap.GetHeight() != extent.height) {
        YCatchAll("YWindowSystemMSWindows::PaintWindow", [&] { bitmap.Create(extent, true); });
        window->RepaintAll();
    }
    YCatchAll("YWindowSystemMSWindows::PaintWindow", [window] {
        window->PreparePaint(nullptr);
        window->PaintTree();
    });
    PresentWindow(window, area);
    // Other programs offer their drags of files to the window while it accepts them.
    if (descriptor->nativeWindow)
        m_backend->SetAcceptsDrops(descriptor->nativeWindow,
                                   window->GetFlag(YControlFlag::AcceptsDroppedFiles));
}

bool YWindowSystemPortable::CaptureWindowImage(YControl* window, YBitmap& bitmap)
{
    window->Invalidate();
    window->UpdateWindow();
    bitmap.Free();
    if (YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window)) {
        bitmap.CopyFrom(descriptor->GetBitmap());
        YColor* pixels = bitmap.GetPixels();
        int64_t count = int64_t(bitmap.GetWidth()) * bitmap.GetHeight();
        for (int64_t i = 0; pixels && i < count; ++i)
            pixels[i].A = 255;
    }
    return true;
}

void YWindowSystemPortable::SetMouseCapture(YControl* window, bool on)
{
    CounterGuard counter(*this);
    YControl* old = m_capture;
    if (on) {
        if (old == window)
            return;
        m_capture = window;
        m_backend->GrabPointer(GetBackendWindow(window));
    } else {
        if (!old)
            return;
        m_capture = nullptr;
        m_backend->GrabPointer(0);
    }
    // The window losing the capture hears of it at once, before any further input.
    if (old) {
        YWindowMessage message;
        message.message = WM_CAPTURECHANGED;
        message.window = old;
        message.event.kind = YSystemEvent::MouseLeave;
        Dispatch(message);
    }
}

void YWindowSystemPortable::SetNativeCursor(YCursor& cursor)
{
    CounterGuard counter(*this);
    auto& slots = cursor.GetTaggedSlots();
    int index = slots.Find(YCursor::kWin32CursorTag);
    auto* cached = index < 0 ? nullptr : dynamic_cast<YBackendCursorObject*>(slots[index].slot.Get());
    if (!cached) {
        if (index >= 0)
            slots[index].Free();
        const YBitmap* image = cursor.GetImage();
        if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
            m_backend->SetCursor(0);
            return;
        }
        // Pixels below the minimum alpha are transparent.
        std::vector<uint32_t> pixels(size_t(image->GetWidth()) * size_t(image->GetHeight()));
        for (size_t i = 0; i < pixels.size(); ++i) {
            YColor colour = image->GetPixels()[i];
            if (colour.A < cursor.GetMinimumAlpha())
                colour = YColor{0, 0, 0, 0};
            std::memcpy(&pixels[i], &colour, sizeof colour);
        }
        auto object = std::make_unique<YBackendCursorObject>(
            m_backend, m_backend->CreateCursor(pixels.data(), image->GetWidth(),
                                               image->GetHeight(), cursor.GetHotSpotX(),
                                               cursor.GetHotSpotY()));
        cached = object.get();
        if (slots.Insert(YCursor::kWin32CursorTag, YObjectSlot::kOwned, object.get()) >= 0)
            object.release();
        else
            m_uncachedCursor = std::move(object);
    }
    m_backend->SetCursor(cached->Get());
}

void YWindowSystemPortable::GetScreenCursorPos(YPoint& out)
{
    CounterGuard counter(*this);
    m_backend->GetPointer(out.x, out.y);
}

void YWindowSystemPortable::GetClientCursorPos(YControl* window, YPoint& out)
{
    CounterGuard counter(*this);
    m_backend->GetPointer(out.x, out.y);
    if (YBackendWindow native = GetBackendWindow(window)) {
        YBackendRect rect = m_backend->GetGeometry(native);
        out.x -= rect.x;
        out.y -= rect.y;
    }
}

bool YWindowSystemPortable::SetClientCursorPos(YControl* window, const YPoint& position)
{
    CounterGuard counter(*this);
    YBackendRect rect;
    if (YBackendWindow native = GetBackendWindow(window))
        rect = m_backend->GetGeometry(native);
    return m_backend->WarpPointer(rect.x + position.x, rect.y + position.y);
}

void YWindowSystemPortable::GetModifierState(uint8_t& modifiers)
{
    modifiers = m_backend->GetModifiers();
}

// ---- default handling ----

void YWindowSystemPortable::DefaultHandle(YWindowMessage& message)
{
    YControl* window = message.window;
    switch (message.message) {
    case WM_PAINT:
        PaintWindow(window, message.rect);
        break;
    case WM_CLOSE:
        // A window blocked by one it shows (a question asked over it) is not asked again: the
        // blocking window comes to the front, as a close request to a disabled window does.
        if (window->IsBlocked()) {
            window->Activate();
            break;
        }
        // The window may refuse (a question, work it cannot leave). Never destroys: a window
        // shown by its owner ends its modal loop with 0.
        // A modeless window shown by its owner has no loop to end: it closes as its caption's
        // close button closes it.
        if (!window->QueryClose())
            break;
        if (window->GetFlag(YControlFlag::ShownByOwner) &&
            !window->GetFlag(YControlFlag::Modeless))
            PostMessage(WM_USER, window, intptr_t(window));
        else
            window->CloseRequest();
        break;
    case WM_MOVE:
        // The window manager moved the window: menus open and states are saved at its place.
        // The program may have moved it again since the notice came (a drag read late): the
        // backend's place is the latest.
        if (YBackendWindow native = GetBackendWindow(window)) {
            const YBackendRect rect = m_backend->GetGeometry(native);
            window->SetPosition({rect.x, rect.y});
        } else {
            window->SetPosition({message.rect.left, message.rect.top});
        }
        break;
    case WM_SIZE:
        if (message.wParam == SIZE_MAXIMIZED) {
            // A window manager's maximize is the emulated one: onto the work area of the
            // window's monitor, and Restore brings back the rectangle from before.
            if (YMSWindowsWindowDescriptor* descriptor = FindDescriptor(window)) {
                descriptor->managerRestoreRect = message.rect;
                window->Maximize();
                descriptor->managerRestoreRect = YRect{0, 0, -1, -1};
            }
        } else if (message.wParam == SIZE_RESTORED) {
            // A window manager's resize keeps to the window's limits; one outside them is
            // answered with the nearest allowed size.
            const YSize proposed{int(message.lParam & 0xFFFF),
                                 int((message.lParam >> 16) & 0xFFFF)};
            const YSize allowed = LimitManagerSize(window, proposed);
            if (allowed.width != proposed.width || allowed.height != proposed.height)
                SetNativeSize(window, allowed);
            else
                window->SetSize(proposed.width, proposed.height);
        }
        break;
    case WM_SYSCOMMAND:
        if (message.wParam == SC_RESTORE && IsMaximized(window))
            window->Restore();
        break;
    case WM_TIMER:
        if (message.control)
            message.control->OnTimer();
        break;
    case WM_CAPTURECHANGED:
        window->OnCaptureLost();
        break;
    case WM_MOUSELEAVE:
        if (m_inputFlags.load() & kMouseInput)
            window->OnMouseLeave();
        break;
    case WM_USER_REPAINT:
        if (message.control)
            message.control->Invalidate();
        break;
    case WM_USER_SHOW:
        UpdateSizeLimits(window);
        if (YBackendWindow native = GetBackendWindow(window))
            m_backend->SetVisible(native, true);
        break;
    case WM_USER_HIDE:
        if (YBackendWindow native = GetBackendWindow(window))
            m_backend->SetVisible(native, false);
        break;
    default:
        // Input reaches the controls through the framework's window procedure.
        break;
    }
}

// ---- backend choice ----

std::unique_ptr<YWindowBackend> YCreateWindowBackend(bool headlessRequested)
{
    const char* requested = std::getenv("Y_WINDOW_BACKEND");
    if (headlessRequested || (requested && std::strcmp(requested, "headless") == 0))
        return std::make_unique<YHeadlessWindowBackend>();
    const char* display = std::getenv("DISPLAY");
    // Only what a person can do: the headless backend is for tests, where nobody answers.
    if (!display || !*display)
        throw YException(YString("No display is available. ") + kYX11DisplayAdvice, Y_ERROR_GENERAL);
    return YCreateX11WindowBackend(display);
}

std::unique_ptr<YWindowBackend> YCreateX11WindowBackend(const char* display)
{
    return std::make_unique<YX11WindowBackend>(
        display,
        [](const std::string& text) { throw YException(YFromSystemText(text), Y_ERROR_GENERAL); },
        [](const std::string& text) { throw YDisplayLost(YFromSystemText(text), Y_ERROR_GENERAL); });
}

YWindowSystem* YCreatePortableWindowSystem(bool headlessRequested)
{
    return new YWindowSystemPortable(YCreateWindowBackend(headlessRequested));
}
