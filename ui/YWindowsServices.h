#pragma once
// The process-wide GUI singleton and the factories that the libraries above register: what the
// application shell reaches through its window-system host interface.
#include "core/YObject.h"
#include "core/YString.h"

#include <utility>

class YApplicationInfo;
class YServiceArgs;
class YStyle;
class YWindowSystem;
class YWindows;

// The singleton every control reaches the window system, the default style and the event queue
// through; null while none exists.
YWindows* YGetWindows() noexcept;
// Publishes windows (null clears) and returns the pointer it replaced.
YWindows* YExchangeWindows(YWindows* windows) noexcept;
inline void YSetWindows(YWindows* windows) noexcept { YExchangeWindows(windows); }

// A new singleton (not yet published); see YWindows::YWindows.
YWindows* YCreateWindows(YApplicationInfo* application, YStyle* style, YWindowSystem* windowSystem);

// Styles by name: the styles library registers the factory; the empty name asks for the default
// style. Null without a factory or when it knows no such style.
using YStyleFactory = YStyle* (*)(const YString& name);
void YRegisterStyleFactory(YStyleFactory factory) noexcept;
YStyle* YCreateStyle(const YString& name);
// The style a "create style" service asks for: the name is the text in the first argument, the
// empty name when that carries no text.
YStyle* YCreateStyle(const YServiceArgs& args);

// The window system a GUI singleton makes when given none: the registered factory's, else the
// portable one on the chosen backend (ui/YWindowSystemPortable.h).
using YWindowSystemFactory = YWindowSystem* (*)();
void YRegisterWindowSystemFactory(YWindowSystemFactory factory) noexcept;
YWindowSystem* YCreateWindowSystem();
