#pragma once
// Starting programs: posix_spawn with an argument vector, never a shell command line; and the
// running program's own file.
#include <string>
#include <vector>

// Starts file with argv = {file, arguments...}. A file without '/' is searched in $PATH; a relative
// one with '/' is found from the working directory. A non-empty working directory that exists
// becomes the child's current directory (the caller's stays as it is); one that does not exist is
// ignored. With wait, blocks until the child ends and stores its exit status (128 + the signal
// number when a signal ended it) in exitCode; without, a child left running is reaped in the
// background. Returns 0, or the errno value of the failed start.
int YPlatformSpawn(const std::string& file, const std::vector<std::string>& arguments,
                   const std::string& workingDirectory, bool wait, int& exitCode);

// YPlatformSpawn of the program open at fd (a regular file the caller opened and checked), run
// through the descriptor, never by a name that might be swapped meanwhile; argv[0] is shownName.
// The child inherits fd (a script's interpreter reads it from there); the caller closes it.
int YPlatformSpawnOpenFile(int fd, const std::string& shownName,
                           const std::vector<std::string>& arguments,
                           const std::string& workingDirectory, bool wait, int& exitCode);

// The running executable's file (/proc/self/exe resolved), or the file a test put in its place;
// empty when the system gives none.
std::string YPlatformExecutablePath();
// Puts path in the place of the running executable (tests point the program at a fixture); the
// empty path restores the real one.
void YPlatformSetExecutablePath(const std::string& path);
