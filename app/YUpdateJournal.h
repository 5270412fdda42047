#pragma once
// The journal of an update while its files are put in place: "setup.journal" beside the product's
// "setup.state", written whole (through a temporary, reaching the disk before it is renamed into
// place) before the first file changes and removed once the state that records the update is
// saved, before the old files go. It names every file the update replaces, adds or deletes (its
// folder, its name, and the inode numbers of the new file and of the file it takes the place of)
// and holds the record's bytes as they were before, all of it under a check of its length and
// digest. A run killed in between leaves it, and the temporaries holding the old files: the next
// run of the product, under the product's lock and before it removes any temporary, takes the
// product back to the version its record named (YRollBackUpdate), once the check holds. Without
// a journal (a run killed before it was written, or after it was removed, or a run of an earlier
// build) the temporaries hold only new files or only old ones that were replaced for good, and go
// as the sweeps take them (the tagged forms only). A journal of the product's that cannot be read
// (cut short by a power loss, damaged on the disk) leaves the product of two versions: it stands
// for a damaged record until an installation writes the product anew.
#include "app/YExitStatus.h"
#include "core/YString.h"

class YStagedChanges;

inline constexpr const char* kYUpdateJournalFileName = "setup.journal";

// Writes the journal of changes (staged, none of them committed yet) beside statePath, with the
// record at statePath as it is now. Throws when either cannot be read or the journal cannot be
// written: nothing of the product has changed then.
void YWriteUpdateJournal(const YString& statePath, const YStagedChanges& changes);
// Removes the journal beside statePath, and the removal reaches the disk (a journal back after a
// power loss would take back an update whose old files are gone); throws when it stays.
void YRemoveUpdateJournal(const YString& statePath);

// A journal of the product's that cannot be read: the damaged record it stands for (YDamagedRecord
// naming "setup.journal", status corrupt), its second line saying that an update was interrupted
// and naming the journal at journalPath.
class YDamagedJournal : public YStatusException {
public:
    explicit YDamagedJournal(const YString& journalPath);
};

// Takes back what the update a journal beside statePath names left: each old file goes back to
// its name from the temporary of that name that holds it (found by its inode number), a file the
// update added goes, and so do the other temporaries of those names; then the record gets its
// bytes back (only where a record is there, written through to the disk) and the journal goes.
// Every step can be done again: a run killed meanwhile leaves the journal to the next one.
// Nothing without a journal; one another user could have written (or no regular file) is removed
// unread and the product left as it is; one of the product's that cannot be read (its check
// fails, or it is an earlier build's, which has no check: refused whatever it holds) throws
// YDamagedJournal and stays, the record as it is. Every folder is reached as the update reached
// it, never through a level another user could change (such a level throws, naming it). Throws
// when a file cannot be put back or the record not written: the journal then stays.
void YRollBackUpdate(const YString& statePath);
