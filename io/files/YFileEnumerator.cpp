/*
 * Lists directory contents one entry at a time and gathers them into string lists. Next draws
 * entries from the drives or from the platform reader, and Accepts sifts the reader's entries.
 * YListDirectory runs an enumerator for each level, and YGetFileList turns the caller's paths into
 * an absolute path and a prefix before calling it.
 */
#include "io/files/YFileEnumerator.h"

#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "platform/YPlatformFiles.h"

YFileEnumerator::YFileEnumerator(const YString& path, bool includeDirectories, bool includeFiles,
                                 const YFileFilterList* filters)
    : m_path(path),
      m_includeDirectories(includeDirectories),
      m_includeFiles(includeFiles),
      m_filters(filters)
{
    if (path.IsEmpty()) {
        if (includeDirectories)
            m_drives = YPlatformLogicalDrives();
        return;
    }
    if (!YVolumeDirectoryExists(path))
        throw YFileSystemError("Could not access path \"{0}\" to get file list.", 0, {path});
    auto reader = std::make_unique<YPlatformDirectoryReader>();
    // m_reader stays empty when opening fails, and Next then reports the end at once.
    if (reader->Open(YToSystemText(path)) == 0)
        m_reader = std::move(reader);
}

YFileEnumerator::~YFileEnumerator() = default;

bool YFileEnumerator::Next(YFileEntry& entry)
{
    // Drives are set only for an empty path, so one enumerator yields either drives or directory
    // entries. Drives do not go through Accepts.
    if (m_driveCursor < m_drives.size()) {
        // "/" stays "/", "T:/" becomes "T:".
        entry.name = YFromSystemText(m_drives[m_driveCursor++].substr(0, 2));
        entry.directory = true;
        entry.link = false;
        return true;
    }
    std::string name;
    YPlatformFileKind kind;
    while (m_reader && m_reader->Next(name, kind)) {
        if (name == "." || name == "..")
            continue;
        entry.name = YFromSystemText(name);
        entry.directory = kind == YPlatformFileKind::Directory;
        entry.link = kind == YPlatformFileKind::Link;
        if (Accepts(entry))
            return true;
    }
    m_reader.reset();
    return false;
}

bool YFileEnumerator::Accepts(const YFileEntry& entry) const
{
    // Name filters do not apply to directories. A link counts as a file here, so it needs
    // m_includeFiles and a matching extension.
    if (entry.directory)
        return m_includeDirectories;
    return m_includeFiles && YFileFiltersAccept(m_filters, entry.name);
}

void YListDirectory(bool addDirectories, bool addFiles, const YString& path, const YString& prefix,
                    bool recursive, YStringList& list, const YFileFilterList* filters,
                    YDirectoryFilter* directoryFilter)
{
    // Asked for the starting directory as well. A refused directory is not entered, though its
    // parent has already added its name when addDirectories is set.
    if (directoryFilter && !directoryFilter->IsListed(path))
        return;
    // Recursion needs the directories even when the caller does not want them listed;
    // addDirectories is checked again below.
    YFileEnumerator enumerator(path, addDirectories || recursive, addFiles, filters);
    YFileEntry entry;
    while (enumerator.Next(entry)) {
        YString item = YPathJoin(prefix, entry.name);
        if (!entry.directory) {
            list.Add(item);
            continue;
        }
        if (addDirectories)
            list.Add(item);
        if (recursive)
            YListDirectory(addDirectories, addFiles, YPathJoin(path, entry.name), item, recursive,
                           list, filters, directoryFilter);
    }
}

void YGetFileList(bool addDirectories, bool addFiles, const YString& base, const YString& path,
                  bool recursive, YStringList& list, const YFileFilterList* filters,
                  YDirectoryFilter* directoryFilter)
{
    YString absolute = YMakeAbsolutePath(path);
    YString prefix =
        base.IsEmpty() ? absolute : YGetRelativePath(absolute, YMakeAbsolutePath(base));
    if (YDirectoryExists(absolute)) {
        YListDirectory(addDirectories, addFiles, absolute, prefix, recursive, list, filters,
                       directoryFilter);
        // A recursive list stays unsorted, as sorting could part directories from their contents.
        if (!recursive)
            list.Sort(0, list.GetCount() - 1);
    } else if (YFileExists(absolute) && addFiles && YFileFiltersAccept(filters, absolute)) {
        list.Add(prefix);
    }
}
