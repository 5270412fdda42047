#include "lists/dialogs/YDialogs.h"

#include "lists/dialogs/YHelpDialogsProvider.h"
#include "lists/dialogs/YMessageDialog.h"
#include "ui/YControlContent.h"
#include "ui/YQuestion.h"

namespace {

class YMessageBoxQuestionAsker : public YQuestionAsker {
public:
    bool AskQuestion(const YString& text, YControl* owner) override
    {
        // The user asked for what is being confirmed: "Yes" is the default.
        return YAskQuestion(YContentDataRef(text, 24), owner, true, YString());
    }
};

YMessageBoxQuestionAsker g_asker;

} // namespace

void YRegisterDialogs()
{
    YSetQuestionAsker(&g_asker);
    YRegisterHelpDialogs();
}
