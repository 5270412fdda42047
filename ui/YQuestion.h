#pragma once
// Yes/no questions the framework asks the user (closing a window that wants confirming). The
// message boxes implement the interface and register it at start-up; tests register a fake.
#include "core/YString.h"

class YControl;

class YQuestionAsker {
public:
    virtual ~YQuestionAsker() = default;
    // A modal question with "Yes" and "No" over owner; true for Yes.
    virtual bool AskQuestion(const YString& text, YControl* owner) = 0;
};

// Replaces the registered asker (null for none) and returns the previous one; not owned.
YQuestionAsker* YSetQuestionAsker(YQuestionAsker* asker);
// Asks through the registered asker; without one there is nobody to ask and the answer is Yes,
// so that a window never becomes impossible to close.
bool YAskQuestion(const YString& text, YControl* owner);
