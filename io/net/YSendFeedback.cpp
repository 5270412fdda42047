/*
 * Builds the form fields of one message, posts them over a fresh YHTTPStream and turns the
 * endpoint's answer into success or an exception. The field list and the stream live only for the
 * one call.
 */
#include "io/net/YSendFeedback.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/net/YHTTPStream.h"
#include "io/hash/YMD5Stream.h"

#ifndef Y_FEEDBACK_MULTIPLIER
#error "Y_FEEDBACK_MULTIPLIER is set by the build"
#endif

namespace {

void AddField(YHTTPFieldList& fields, const char* name, const YString& value)
{
    // The list owns the new field and frees it.
    fields.Add(new YHTTPField{name, value});
}

} // namespace

int32_t YGetFeedbackMultiplier()
{
    return int32_t(Y_FEEDBACK_MULTIPLIER);
}

void YSendFeedback(const YString& url, const YString& subject, const YString& origin,
                   const YString& text, const YString& email, const YString& attachmentName,
                   const YString& attachmentData, bool hex, int timeoutMs)
{
    YHTTPFieldList fields;
    AddField(fields, "email", email);
    AddField(fields, "text", text);
    AddField(fields, "subject", subject);
    // The three texts are joined without a separator, so their order is part of what the endpoint
    // compares.
    AddField(fields, "hash", YGetTextMD5Hex(origin + subject + email));
    if (!attachmentName.IsEmpty()) {
        AddField(fields, "attachementname", attachmentName);
        AddField(fields, hex ? "attachementhex" : "attachement", attachmentData);
    }

    YString host, path;
    uint16_t port = 80;
    bool secure = false;
    YSplitURL(url, host, path, port, secure);
    YHTTPStream stream;
    // Must come before Post, which already connects and waits under this time-out.
    stream.SetTimeout(timeoutMs);
    stream.Post(host, path, &fields, port, secure);
    stream.Execute(1);
    YString reply = stream.ReadAllText(false);
    // The body is judged before the status: a 200 with text still throws that text, while an empty
    // 404 goes on to the status check below.
    if (!reply.IsEmpty())
        throw YException(reply, Y_ERROR_GENERAL);
    // Integer division keeps the class of the status: 204 / 100 is 2 and passes, 404 / 100 is 4
    // and throws.
    if (stream.GetStatus() / 100 != 2) {
        throw YException(YFormatter(YTranslate("The form was refused (HTTP status {0} {1})."))
                             .Arg(stream.GetStatus())
                             .Arg(stream.GetReason())
                             .GetText(),
                         Y_ERROR_HTTP);
    }
}
