#pragma once
// YFolderMaker: how the installation makes its folders (YInstallFolders, which records what it
// made). The file processor and the shortcuts make every folder through one when they are given
// one.
#include "core/YString.h"

#include <string>

class YPlatformDirectory;

class YFolderMaker {
public:
    virtual ~YFolderMaker() = default;
    // Every missing level of path; failures throw.
    virtual void MakePath(const YString& path) = 0;
    // Every missing level of relative below root, a link on the way refused; failures throw.
    virtual void MakePathBelow(const YString& root, const YString& relative) = 0;
    // The folder name inside parent, whose full path is path: 0 or an errno value.
    virtual int MakeFolder(const YPlatformDirectory& parent, const std::string& name,
                           const YString& path) = 0;
};
