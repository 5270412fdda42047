#include "io/files/YShellLink.h"

#include "core/YList.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <vector>

namespace {

// The escapes of every string value of a desktop entry.
std::string EscapeValue(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// One argument of an Exec line: quoted when it holds a reserved character, '%' doubled (field codes
// start with it). The value's own escapes are applied to the whole line afterwards.
std::string ExecArgument(const std::string& argument)
{
    static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    std::string text;
    if (quote)
        text += '"';
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            text += '\\';
        text += c;
        if (c == '%')
            text += '%';
    }
    if (quote)
        text += '"';
    return text;
}

// The argument text as words: blanks separate, double quotes group (and are dropped).
std::vector<std::string> SplitArguments(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

std::string DesktopEntry(const YString& target, const YString& name, const YString& arguments,
                         const YString& description)
{
    std::string program = YPlatformNativePath(YToSystemText(target));
    YPlatformFileStatus status;
    bool runnable = YPlatformGetStatus(program, true, status) == 0 &&
                    status.kind == YPlatformFileKind::File && (status.permissions & 0111) != 0;

    std::vector<std::string> command;
    if (runnable) {
        command.push_back(program);
        for (std::string& word : SplitArguments(YToSystemText(arguments)))
            command.push_back(std::move(word));
    } else {
        command = {"xdg-open", program};
    }
    std::string exec;
    for (const std::string& word : command)
        exec += (exec.empty() ? "" : " ") + ExecArgument(word);

    YString title = YGetFileNamePart(name);
    if (title.IsEmpty())
        title = YGetFileNamePart(target);
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + EscapeValue(YToSystemText(title)) + "\n";
    // A comment is a tooltip for people: without a description there is none (a path is none).
    if (!description.IsEmpty())
        entry += "Comment=" + EscapeValue(YToSystemText(description)) + "\n";
    entry += "Exec=" + EscapeValue(exec) + "\n";
    if (runnable) {
        std::string folder = YPlatformNativePath(YToSystemText(YGetDirectoryPart(target)));
        entry += "Path=" + EscapeValue(folder) + "\n";
    }
    return entry;
}

// A web address as a desktop entry of its own type: menus and desktops show it and open it in
// the browser.
std::string LinkEntry(const YString& target, const YString& name, const YString& description)
{
    std::string entry = "[Desktop Entry]\nType=Link\n";
    entry += "Name=" + EscapeValue(YToSystemText(YGetFileNamePart(name))) + "\n";
    if (!description.IsEmpty())
        entry += "Comment=" + EscapeValue(YToSystemText(description)) + "\n";
    entry += "URL=" + EscapeValue(YToSystemText(target)) + "\n";
    return entry;
}

} // namespace

YString YParseShellPath(const YString& path)
{
    YPlatformFileStatus status;
    if (path.IsEmpty() || YPlatformGetStatus(YToSystemText(path), true, status) != 0)
        throw YFileSystemError("Could not resolve path {0}.", 0, {path});
    return YMakeAbsolutePath(path);
}

namespace {

// The folder of relative below root, walked a level at a time without following a link.
int ShellLinkOpenFolder(const YString& root, const YString& relative, YPlatformDirectory& folder,
                        std::string& name)
{
    const std::string text = YToSystemText(relative);
    const size_t slash = text.find_last_of("/\\");
    name = slash == std::string::npos ? text : text.substr(slash + 1);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start == 2 && text.compare(start, 2, "..") == 0)
            return EINVAL;
        start = end + 1;
    }
    YPlatformDirectory top;
    int error = top.Open(root.IsEmpty() ? std::string(".") : YToSystemText(root));
    if (error == 0)
        error = top.OpenPath(slash == std::string::npos ? std::string() : text.substr(0, slash),
                             false, folder);
    return error;
}

// The root a full shortcut name is written in: its folder ("/" or "." when it has none).
YString ShellLinkRootOf(const YString& name)
{
    const YString folder = YGetDirectoryPart(name);
    if (!folder.IsEmpty())
        return folder;
    return !name.IsEmpty() && (name[0] == u'/' || name[0] == u'\\') ? YString("/") : YString(".");
}

} // namespace

void YCreateFileLinkBelow(const YString& root, const YString& relative, const YString& target,
                          const YString& arguments, const YString& description)
{
    const YString name = root == "." ? relative : YPathJoin(root, relative);
    std::string bytes;
    if (target.FindNoCase("://") >= 0) {
        // An address with a line break in it is a broken shortcut, not one to write escaped.
        if (target.Find(u'\n') >= 0 || target.Find(u'\r') >= 0)
            throw YFileSystemError("Could not create file link at \"{0}\" to \"{1}\".", 0,
                                   {name + ".desktop", target});
        bytes = LinkEntry(target, name, description);
    } else {
        bytes = DesktopEntry(YParseShellPath(target), name, arguments, description);
    }
    YPlatformDirectory folder;
    std::string leaf;
    int error = ShellLinkOpenFolder(root, YFileLinkFileName(relative), folder, leaf);
    // Written beside it and renamed over it: a link planted at the name is replaced, never
    // written through. Readable by every user of the menu, whatever the umask.
    if (error == 0)
        error = folder.ReplaceFile(leaf, bytes, 0644, true);
    if (error != 0)
        throw YFileSystemError("Could not create file link at \"{0}\" to \"{1}\".", error,
                               {name + ".desktop", target});
}

void YCreateFileLink(const YString& target, const YString& name, const YString& arguments,
                     const YString& description)
{
    YCreateFileLinkBelow(ShellLinkRootOf(name), YGetFileNamePart(name), target, arguments,
                         description);
}

YString YFileLinkFileName(const YString& name) { return name + ".desktop"; }

namespace {

// Whether leaf in folder is the ".url" an earlier installation wrote for webAddress, byte for
// byte: a user's own file of that name is not the program's to delete.
bool IsEarlierWebShortcut(const YPlatformDirectory& folder, const std::string& leaf,
                          const YString& webAddress)
{
    if (webAddress.IsEmpty())
        return false;
    const std::string written = "[InternetShortcut]\nURL=" + YToSystemText(webAddress) + "\n";
    YPlatformHeldFile file;
    std::string bytes;
    return folder.OpenFile(leaf, O_RDONLY, file.fd) == 0
           && YPlatformReadOpenFile(file.fd, int64_t(written.size()) + 1, bytes) == 0
           && bytes == written;
}

} // namespace

void YDeleteFileLinkBelow(const YString& root, const YString& relative, const YString& webAddress)
{
    YPlatformDirectory folder;
    std::string leaf;
    int error = ShellLinkOpenFolder(root, YFileLinkFileName(relative), folder, leaf);
    std::string extension = ".desktop";
    if (error == 0) {
        // Earlier installations wrote web shortcuts as ".url" files: one found is removed too,
        // and then the entry need not be there.
        const std::string old = leaf.substr(0, leaf.size() - extension.size()) + ".url";
        const bool hadOld = IsEarlierWebShortcut(folder, old, webAddress);
        YPlatformFileStatus status;
        if (hadOld && (error = folder.DeleteFile(old)) != 0)
            extension = ".url";
        else if (!hadOld || folder.Status(leaf, status) == 0)
            error = folder.DeleteFile(leaf);
    }
    if (error != 0)
        throw YFileSystemError("Could not delete file \"{0}\".", error,
                               {(root == "." ? relative : YPathJoin(root, relative)) +
                                YString::FromBytes(extension.c_str())});
}

void YDeleteFileLink(const YString& name, const YString& webAddress)
{
    YDeleteFileLinkBelow(ShellLinkRootOf(name), YGetFileNamePart(name), webAddress);
}
