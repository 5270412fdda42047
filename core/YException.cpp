/*
 * Builds the exceptions for missing operations and bad indexes, and passes log text to one
 * process-wide observer, dropping it when none is installed.
 */
#include "core/YException.h"

#include "core/YFormatter.h"
#include "core/YList.h"
#include "core/YTranslationTable.h"

#include <atomic>

namespace {

std::atomic<YDebugLogObserver> g_debugLogObserver{nullptr};

} // namespace

YException YNotImplemented(const YString& operation)
{
    return YException(
        YFormatter(YTranslate("Service \"{0}\" is not implemented.")).Arg(operation).GetText(),
        Y_ERROR_NOT_IMPLEMENTED);
}

void YDebugLog(const YString& text)
{
    // The pointer is read once into a local, so the observer tested is the one called even if
    // another thread replaces it in between.
    if (YDebugLogObserver observer = g_debugLogObserver.load(std::memory_order_acquire))
        observer(text);
}

void YSetDebugLogObserver(YDebugLogObserver observer)
{
    g_debugLogObserver.store(observer, std::memory_order_release);
}

void YReportSystemException(const char* operation)
{
    YDebugLog(YString("SYSTEM EXCEPTION! ") + YString::FromBytes(operation));
}

void YThrowIndexOutOfRange()
{
    throw YException("Index out of range.");
}
