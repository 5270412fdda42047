#include "lists/dialogs/YProgressWindow.h"

#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "tests/lists/YDialogsTestSupport.h"

#include <gtest/gtest.h>

TEST(YProgressWindowSmoke, Builds)
{
    YDialogsGui g;
    YProgressWindow window(YContentDataRef("Working", 24), nullptr, 0.0, 1.0, 0.0, true, 1, YString());
    window.ShowAndUpdate();
    window.SetPosition(0.5, 0);
}
