/*
 * Checks a registry key wrapper and the uninstall entry written through it, against a store kept
 * as files below a sandbox. Write turns an install definition into an entry, and Entry reads it
 * back through a key object of its own, so the text compared has passed through the store.
 * Failures are compared as one string, the message and a number, and an empty string means that
 * nothing was thrown. The later tests work on keys directly: how each value type reads as text,
 * and what a holder still has after a failed call. Denied writes are a state of the platform layer
 * shared by all the tests, so the fixture lifts them at the end.
 */
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Entry builds its lines in this order, so the expected texts must list the values the same way.
const char* const kValueNames[] = {"DisplayName", "UninstallString", "InstallLocation",
                                   "DisplayIcon", "Publisher",       "URLInfoAbout",
                                   "NoModify",    "NoRepair"};

class YRegistryKeyTest : public ::testing::Test {
protected:
    // The switch belongs to no key object: an exception between denying and allowing writes would
    // otherwise leave it on for the next test.
    ~YRegistryKeyTest() override { YPlatformRegistryDenyWrites(false); }

    // The entry's values as "name=value" lines, or the failure.
    static std::string Entry(const std::string& name)
    {
        std::string lines;
        // One absent value makes GetString throw; the lines gathered so far are then dropped and
        // only the failure is returned.
        std::string failure = Failure([&] {
            YRegistryKey key;
            key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
            // The parent is the handle this same object holds, so Open has to use it before
            // letting go of it.
            key.Open(key.GetHandle(), YFromSystemText(name));
            for (const char* value : kValueNames)
                lines += std::string(value) + "=" + Utf8(key.GetString(value)) + "\n";
        });
        return failure.empty() ? lines : failure;
    }

    static std::string Write(const std::string& xml, const char* installedCopy)
    {
        // Parsed outside Failure, so an error in a test's own XML is not taken for a result of the
        // write.
        auto root = ParseXML(xml);
        return Failure([&] {
            YRegistryKey key;
            YWriteUninstallEntry(key, YSetupDefinition(*root), installedCopy);
        });
    }

    YTestSandbox m_box;
};

} // namespace

TEST_F(YRegistryKeyTest, TheUninstallEntryHoldsItsEightValuesAndASecondInstallOverwritesThem)
{
    ASSERT_EQ(Write(R"(<install name="Product 1" installationname="Product"/>)",
                    "/opt/Product/setup.exe"),
              "");
    const std::string web = kYMakerWebAddress;
    // The path given comes back with backslashes, and InstallLocation is that path without its
    // last part.
    EXPECT_EQ(Entry("Product"), "DisplayName=Product 1\n"
                                "UninstallString=\\opt\\Product\\setup.exe\n"
                                "InstallLocation=\\opt\\Product\n"
                                "DisplayIcon=\\opt\\Product\\setup.exe\n"
                                "Publisher=Korvanta\n"
                                "URLInfoAbout=" + web + "\n"
                                "NoModify=1\n"
                                "NoRepair=1\n");

    // The same installation name in other letters is the same key.
    ASSERT_EQ(Write(R"(<install name="Product 2" installationname="PRODUCT"/>)", "/srv/P2/setup.exe"),
              "");
    // Read by a third spelling, so lookup as well as writing has to ignore case.
    EXPECT_EQ(Entry("product"), "DisplayName=Product 2\n"
                                "UninstallString=\\srv\\P2\\setup.exe\n"
                                "InstallLocation=\\srv\\P2\n"
                                "DisplayIcon=\\srv\\P2\\setup.exe\n"
                                "Publisher=Korvanta\n"
                                "URLInfoAbout=" + web + "\n"
                                "NoModify=1\n"
                                "NoRepair=1\n");
    // The search minds case: "Product 2" does not match, only the second spelling of the
    // installation name would.
    EXPECT_EQ(m_box.ReadFile("root/var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                             "windows/currentversion/uninstall/Product/.values")
                  .find("PRODUCT"),
              std::string::npos)
        << "one key, named as first written";
}

TEST_F(YRegistryKeyTest, TheEntryIsNamedByTheInstallationNameAndNeverByAnEmptyOne)
{
    struct Case {
        const char* xml;
        const char* result;
        // Null when the write must fail.
        const char* entry;  // where the values went
    };
    // A missing or empty installationname falls back to name. A backslash separates key levels, so
    // a name holding one would reach another key; the fifth case shows that the name fallen back
    // to is checked as well.
    const Case cases[] = {
        {R"(<install name="Name"/>)", "", "Name"},
        {R"(<install name="Name" installationname=""/>)", "", "Name"},
        {R"(<install name="" installationname=""/>)", "Cannot create registry key ./0", nullptr},
        {R"(<install name="Name" installationname="a\b"/>)", "Cannot create registry key a\\b./0",
         nullptr},
        {R"(<install name="..\uninstall"/>)", "Cannot create registry key ..\\uninstall./0", nullptr},
        {R"(<install installationname="Name"/>)", "Could not find required attribute (name)./0",
         nullptr},
    };
    for (const Case& c : cases) {
        // A sandbox for each case, so an entry written by an earlier one cannot upset the check
        // that nothing was written.
        YTestSandbox box;
        EXPECT_EQ(Write(c.xml, "/opt/p/setup.exe"), c.result) << c.xml;
        // "DisplayName=" is 12 characters long; a failure text would not begin with it.
        if (c.entry)
            EXPECT_EQ(Entry(c.entry).substr(0, 12), "DisplayName=") << c.xml;
        else
            EXPECT_FALSE(box.Exists("root/var")) << c.xml << ": nothing written";
    }
}

// A name the store would get altered (a lone surrogate, or U+0000) could name the list itself or
// another product's entry.
TEST_F(YRegistryKeyTest, AnInstallationNameTheStoreWouldAlterIsRefused)
{
    // The literal is split after \xD800 because the A would be read as one more hex digit. The
    // zero is added as a string of length one, since a plain literal would end at it.
    const std::u16string names[] = {u"\xDC00", u"Other\xDC00", u"\xD800" u"A", u"Other" + std::u16string(1, 0)};
    for (const std::u16string& name : names) {
        YTestSandbox box;
        auto root = ParseXML(R"(<install name="Name"/>)");
        // Set on the parsed tree because XML text cannot carry these characters; the explicit
        // length keeps the trailing zero.
        root->SetAttribute("installationname",
                           YString::FromUnits(name.data(), int(name.size())));
        EXPECT_EQ(Failure([&] {
                      YRegistryKey key;
                      YWriteUninstallEntry(key, YSetupDefinition(*root), "/opt/p/setup.exe");
                  }),
                  "Invalid file contents./256");
        EXPECT_FALSE(box.Exists("root/var")) << "nothing written";
    }
}

TEST_F(YRegistryKeyTest, ValuesReadAsTextByTheirType)
{
    YRegistryKey key;
    key.Create(Y_HKEY_LOCAL_MACHINE, "Test");
    struct Case {
        const char* name;
        uint32_t type;
        std::string text;
        uint64_t number;
        const char* expected;
    };
    // Numbers read as signed: 0xFFFFFFFF gives -1, while 1 << 40 shows that a QWORD is not cut to
    // 32 bits. Strings end at their first zero, so a multi-string gives its first item, and binary
    // data reads as empty.
    const Case cases[] = {
        {"sz", Y_REG_SZ, "Ünï", 0, "Ünï"},
        {"sz with a zero", Y_REG_SZ, "before\0after"s, 0, "before"},
        {"expand", Y_REG_EXPAND_SZ, "%ProgramFiles%\\P\\setup.exe", 0, "%ProgramFiles%\\P\\setup.exe"},
        {"multi", Y_REG_MULTI_SZ, "first\0second\0"s, 0, "first"},
        {"dword all bits", Y_REG_DWORD, "", 0xFFFFFFFFu, "-1"},
        {"dword", Y_REG_DWORD, "", 2147483647u, "2147483647"},
        {"qword all bits", Y_REG_QWORD, "", UINT64_MAX, "-1"},
        {"qword", Y_REG_QWORD, "", 1ull << 40, "1099511627776"},
        {"binary", Y_REG_BINARY, "bytes", 0, ""},
    };
    for (const Case& c : cases) {
        YPlatformRegistryValue value;
        value.type = c.type;
        value.text = c.text;
        value.number = c.number;
        // Stored below the wrapper, so that the case picks the type.
        ASSERT_EQ(YPlatformRegistrySetValue(key.GetHandle(), c.name, value), 0);
        EXPECT_EQ(Utf8(key.GetString(YFromSystemText(c.name))), c.expected) << c.name;
    }
    key.SetDWord("set dword", -1);
    key.SetString("set sz", "text");
    EXPECT_EQ(Utf8(key.GetString("SET DWORD")), "-1");
    EXPECT_EQ(Utf8(key.GetString("Set Sz")), "text");
}

TEST_F(YRegistryKeyTest, FailuresNameTheKeyOrValueAndKeepTheHeldKey)
{
    YRegistryKey key;
    key.Create(Y_HKEY_LOCAL_MACHINE, "Held");
    key.SetString("v", "held");
    // Every failing call below must leave this handle in place, also Open and Create, which would
    // have replaced it on success.
    const YPlatformRegistryHandle held = key.GetHandle();

    EXPECT_EQ(Failure([&] { key.Open(Y_HKEY_LOCAL_MACHINE, "Missing\\Key"); }),
              "Cannot open registry key Missing\\Key./0");
    EXPECT_EQ(Failure([&] { key.GetString("none"); }), "Cannot get registry value none./0");
    EXPECT_EQ(Failure([&] { YRegistryKey::DeleteKey(Y_HKEY_LOCAL_MACHINE, "Missing"); }),
              "Cannot delete registry key Missing./0");
    YPlatformRegistryDenyWrites(true);
    EXPECT_EQ(Failure([&] { key.Create(Y_HKEY_LOCAL_MACHINE, "New"); }),
              "Cannot create registry key New./0");
    EXPECT_EQ(Failure([&] { key.SetString("DisplayName", "x"); }),
              "Cannot set registry value DisplayName./0");
    EXPECT_EQ(Failure([&] { key.SetDWord("NoModify", 1); }), "Cannot set registry value NoModify./0");
    // This key exists, unlike "Missing" above, so the failure comes from the denied writes.
    EXPECT_EQ(Failure([&] { YRegistryKey::DeleteKey(Y_HKEY_LOCAL_MACHINE, "Held"); }),
              "Cannot delete registry key Held./0");
    YPlatformRegistryDenyWrites(false);
    EXPECT_EQ(key.GetHandle(), held);
    // Reading the value shows that the handle still works and that the denied deletion removed
    // nothing.
    EXPECT_EQ(Utf8(key.GetString("v")), "held");

    // Deleting through another holder leaves this one's handle; it finds nothing any more.
    YRegistryKey::DeleteKey(Y_HKEY_LOCAL_MACHINE, "HELD");
    EXPECT_EQ(key.GetHandle(), held);
    EXPECT_EQ(Failure([&] { key.GetString("v"); }), "Cannot get registry value v./0");
    key.Close();
    EXPECT_EQ(key.GetHandle(), nullptr);
    // Closing a key that is already closed must not throw.
    key.Close();
}
