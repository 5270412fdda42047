#pragma once
// Translation of user-visible texts: a table from (text, context) to a translated text, the one
// installed table, and YTranslate, which every translated message passes through.
#include "core/YHashTable.h"
#include "core/YList.h"
#include "core/YString.h"

#include <memory>

struct YTranslationEntry {
    YString text;         // as written in the program
    YString context;      // tells equal texts of different places apart; the system passes ""
    YString translation;  // what a lookup returns
};

// 256 buckets of owned entries. An entry's bucket is the low byte of the text's and the context's
// HashNoCase xor-ed; each bucket is sorted by text, then context, both under CompareNoCase.
class YTranslationTable : public YHashTable<YList<YTranslationEntry, 2>, 256> {
public:
    static int BucketOf(const YString& text, const YString& context) noexcept;

    // The translation of the entry equal to (text, context), or the text itself.
    YString Lookup(const YString& text, const YString& context) const;

    // Fills the table: adds the entry in its place, or replaces the translation of an equal one.
    void Add(const YString& text, const YString& context, const YString& translation);

    // Clear (from YHashTable) deletes every entry and an owned attached object.
};

// The installed table, or null (the installer installs none).
YTranslationTable* YGetTranslationTable() noexcept;
// Installs table in place of the installed one, which is cleared and deleted. Must not run while
// other threads may translate.
void YInstallTranslationTable(std::unique_ptr<YTranslationTable> table);
// Clears and deletes the installed table; afterwards every text stands as written.
void YRemoveTranslationTable();

// The installed table's translation of (text, context), or the text itself when the table holds
// none or no table is installed. Throw sites pass the empty context.
YString YTranslate(const YString& text, const YString& context = YString());
