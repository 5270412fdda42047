#pragma once
// Dialogs asked for on a worker thread: the window system has one GUI thread that runs every loop,
// so the work is handed to it and the calling thread waits for the answer.
#include <functional>

// Runs work on the GUI thread and returns once it has run there; on the GUI thread itself, or
// without a GUI singleton, it runs at once. An exception of work leaves on the calling thread.
// Once the GUI thread has stopped running posted calls (its main loop ended, or the singleton
// goes), the caller gets a YException instead of waiting.
// A worker must hold no window's lock while it calls this: the GUI thread would block on that
// lock the next time it paints the window, and neither thread would go on.
void YRunOnGuiThread(const std::function<void()>& work);
