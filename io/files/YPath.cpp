/*
 * Splits, joins and relates paths purely as text, so a result may name nothing that exists. The
 * splitting functions rest on LastSeparator, and title and extension look only at the name after
 * it, so a dot in a folder name does not count. YGetRelativePath builds its result by repeated
 * YPathJoin and depends on that function keeping steps it cannot cancel. Only YMakeAbsolutePath
 * reads outside state, the current directory.
 */
#include "io/files/YPath.h"

#include "core/YList.h"
#include "io/files/YFileSystem.h"

#include <algorithm>

namespace {

// The last '\' when there is one, else the last '/', else -1.
int LastSeparator(const YString& path)
{
    int backslash = path.FindLast(u'\\');
    return backslash >= 0 ? backslash : path.FindLast(u'/');
}

// The third character is tested so that a name such as "..x" is not taken for a step.
bool StartsWithStep(const YString& relative)
{
    int n = relative.GetLength();
    return n >= 2 && relative[0] == u'.' && relative[1] == u'.' && (n == 2 || relative[2] == u'/');
}

// The base (ending in '/') names the root of an absolute path: "/" or a drive's "T:/".
bool IsRoot(const YString& base)
{
    int n = base.GetLength();
    return (n == 1 && base[0] == u'/') || (n == 3 && base[1] == u':' && base[2] == u'/');
}

// The base (ending in '/') ends in a ".." component: "../" or ".../../".
bool EndsInStep(const YString& base)
{
    int n = base.GetLength();
    return n >= 3 && base[n - 2] == u'.' && base[n - 3] == u'.' && (n == 3 || base[n - 4] == u'/');
}

} // namespace

YString YGetDirectoryPart(const YString& path)
{
    // "/x" gives the empty text just as "x" does; a caller that must tell them apart looks at the
    // first character, as ShellLinkRootOf does.
    int separator = LastSeparator(path);
    return separator < 0 ? YString() : path.Substring(0, separator);
}

YString YGetFileNamePart(const YString& path)
{
    int separator = LastSeparator(path);
    return separator < 0 ? path : path.Substring(separator + 1, path.GetLength());
}

YString YGetFileTitle(const YString& path)
{
    YString name = YGetFileNamePart(path);
    int dot = name.FindLast(u'.');
    return dot < 0 ? name : name.Substring(0, dot);
}

YString YGetFileExtension(const YString& path)
{
    YString name = YGetFileNamePart(path);
    int dot = name.FindLast(u'.');
    return dot < 0 ? YString() : name.Substring(dot + 1, name.GetLength());
}

YString YRemoveFileExtension(const YString& path)
{
    int extension = YGetFileExtension(path).GetLength();
    if (extension == 0)
        return path;
    return path.Substring(0, path.GetLength() - extension - 1);
}

YString YChangeFileExtension(const YString& path, const YString& extension)
{
    // Raised to 0 so that a bare name without a dot (-1 for both searches) fails the test below
    // and keeps its text. In "a.b/c" the dot at 1 lies before the separator at 3, so the extension
    // is appended.
    int separator = std::max(LastSeparator(path), 0);
    int dot = path.FindLast(u'.');
    YString result = path;
    if (dot >= separator)
        result = path.Substring(0, dot + 1);
    else
        result.Append(".");
    return result.Append(extension);
}

YString YPathJoin(const YString& base, const YString& relative)
{
    if (base.IsEmpty())
        return relative;
    if (relative.IsEmpty())
        return base;
    YString head = base;
    if (head[head.GetLength() - 1] != u'/')
        head.Append("/");
    YString tail = relative;
    if (tail[0] == u'/')
        tail.Delete(0, 1);
    while (StartsWithStep(tail)) {
        if (IsRoot(head)) {
            // Nothing lies above the root: the step goes, the base stays absolute.
            tail.Delete(0, 3);
            continue;
        }
        // An emptied base or one ending in ".." has no named folder left to cancel, so the
        // remaining steps stay: "a" with "../../x" gives "../x".
        if (head.GetLength() <= 1 || EndsInStep(head))
            break;
        tail.Delete(0, 3);
        // The search starts before the closing '/': "a/b/" is cut to "a/", and "a/" becomes empty.
        int cut = head.FindLast(u'/', head.GetLength() - 2);
        head = cut < 0 ? YString() : head.Substring(0, cut + 1);
    }
    return head + tail;
}

YString YPathJoinToDirectory(const YString& path, const YString& relative)
{
    return YPathJoin(YGetDirectoryPart(path), relative);
}

YString YGetRelativePath(const YString& path, const YString& base)
{
    // Exact comparisons: Linux file names differ by case.
    if (path == base)
        return YString();
    YStringList pathParts, baseParts;
    path.Split(u'/', pathParts);
    base.Split(u'/', baseParts);
    int shorter = std::min(pathParts.GetCount(), baseParts.GetCount());
    int common = 0;
    while (common < shorter && pathParts[common] == baseParts[common])
        ++common;
    if (common == 0)
        return path;
    YString result;
    // One step up for each base component past the common ones: "a/b/c" relative to "a/d" gives
    // "../b/c".
    for (int i = common; i < baseParts.GetCount(); ++i)
        result = YPathJoin(result, "..");
    for (int i = common; i < pathParts.GetCount(); ++i)
        result = YPathJoin(result, pathParts[i]);
    return result;
}

YString YMakeAbsolutePath(const YString& path)
{
    if (path.IsEmpty())
        return path;
    YString result = path;
    bool absolute = path[0] == u'/' || path[0] == u'\\' ||
                    (path.GetLength() >= 2 && path[1] == u':');
    if (!absolute) {
        result = YGetCurrentDirectory();
        if (result.IsEmpty() || result[result.GetLength() - 1] != u'/')
            result.Append("/");
        result.Append(path);
    }
    result.ReplaceChar(u'\\', "/");
    // The length test keeps "/" whole. Steps such as ".." inside the path are not resolved.
    int n = result.GetLength();
    if (n > 1 && result[n - 1] == u'/')
        result.Delete(n - 1, 1);
    return result;
}
