#pragma once
// The product's places as a run that may act as root takes them: every folder it installs into or
// removes from is reached by the safe walk (platform/YPlatformSafeWalk.h), so that no other user
// of the machine can lead it elsewhere with a link, or change a folder it writes into or the
// record of what it installed.
#include "core/YException.h"
#include "core/YString.h"
#include "platform/YPlatformSafeWalk.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// "The folder \"{0}\" cannot be used: " and why, naming level.
YString YUnsafeFolderText(const std::string& level, YPlatformUnsafeReason reason);
// "The file \"{0}\" cannot be used: " and why.
YString YUnsafeFileText(const YString& path, YPlatformUnsafeFile why);
// The text for the level walk refused (for a link refused for a level on its way, that level),
// then tail when given (code Y_ERROR_OPEN).
YException YUnsafeFolderError(const YPlatformSafeWalk& walk, const char* tail = nullptr);

// Opens the folder at path (made absolute) by the safe walk: 0, EPERM (walk tells the level and
// why) or an errno value.
int YOpenProductFolder(const YString& path, bool create, YPlatformDirectory& folder,
                       YPlatformSafeWalk& walk);

// Before a run writes into the product's places: every level of each of them that exists must be
// one no other user can change, and the place itself, where the product's files go, closed to
// others' writes even when sticky (a shared folder such as /tmp is fine only on the way); a level
// narrow accepts (a folder the product made, left open by an earlier build) is narrowed. Throws
// YUnsafeFolderError with tail for the first that is not; one that cannot be looked at is left to
// the run's own steps, which tell its failure. With lookOnly nothing is narrowed: a level narrow
// accepts passes as it stands (the same judge, asked before the run).
void YCheckProductPlaces(const std::vector<YString>& places,
                         const std::function<bool(const std::string& level)>& narrow,
                         const char* tail, bool lookOnly = false);
// The folders the record "setup.state" in mainPath says the product's runs made, as YFolderPathOf
// gives them: those a run of the product narrows where an earlier build left them open. Read as a
// run reads it, without narrowing anything; none when there is no such record.
std::set<std::string> YRecordedProductFolders(const YString& mainPath);
// The same without refusing anything: the levels narrow accepts are narrowed where they can be.
void YNarrowProductFolders(const std::vector<YString>& places,
                           const std::function<bool(const std::string& level)>& narrow) noexcept;
