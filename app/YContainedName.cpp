/*
 * Judges a name by its text alone, without asking the file system; the first check that fails
 * refuses it.
 */
#include "app/YContainedName.h"

#include "core/YList.h"
#include "core/YSystemText.h"
#include "io/files/YPath.h"

namespace {

bool IsLetter(YChar unit) { return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'); }

} // namespace

bool YIsContainedName(const YString& name, bool file)
{
    // The checks below must see the text the file system will get.
    if (!YIsExactSystemText(name))
        return false;
    YString path = name;
    // Lets the split below find the ".." in "a\..\b" too.
    path.ReplaceChar(u'\\', "/");
    if (!path.IsEmpty() && path[0] == u'/')
        return false;
    // Needs no slash after the colon: "c:x" is refused as well.
    if (path.GetLength() >= 2 && path[1] == u':' && IsLetter(path[0]))
        return false;
    YStringList parts;
    path.Split(u'/', parts);
    for (int i = 0; i < parts.GetCount(); ++i) {
        // Compares whole parts: "a..b" passes, "a/../b" is refused although it would end inside.
        if (parts[i] == YString(".."))
            return false;
    }
    // Without file, "." passes and means the folder itself.
    if (file) {
        const YString last = YGetFileNamePart(path);
        if (last.IsEmpty() || last == YString("."))
            return false;
    }
    return true;
}
