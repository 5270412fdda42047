#pragma once
// The Python interpreter the tests start: the system's own, which the test dependencies
// install, before whatever "python3" the path finds first (a version manager's launcher on the
// path costs about two seconds per start, which dominated the tests that start servers).
#include <unistd.h>

inline const char* YTestPython()
{
    static const char* const interpreter =
        access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    return interpreter;
}
