#pragma once
// YSendFeedback: posts one message to the feedback form of a web endpoint, with a "hash" field
// that tells the endpoint the message comes from this program.
//
// The hash is a proof of origin, not authentication: it is the MD5 of values that anyone holding
// the program can read out of it, so the endpoint must treat every message as untrusted input.
#include "core/YString.h"

#include <cstdint>

// Sends the form fields "email", "text", "subject" and "hash" to the URL by POST, and when the
// attachment name is not empty also "attachementname" and the data as "attachementhex" (hex set)
// or "attachement". The hash is the MD5 (upper-case hexadecimal) of origin + subject + e-mail in
// 8-bit form. Throws a reply body that is not empty as the message (code 0: the endpoint's own
// words); an empty body with a status other than 2xx throws code 513 naming the status; network
// failures pass through (codes 512, 513). Every connect, send and receive waits at most
// timeoutMs milliseconds.
void YSendFeedback(const YString& url, const YString& subject, const YString& origin,
                   const YString& text, const YString& email, const YString& attachmentName,
                   const YString& attachmentData, bool hex, int timeoutMs = 30000);

// The fixed multiplier from which the caller derives the origin value; the endpoint checks for
// it. A build setting (Y_FEEDBACK_MULTIPLIER); never written to any log.
int32_t YGetFeedbackMultiplier();
