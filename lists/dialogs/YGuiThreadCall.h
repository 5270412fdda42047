#pragma once
// Dialogs asked for on a worker thread: the window system has one GUI thread that runs every loop,
// so the work is handed to it and the calling thread waits for the answer.
#include <functional>

// Runs work on the GUI thread and returns once it has run there; on the GUI thread itself, or
// without a GUI singleton, it runs at once. An exception of work leaves on the calling thread.
void YRunOnGuiThread(const std::function<void()>& work);
