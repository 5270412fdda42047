#pragma once
// Starting programs: posix_spawn with an argument vector, never a shell command line; and the
// running program's own file.
#include <cstdint>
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

// The running executable's file (/proc/self/exe resolved; the name it had when that name has been
// removed since), or the file a test put in its place; empty when the system gives none.
std::string YPlatformExecutablePath();
// Puts path in the place of the running executable (tests point the program at a fixture); the
// empty path restores the real one. A descriptor held of the previous one is closed.
void YPlatformSetExecutablePath(const std::string& path);

// Keeps a descriptor of the running executable's file from now on, so that the program reads the
// file it was started from even after its name was removed or given to another file. False when
// one is held already (it stays) or the file cannot be opened; true when this call took it.
bool YPlatformHoldExecutable();
// Closes the descriptor YPlatformHoldExecutable kept.
void YPlatformReleaseExecutable();
// Opens the running executable's file for reading: a descriptor of its own (its own position,
// closed on exec) that the caller closes. The held file, else the file a test put in its place,
// else the system's handle on the program's image, which stays readable after an unlink. 0, or
// the system's error.
int YPlatformOpenExecutable(int& fd);
// Whether the running executable's file has lost its name since the program started (deleted, or
// replaced by another file of that name); false when that cannot be told.
bool YPlatformExecutableRemoved();
// The length of the program image at the start of the open file fd: for an ELF file the furthest
// byte its headers, segments and sections reach. A file shorter than the result was cut inside
// its image: when its tables of segments or sections lie past the file's end, the result is where
// those tables end. -1 for a file that is no program this system knows.
int64_t YPlatformProgramImageSize(int fd);
