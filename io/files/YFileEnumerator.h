#pragma once
// Directory listings: YFileEnumerator walks one directory (or the drives), YListDirectory and
// YGetFileList collect names, with extension filters and recursion.
#include "core/YList.h"
#include "core/YString.h"
#include "io/files/YFileFilter.h"

#include <memory>
#include <string>
#include <vector>

class YPlatformDirectoryReader;

// One listed name: the bare name and whether it is a directory (a drive in drive mode). A link is
// never a directory here, whatever it points at, so listings and walks do not go through it; link
// tells a symbolic link from a file for the callers that choose to follow one.
struct YFileEntry {
    YString name;
    bool directory = false;
    bool link = false;
};

// Decides which directories a listing enters.
class YDirectoryFilter {
public:
    virtual bool IsListed(const YString& directory) = 0;
    virtual ~YDirectoryFilter() = default;
};

class YFileEnumerator {
public:
    // Lists path ("" lists the drives when directories are included). A path whose volume or
    // directory is not there throws "Could not access path \"{0}\" to get file list."; a
    // directory that cannot be read lists nothing. filters is read, not owned.
    YFileEnumerator(const YString& path, bool includeDirectories, bool includeFiles,
                    const YFileFilterList* filters);
    ~YFileEnumerator();
    YFileEnumerator(const YFileEnumerator&) = delete;
    YFileEnumerator& operator=(const YFileEnumerator&) = delete;

    // The next accepted entry ("." and ".." never are); false at the end.
    bool Next(YFileEntry& entry);

private:
    bool Accepts(const YFileEntry& entry) const;

    YString m_path;
    bool m_includeDirectories;
    bool m_includeFiles;
    const YFileFilterList* m_filters;
    std::unique_ptr<YPlatformDirectoryReader> m_reader;  // none once the listing is exhausted
    std::vector<std::string> m_drives;
    size_t m_driveCursor = 0;
};

// Appends the names under path, each joined to prefix. With recursive, each directory's contents
// follow it at once; directories are appended only with addDirectories.
void YListDirectory(bool addDirectories, bool addFiles, const YString& path, const YString& prefix,
                    bool recursive, YStringList& list, const YFileFilterList* filters,
                    YDirectoryFilter* directoryFilter);

// Appends the names under path (or the path itself when it is a file), absolute when base is
// empty, else relative to base. Without recursion the whole list is sorted afterwards (case and
// accents folded). A path that does not exist appends nothing.
void YGetFileList(bool addDirectories, bool addFiles, const YString& base, const YString& path,
                  bool recursive, YStringList& list, const YFileFilterList* filters,
                  YDirectoryFilter* directoryFilter);
