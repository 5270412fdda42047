#pragma once
// The web downloader: the mode of an executable whose payload is a downloader definition (an XML
// document naming a download "ID" and its "Mirror" base addresses) instead of a setup payload. It
// fetches the download's index from the first mirror that answers, downloads every file the index
// lists, part by part, changing mirror after a failed attempt, into a folder beside the
// executable, checks every part and every whole file by MD5, keeps its progress in
// "downloader.dat" there so that a later run resumes, and offers to start the downloaded
// installer.
//
// An "https://" mirror is fetched over TLS with its certificate verified, any other in clear.
// Nothing signs the index: its MD5s detect damage, not a changed mirror or changed plain-HTTP
// traffic, and the installer it names is run when the user agrees, through the descriptor it was
// checked by.
//
// The folder must be the effective user's (or root's) and writable by nobody else; a link on its
// path is followed only when it, and every link and folder it passes through, belong to the
// effective user or root. "downloader.dat" is resumed from only when nobody else could have
// written it. Every file is written into an exclusively created temporary there and renamed into
// place, so a file or link planted at its name is replaced, never written through; the installer
// offered is one this run wrote or one of an earlier run that the effective user owns, nobody
// else may write and that has no other name.
//
// A run killed on its way leaves the temporary of the file it was writing, or of a save of the
// state; the next run removes the temporaries of the state's files and of the state, and nothing
// else, from the folders it writes into, unless another run is under way there (each run holds
// the folder's lock shared until it ends, and sweeps only when it can take it alone).
#include "app/YWebDownloaderDocument.h"
#include "core/YString.h"

#include <cstdint>

class YModule;
class YStream;

// The largest documents and parts held in memory besides the definition: the index and the state
// file (each as stored and as inflated), and one part's body.
constexpr int64_t kYMaxDownloaderIndexBytes = int64_t(16) << 20;
constexpr int64_t kYMaxDownloaderPartBytes = int64_t(64) << 20;

// Runs the downloader over the definition read from payload's position (zlib-compressed or plain
// XML). A definition that cannot be read (or is larger than its bound: "Invalid file contents.",
// code 256) throws to the caller; every later failure is shown with the setup dialogs (no owner,
// the progress window hidden first) and ends the run with its exit status reported: 3 for a
// definition without "ID" or mirrors, 4 when no mirror could be reached or understood (a
// certificate or a redirect out of TLS refused: said as such), 1 when a download, a check or a
// file failed, 2 when the user cancelled. Runs on the GUI thread, with a progress window from the
// setup dialogs; each transfer runs on a thread of its own that ends before the next starts, and
// Cancel stops it. A display lost on the way stops the download as Cancel does (status 2); the
// loss and what became of the download (stopped, complete: 0, or the failure with its status) are
// written on standard error. A loss before this run saved anything throws the YDisplayLost.
void YRunWebDownloader(YModule& module, YStream& payload);

// The folder the downloader keeps its files in for an executable: its path without the extension,
// or followed by ".download" when it has none (the folder must not be the executable itself).
YString YGetDownloadFolder(const YString& moduleFileName);
