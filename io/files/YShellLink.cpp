#include "io/files/YShellLink.h"

#include "core/YList.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "platform/YPlatformFiles.h"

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

void YCreateFileLink(const YString& target, const YString& name, const YString& arguments,
                     const YString& description)
{
    if (target.FindNoCase("://") >= 0) {
        // The file is written as lines and has no escapes: a line break in the address would
        // add lines of its own.
        if (target.Find(u'\n') >= 0 || target.Find(u'\r') >= 0)
            throw YFileSystemError("Could not create file link at \"{0}\" to \"{1}\".", 0,
                                   {name + ".url", target});
        YStdFileStream file(name + ".url", Y_FILE_WRITE | Y_FILE_CREATE);
        file.WriteLine("[InternetShortcut]");
        file.WriteLine(YString("URL=").Append(target));
        file.Close();
        return;
    }
    YString resolved = YParseShellPath(target);
    YString file = name + ".desktop";
    std::string entry = DesktopEntry(resolved, name, arguments, description);
    if (int error = YPlatformWriteFile(YToSystemText(file), entry))
        throw YFileSystemError("Could not create file link at \"{0}\" to \"{1}\".", error,
                               {file, target});
}

void YDeleteFileLink(const YString& name)
{
    YString url = name + ".url";
    if (YFileExists(url))
        YDeleteFile(url);
    else
        YDeleteFile(name + ".desktop");
}
