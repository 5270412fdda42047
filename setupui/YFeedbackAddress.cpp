/*
 * Keeps one process-wide replacement address behind a mutex; the build setting is consulted at
 * each read, so nothing has to be set first.
 */
#include "setupui/YFeedbackAddress.h"

#include <mutex>

#ifndef Y_FEEDBACK_URL
#error "Y_FEEDBACK_URL is set by the build"
#endif

namespace {

std::mutex g_lock;
YString g_address;

} // namespace

YString YGetFeedbackAddress()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_address.IsEmpty() ? YString::FromBytes(Y_FEEDBACK_URL) : g_address;
}

void YSetFeedbackAddress(const YString& address)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_address = address;
}
