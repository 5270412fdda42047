#pragma once
// Test helper of the X11 drop tests: a control that takes dropped files and keeps them.
#include "core/YList.h"
#include "core/YString.h"
#include "ui/YControl.h"

#include <vector>

class YX11FileTaker : public YControl {
public:
    YX11FileTaker(YControl* parent, const YString& name) : YControl(parent, name)
    {
        SetFlag(YControlFlag::AcceptsDroppedFiles, true);
    }
    bool OnFilesDropped(const YList<YString>& files) override
    {
        for (int i = 0; i < files.GetCount(); ++i)
            received.push_back(files[i]);
        return true;
    }
    std::vector<YString> received;
};
