#pragma once
// The installation of updates and packages into an installed copy, and the update-package mode of
// the main routine. An update or a package is one large resource library whose index is a setup
// definition holding only the files to replace or add: its i-th "files" element belongs to the
// i-th "files" element (component) of the installed state.
//
// Packages are not authenticated. The library's index digest and the checks of the update
// protocol find damage, not tampering: whoever can change the traffic or the update server can
// install files and run a program in the installed product. A program an offer asks to run
// ("execute") must be a regular file inside the product's main path, and it runs with the rights
// of the user running the update manager.
#include "io/xml/YXMLFwd.h"

class YStream;
class YUpdateContext;

// Installs the offer (an "update" element of the update index, or a package's
// "updateinformation") from stream, read from its start, into the context's installed copy, saves
// "setup.state", then shows the offer's "showinfo" and runs its "execute". Runs on the update
// window's processing thread. True when the offer asks the update installer to exit ("restart").
// The files and the state are changed under the product's lock (YProductLock), waiting with its
// message on the operation status while another run of the product holds it (a stop of the
// processing thread ends the wait with its exception), and the state is read again then; the lock
// is given back before "showinfo" and "execute". The folders the update makes are noted in the
// lock before they are made and added to the state's record of made folders (when it has one);
// the temporaries a killed run left in the product's own folders go first. Throws YException:
// "This update is already installed." for an update not newer than the installed copy, "No
// installation has been found on this computer. ..." (a failed run) when the product was
// uninstalled meanwhile, "The update has not been downloaded correctly. Please try again." for a
// stream
// that is not a library, "The update \"{name}\" is damaged; nothing of it has been installed.
// Please download it again." and the reader's words on a line of their own for an entry that
// cannot be unpacked or checked (both YStatusExceptions: corrupt for the package mode's own
// package, unreachable for a download), the file processor's other failures, the state file's
// write failure, "Could not execute file \"{0}\"." (after the state was saved). Every entry is
// unpacked and checked into a temporary before any file is replaced, and the files are put in
// place together with the state: until the state is saved, a failure changes nothing, in memory
// or on disk. While they are put in place the state lists the update's files beside the installed
// ones (its time unchanged), and a journal beside it (YUpdateJournal.h) lets the next run of the
// product take back whatever a kill leaves of the update; before this one changes anything, it
// takes back one that a killed run left. The entries of a component whose places
// "removelastfilefrompath" cuts by different names stay recorded where they lie. A package is
// recorded once, by its time: installed again, its record takes the place of the earlier one.
bool YInstallUpdate(YUpdateContext& context, YXMLItem& offer, YStream& stream);

// The update-package mode: definition is the root of the running executable's payload index, with
// an "updateinformation" element, read from definitionStream. Finds the installed copy through its
// uninstall entry, makes its folder the current directory and runs the update window over the
// package, which, once the package's files and record are in place, replaces the installed copy's
// "setup.exe" by this executable without its payload under the same hold of the product's lock
// (never after a failure, a stop or an exit: the product stays whole as it was). Without an entry
// it shows "No installation has been found on this computer. ..." and reports a failed run, doing
// nothing else; a definition without "name" throws "Could not find required attribute (name).".
// The window's YException passes to the caller. Runs on the GUI thread.
void YRunUpdatePackage(YXMLItem& definition, YStream& definitionStream);
