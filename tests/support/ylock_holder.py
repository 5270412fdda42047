"""Plays a second user of the machine who holds every lock they can take.

Run as that user: walks the folders given, opens every file and folder it may read and takes an
exclusive flock on it, without following links and without waiting on pipes, then looks again
every few milliseconds for new ones until it is killed. After each look that took anything it
writes the paths it holds, one a line, to the file named first (through a temporary beside it).
"""
import fcntl
import os
import resource
import sys
import time


def main():
    listing, roots = sys.argv[1], sys.argv[2:]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    most = min(hard, 4096) - 64
    held = {}
    first = True
    while True:
        took = False
        for root in roots:
            for folder, folders, files in os.walk(root):
                for path in [folder] + [os.path.join(folder, n) for n in folders + files]:
                    if len(held) >= most:
                        break
                    try:
                        info = os.lstat(path)
                        if (info.st_dev, info.st_ino) in held:
                            continue
                        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
                    except OSError:
                        continue
                    try:
                        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    except OSError:
                        os.close(fd)
                        continue
                    held[(info.st_dev, info.st_ino)] = path
                    took = True
        if took or first:
            temporary = listing + ".tmp"
            with open(temporary, "w") as out:
                out.write("".join(path + "\n" for path in held.values()))
            os.rename(temporary, listing)
            first = False
        time.sleep(0.005)


if __name__ == "__main__":
    main()
