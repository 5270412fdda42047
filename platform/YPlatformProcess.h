#pragma once
// Starting programs: posix_spawn with an argument vector, never a shell command line.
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
