#pragma once
// Test helper: the calling process becomes another user of the machine for good, its groups
// dropped and the user's number as its group (nobody, 65534, is both). System calls only, so it
// may run in a child forked from a process with threads; needs root.
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

inline bool YBecomeUser(uid_t user)
{
    const gid_t group = gid_t(user);
    return setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0
           && setresuid(user, user, user) == 0;
}
