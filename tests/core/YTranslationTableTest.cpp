/*
 * Checks how a text and its context are looked up, alone in a YTranslationTable and through
 * YTranslate, which asks the installed table. A lookup that finds nothing gives back the text it
 * was asked for. The InstalledTable fixture puts a small table in place before each of its tests
 * and removes it afterwards, and the test without a table relies on none being left installed.
 */
#include "core/YTranslationTable.h"
#include "tests/support/YDeletionCounter.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Installs a table for one test and removes it afterwards.
class InstalledTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto table = std::make_unique<YTranslationTable>();
        table->Add("Cancel", "", "Abbrechen");
        table->Add("Cancel", "menu", "Verwerfen");
        // The literal is split because the f after D6 is a hexadecimal digit and would be read as
        // part of the escape.
        table->Add("Open", "", "\xD6" "ffnen");  // U+00D6 as its 8-bit byte
        // Installing takes ownership, so this pointer is good until TearDown removes and thereby
        // deletes the table.
        m_table = table.get();
        YInstallTranslationTable(std::move(table));
    }
    void TearDown() override { YRemoveTranslationTable(); }

    YTranslationTable* m_table = nullptr;
};

} // namespace

TEST(YTranslate, WithoutATableEveryTextStandsAsWritten)
{
    ASSERT_EQ(YGetTranslationTable(), nullptr);
    YString cancel = YString::FromBytes("Cancel");
    YString result = YTranslate(cancel);
    EXPECT_EQ(U16(result), u"Cancel");
    EXPECT_EQ(result.GetUnits(), cancel.GetUnits()) << "shares the argument's characters";
    EXPECT_EQ(U16(YTranslate("Cancel", "dialog")), u"Cancel");
}

TEST_F(InstalledTable, LookupIgnoresCaseAndTellsContextsApart)
{
    // An unknown context does not fall back to the empty one: Cancel with "dialog" comes back as
    // written although an entry without context exists. A trailing space also makes a different
    // text.
    struct Case { const char16_t* text; const char* context; const char16_t* expected; };
    for (const Case& c : {
             Case{u"Cancel", "", u"Abbrechen"},
             Case{u"CANCEL", "", u"Abbrechen"},
             Case{u"cancel", "MENU", u"Verwerfen"},
             Case{u"Cancel", "dialog", u"Cancel"},
             Case{u"open", "", u"\u00D6ffnen"},
             Case{u"Cancel ", "", u"Cancel "},
             Case{u"Close", "", u"Close"},
             Case{u"", "", u""},
         })
        EXPECT_EQ(U16(YTranslate(YString(c.text), c.context)), c.expected)
            << "context " << c.context;
    // Failed lookups add no entries.
    EXPECT_EQ(m_table->GetCount(), 3);
}

TEST_F(InstalledTable, AddingAnEqualKeyReplacesItsTranslation)
{
    m_table->Add("CANCEL", "", "Abbruch");
    EXPECT_EQ(m_table->GetCount(), 3);
    EXPECT_EQ(U16(YTranslate("Cancel")), u"Abbruch");
}

TEST(YTranslationTable, ACrowdedBucketIsSearchedByTextThenContext)
{
    // Long texts that agree where the hash looks share one bucket.
    YTranslationTable table;
    const char* contexts[] = {"", "b", "a"};
    // Numbers are added downwards and contexts out of order, so finding an entry cannot rest on
    // the order of adding.
    for (int i = 29; i >= 0; --i)
        for (const char* context : contexts) {
            YString text = YString::FromBytes("Could not open the file number ") + YString::FromInt(i);
            table.Add(text, context, text + YString::FromBytes(" @") + YString::FromBytes(context));
        }
    EXPECT_EQ(table.GetCount(), 90);
    int bucket = YTranslationTable::BucketOf(YString("Could not open the file number 0"), "");
    EXPECT_EQ(table.GetBucket(bucket).GetCount(), 30) << "the empty context's entries together";
    for (int i = 0; i < 30; ++i)
        for (const char* context : contexts) {
            YString text = YString::FromBytes("could not open the file number ") + YString::FromInt(i);
            EXPECT_EQ(U16(table.Lookup(text, context)),
                      U16(YString::FromBytes("Could not open the file number ") +
                          YString::FromInt(i) + YString::FromBytes(" @") +
                          YString::FromBytes(context)));
        }
    // Number 30 was never added, so a search among its near neighbours has to end with the text
    // itself.
    EXPECT_EQ(U16(table.Lookup("Could not open the file number 30", "")),
              u"Could not open the file number 30");
}

TEST(YTranslationTable, ClearDeletesEntriesAndAnOwnedAttachedObjectOnce)
{
    DeletionCounter::deleted = 0;
    YTranslationTable table;
    table.Add("Yes", "", "Ja");
    table.GetAttachedObject().Set(YObjectSlot::kOwned, new DeletionCounter);
    // The slot is emptied as well as its object deleted, which is what keeps the second Clear from
    // deleting it again.
    table.Clear();
    EXPECT_EQ(DeletionCounter::deleted, 1);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetAttachedObject().Get(), nullptr);
    EXPECT_EQ(U16(table.Lookup("Yes", "")), u"Yes");
    table.Clear();
    EXPECT_EQ(DeletionCounter::deleted, 1) << "a second clear deletes nothing more";

    DeletionCounter borrowed;
    table.GetAttachedObject().Set(YObjectSlot::kBorrowed, &borrowed);
    table.Clear();
    EXPECT_EQ(DeletionCounter::deleted, 1) << "a borrowed object stays";
}

TEST(YTranslationTable, RemovingTheInstalledTableClearsAndDeletesIt)
{
    DeletionCounter::deleted = 0;
    auto table = std::make_unique<YTranslationTable>();
    table->Add("Yes", "", "Ja");
    // Ownership is nested: removal deletes the table, and the table deletes the attached object,
    // so the count reaches 1 without a call to Clear.
    table->GetAttachedObject().Set(YObjectSlot::kOwned, new DeletionCounter);
    YInstallTranslationTable(std::move(table));
    EXPECT_EQ(U16(YTranslate("yes")), u"Ja");
    YRemoveTranslationTable();
    EXPECT_EQ(YGetTranslationTable(), nullptr);
    EXPECT_EQ(DeletionCounter::deleted, 1);
    EXPECT_EQ(U16(YTranslate("yes")), u"yes");
}
