/*
 * Fixes the results of the path functions as tables of input and expected text: splitting a path,
 * changing its extension, joining, making relative and making absolute. Paths in both slash and
 * backslash form are covered, with and without a drive. The test for absolute paths also depends
 * on the process's current directory, which it sets first and uses to build its expected results.
 */
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

namespace {

// Decodes the narrow literal so that names such as "Café" reach the functions as the right
// characters. Tables holding only ASCII pass their literals directly.
YString Text(const char* utf8) { return YFromSystemText(utf8); }

} // namespace

TEST(YPath, SplitsNamesOffWithBackslashOutrankingSlash)
{
    // A backslash decides the split even when a slash follows it, so "a\b/c" gives "a" and "b/c".
    // Only a dot in the name starts an extension, and the last one counts: "b.tar.gz" has title
    // "b.tar". The root slash is not kept in the directory part, so "/x" gives "". A final dot, as
    // in "x.", gives an empty extension and is not removed.
    struct Case {
        const char* path;
        const char16_t* directory;
        const char16_t* name;
        const char16_t* title;
        const char16_t* extension;
        const char16_t* withoutExtension;
    };
    const Case cases[] = {
        {"", u"", u"", u"", u"", u""},
        {"name", u"", u"name", u"name", u"", u"name"},
        {"a\\b/c", u"a", u"b/c", u"b/c", u"", u"a\\b/c"},
        {"/x", u"", u"x", u"x", u"", u"/x"},
        {"dir/", u"dir", u"", u"", u"", u"dir/"},
        {".profile", u"", u".profile", u"", u"profile", u""},
        {"a.b/c", u"a.b", u"c", u"c", u"", u"a.b/c"},
        {"a/b.tar.gz", u"a", u"b.tar.gz", u"b.tar", u"gz", u"a/b.tar"},
        {"x.", u"", u"x.", u"x", u"", u"x."},
        {"C:\\Data\\file.txt", u"C:\\Data", u"file.txt", u"file", u"txt", u"C:\\Data\\file"},
        {"/opt/Café/été.doc", u"/opt/Café", u"été.doc", u"été", u"doc", u"/opt/Café/été"},
    };
    for (const Case& c : cases) {
        YString path = Text(c.path);
        EXPECT_EQ(U16(YGetDirectoryPart(path)), c.directory) << c.path;
        EXPECT_EQ(U16(YGetFileNamePart(path)), c.name) << c.path;
        EXPECT_EQ(U16(YGetFileTitle(path)), c.title) << c.path;
        EXPECT_EQ(U16(YGetFileExtension(path)), c.extension) << c.path;
        EXPECT_EQ(U16(YRemoveFileExtension(path)), c.withoutExtension) << c.path;
    }
}

TEST(YPath, ChangesExtensionsOnlyInTheFileName)
{
    // The extension is given without its dot. It replaces what follows the last dot of the name,
    // or is appended with a dot if there is none; an empty one leaves the dot, as in "a/b.".
    struct Case { const char* path; const char* extension; const char16_t* result; };
    const Case cases[] = {
        {"a/b.txt", "dat", u"a/b.dat"},    {"a/b", "dat", u"a/b.dat"},
        {"a.d/b", "dat", u"a.d/b.dat"},    {".cfg", "dat", u".dat"},
        {"a/b.txt", "", u"a/b."},          {"a.d\\b", "dat", u"a.d\\b.dat"},
        {"", "dat", u".dat"},              {"x.tar.gz", "bz2", u"x.tar.bz2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(YChangeFileExtension(c.path, c.extension)), c.result)
            << c.path << " + " << c.extension;
}

TEST(YPath, JoinsAndResolvesLeadingSteps)
{
    // Each leading "../" removes one name from the base: "C:/a/b" with "../../c" loses b, then a.
    // A step with no name left to remove is kept, so "a" with "../../x" gives "../x", and a base
    // of ".." gains a second one. A leading "./" stays as written, and "..x" is an ordinary name.
    // At the joint one separator is dropped from a doubled pair, not more.
    struct Case { const char* base; const char* relative; const char16_t* result; };
    const Case cases[] = {
        {"", "x/y", u"x/y"},
        {"a/b", "", u"a/b"},
        {"C:/a/b", "../c", u"C:/a/c"},
        {"C:/a/b", "../../c", u"C:/c"},
        {"../x", "../y", u"../y"},
        {"..", "../y", u"../../y"},
        {"a/b", "../", u"a/"},
        {"a/", "/b", u"a/b"},
        {"a//", "b", u"a//b"},
        {"a/", "//b", u"a//b"},
        {"a", "..", u""},
        {"a", "../", u""},
        {"a", "../../x", u"../x"},
        {"a/b", "./c", u"a/b/./c"},
        {"a/b", "..x", u"a/b/..x"},
        {"C:\\a\\b", "../c", u"c"},  // Windows form: normalise first
        {"/home/u", "../v/w", u"/home/v/w"},
        // Steps above the root of an absolute base stop there.
        {"C:/a", "../../c", u"C:/c"},
        {"/", "../x", u"/x"},
        {"/a", "../../../x", u"/x"},
        {"/a/b", "../..", u"/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(YPathJoin(c.base, c.relative)), c.result)
            << "'" << c.base << "' + '" << c.relative << "'";
    // The base names a file here, so page.html goes first and "../" then removes dir.
    EXPECT_EQ(U16(YPathJoinToDirectory("http/site/dir/page.html", "../img/a.png")),
              u"http/site/img/a.png");
}

TEST(YPath, WritesPathsRelativeToABaseComparingNamesExactly)
{
    // Leading names in common are dropped and each name left in the base becomes "..": from
    // C:/a/d/e to C:/a/b, d and e give "../../b". With no name in common, as for /srv/x and
    // /opt/app, the path comes back unchanged.
    struct Case { const char* path; const char* base; const char16_t* result; };
    const Case cases[] = {
        {"C:/a/b/c.txt", "C:/a", u"b/c.txt"},
        {"C:/a/b", "C:/a/d/e", u"../../b"},
        {"C:/a", "C:/a/b", u".."},
        {"D:/x", "C:/a", u"D:/x"},
        {"/opt/app", "/opt/app", u""},
        {"/opt/app/bin/run", "/opt/app", u"bin/run"},
        {"/srv/x", "/opt/app", u"/srv/x"},
        // Linux names differ by case and accents: no folding.
        {"C:/A", "c:/a", u"C:/A"},
        {"/data/App/x", "/data/app", u"../App/x"},
        {"/data/café/x", "/data/cafe", u"../café/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(YGetRelativePath(Text(c.path), Text(c.base))), c.result)
            << "'" << c.path << "' from '" << c.base << "'";
}

TEST(YPath, MakesPathsAbsoluteTreatingALeadingSlashAsAbsolute)
{
    YTestSandbox sandbox;
    sandbox.MakeDirectory("work");
    YSetCurrentDirectory(YFromSystemText(sandbox.Path("work")));
    YString cwd = YGetCurrentDirectory();
    // Compared in canonical form, since the system may report the directory with symbolic links
    // resolved. A mismatch ends the test here because later rows are built from cwd.
    ASSERT_EQ(YToSystemText(cwd), std::filesystem::canonical(sandbox.Path("work")).string());

    // Backslashes become slashes and one trailing separator goes, so "/a//" keeps one, while the
    // root alone stays "/". An empty path stays empty and does not become the current directory.
    struct Case { const char* path; std::u16string result; };
    const Case cases[] = {
        {"", u""},
        {"C:\\Data\\", u"C:/Data"},
        {"C:/", u"C:"},
        {"/", u"/"},
        {"\\", u"/"},
        {"/usr/lib/", u"/usr/lib"},
        {"\\opt\\app", u"/opt/app"},
        {"/a//", u"/a/"},
        {"sub\\file.txt", U16(cwd) + u"/sub/file.txt"},
        {"x", U16(cwd) + u"/x"},
        {"./y/", U16(cwd) + u"/./y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(YMakeAbsolutePath(c.path)), c.result) << "'" << c.path << "'";

    // The current directory belongs to the whole process, so this also leaves the work folder
    // before the sandbox goes out of scope.
    YSetCurrentDirectory("/");
    EXPECT_EQ(U16(YGetCurrentDirectory()), u"/");
    EXPECT_EQ(U16(YMakeAbsolutePath("x")), u"/x") << "no doubled separator at the root";
}
