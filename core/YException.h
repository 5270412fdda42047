#pragma once
// The one exception type of the system, its failure codes, the logging hook and the catch-all boundary.
#include "core/YString.h"

#include <utility>

// What a failure is about; every throw site picks one of these.
enum YExceptionCode : int {
    Y_ERROR_GENERAL = 0,
    Y_ERROR_NOT_IMPLEMENTED = 1,  // an operation the object's class does not provide
    Y_ERROR_SEEK_ORIGIN = 2,      // an invalid seek origin
    Y_ERROR_STREAM = 256,         // read/write failure, invalid contents, data ending too early
    Y_ERROR_OPEN = 257,           // a file that cannot be opened, a compressor that cannot start
    Y_ERROR_NOT_INITIALIZED = 258,// a stream used before it was initialised
    Y_ERROR_SOCKET = 512,
    Y_ERROR_HTTP = 513,
    Y_ERROR_GDI = 768,
};

// Thrown by value, caught by reference. Not a std::exception: boundaries catch it first and
// treat everything else as a foreign failure.
class YException {
public:
    YException(YString context, YString message, int code)
        : context(std::move(context)), message(std::move(message)), code(code) {}
    // The usual form: every throw site passes the empty context.
    YException(YString message, int code = Y_ERROR_GENERAL)
        : message(std::move(message)), code(code) {}
    YException(const YException&) = default;
    YException(YException&&) noexcept = default;
    YException& operator=(const YException&) = default;
    YException& operator=(YException&&) noexcept = default;
    virtual ~YException() = default;

    YString context;  // where the failure arose (empty at every throw site)
    YString message;  // the text for the user, translated where the throw site translates
    int code;         // one of YExceptionCode
};

// The window system's connection to its display is gone: no window can be shown or answered any
// more. Thrown by the window system; a run that catches it tells what became of its work.
class YDisplayLost : public YException {
public:
    using YException::YException;
};

// The exception an operation throws when the object's class does not provide it:
// "Service \"{operation}\" is not implemented.", code 1.
YException YNotImplemented(const YString& operation);

// The logging hook of the catch-all boundaries. The system keeps no log: the text is discarded,
// unless a test installs an observer.
void YDebugLog(const YString& text);
using YDebugLogObserver = void (*)(const YString& text);
void YSetDebugLogObserver(YDebugLogObserver observer);

// Reports a foreign exception met at a boundary: "SYSTEM EXCEPTION! {operation}" to YDebugLog.
void YReportSystemException(const char* operation);

// Runs body at a catch-all boundary. A YException goes to onException (dropped when none is given);
// anything else is reported through YReportSystemException. Returns whether body completed.
template <class Body, class OnException>
bool YCatchAll(const char* operation, Body&& body, OnException&& onException)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const YException& e) {
        std::forward<OnException>(onException)(e);
    } catch (...) {
        YReportSystemException(operation);
    }
    return false;
}

template <class Body>
bool YCatchAll(const char* operation, Body&& body)
{
    return YCatchAll(operation, std::forward<Body>(body), [](const YException&) {});
}
