#pragma once
// The well-known folders: machine-wide ones under the system root (Y_SYSTEM_ROOT, default "/"),
// per-user ones under $HOME or the XDG variable that names them.
#include <string>

// Kinds 0 to 15, in the order of the path macros: data, userdata, user, documents, userdocuments,
// programfiles, components, startmenu, userstartmenu, startmenuprograms, userstartmenuprograms,
// desktop, userdesktop, system, fonts, temp.
//
// Fills folder and returns 0, or returns an errno value when the environment cannot give it:
// ENOENT for a per-user folder without $HOME, for the machine-wide documents folder when
// "<root>/srv/documents" is not a directory, and for the temporary folder when $TMPDIR (else
// "/tmp") is not a directory; EINVAL for a kind outside 0 to 15.
int YPlatformGetFolder(int kind, std::string& folder);
