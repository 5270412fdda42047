#pragma once
// The sweep at the start of every run, whether or not it goes on to act on the product: what runs
// killed on their way left that no record names and no other run finds (one that acts on nothing
// leaves it in place otherwise).
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

// What runs killed while deleting an uninstall entry left in the registry's store goes (the
// folders the entries were moved aside to, which no process holds any more; a deletion still
// running stays). Then, when statePath is a product's record ("setup.state" beside its installed
// copy), a killed run left the product's lock file and no run of the product is live (the lock
// taken without waiting; its note stays for the next run that records what it names), an update
// killed on its way is taken back from its journal (YRollBackUpdate), then the installation's
// temporaries at the product's places as the record names them go: any in its own folders (the
// main path, the chosen directories, the folders its runs made, there those of menu entries and
// other small files too), elsewhere only those of its own files. Never waits, leaves nothing
// made, and a failure leaves it to the next run.
void YSweepKilledRuns(const YString& statePath = YString()) noexcept;
// The same for the product definition installs, its record found through its uninstall entry.
// Then, where an uninstallation of it was killed in its last steps (its lock's file left, its
// note naming its main path) and left no uninstaller (the installed copy beside the record), the
// run finishes it: the record alone in the main path when it is the product's own, then the main
// path and the levels above it the note lists, when empty, reached as the uninstallation reaches
// them; the note goes once nothing it names elsewhere is left.
void YSweepKilledRunsOf(YXMLItem& definition) noexcept;
// Where an update killed on its way left a journal beside statePath that cannot be read and no
// run of the product is live (its lock taken without waiting), throws the damaged record it stands
// for (YDamagedJournal); a journal that can be read is taken back. Nothing otherwise, nor for any
// other failure: the run that goes on meets it.
void YCheckKilledUpdate(const YString& statePath);
