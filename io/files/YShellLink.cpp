#include "io/files/YShellLink.h"

#include "core/YList.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"

#include <cerrno>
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
    YString file;
    if (target.FindNoCase("://") >= 0) {
        // The file is written as lines and has no escapes: a line break in the address would
        // add lines of its own.
        if (target.Find(u'\n') >= 0 || target.Find(u'\r') >= 0)
            throw YFileSystemError("Could not create file link at \"{0}\" to \"{1}\".", 0,
                                   {name + ".url", target});
        file = relative + ".url";
        bytes = "[InternetShortcut]\nURL=" + YToSystemText(target) + "\n";
        YPlatformDirectory folder;
        std::string leaf;
        int error = ShellLinkOpenFolder(root, file, folder, leaf);
        if (error == 0)
            error = folder.ReplaceFile(leaf, bytes);
        if (error != 0) {
            YException failure = YFileSystemError(
                "File \"{0}\" could not be created. Make sure there is no write-protected file "
                "already existing.",
                error, {name + ".url"});
            failure.code = Y_ERROR_OPEN;
            throw failure;
        }
        return;
    }
    YString resolved = YParseShellPath(target);
    file = relative + ".desktop";
    bytes = DesktopEntry(resolved, name, arguments, description);
    YPlatformDirectory folder;
    std::string leaf;
    int error = ShellLinkOpenFolder(root, file, folder, leaf);
    // Written beside it and renamed over it: a link planted at the name is replaced, never
    // written through.
    if (error == 0)
        error = folder.ReplaceFile(leaf, bytes);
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

void YDeleteFileLinkBelow(const YString& root, const YString& relative)
{
    YPlatformDirectory folder;
    std::string leaf;
    int error = ShellLinkOpenFolder(root, relative + ".url", folder, leaf);
    YPlatformFileStatus status;
    const bool url = error == 0 && folder.Status(leaf, status) == 0;
    if (error == 0 && !url)
        leaf.replace(leaf.size() - 4, 4, ".desktop");
    if (error == 0)
        error = folder.DeleteFile(leaf);
    if (error != 0) {
        const YString shown = (root == "." ? relative : YPathJoin(root, relative)) +
                              (url ? ".url" : ".desktop");
        throw YFileSystemError("Could not delete file \"{0}\".", error, {shown});
    }
}

void YDeleteFileLink(const YString& name)
{
    YDeleteFileLinkBelow(ShellLinkRootOf(name), YGetFileNamePart(name));
}
