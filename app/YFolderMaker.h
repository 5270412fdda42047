#pragma once
// YFolderMaker: how the installation makes its folders (YInstallFolders, which records what it
// made). The file processor and the shortcuts make every folder through one when they are given
// one.
#include "core/YString.h"

class YPlatformDirectory;

class YFolderMaker {
public:
    virtual ~YFolderMaker() = default;
    // Every missing level of path; failures throw.
    virtual void MakePath(const YString& path) = 0;
    // Every missing level of relative ('/' between names) below root, a link on the way refused;
    // failures throw.
    virtual void MakePathBelow(const YString& root, const YString& relative) = 0;
    // Opens relative below the open folder root (whose path is rootPath) a level at a time from
    // its descriptor, making the missing levels; a link on the way is ELOOP. 0 or an errno value;
    // a level another user could change throws.
    virtual int OpenBelow(const YPlatformDirectory& root, const YString& rootPath,
                          const YString& relative, YPlatformDirectory& folder) = 0;
};
