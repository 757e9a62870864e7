#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""One process, named by its id and its mark, the time it started.

Usage: proc.py mark PID             prints the mark of a running process
       proc.py signal SIG PID MARK  sends SIG (a name or a number)
       proc.py group SIG PID MARK   sends SIG to the process group PID leads
       proc.py wait SECONDS PID MARK  waits until the process has ended

A process id alone can name another process by the time it is used: the
number goes back to the system when the process is reaped, by us or by its
parent, and is soon given out again. With the mark the id names exactly one
process, and through a pidfd the signal reaches that one or none.
Exit status: 0 done (for wait: ended), 1 that process is gone already
(for wait: still running at the end of the bound), 2 a usage error.
"""

import os
import select
import signal
import sys


def stat_fields(pid):
    """The fields of /proc/PID/stat after the name (state first), or None.

    The name in parentheses may hold spaces and parentheses itself."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rfind(b")") + 2:].split()


def mark(pid):
    """The start time of the process in clock ticks since boot, or None."""
    fields = stat_fields(pid)
    if fields is None or fields[0] in (b"Z", b"X"):
        return None
    return fields[19].decode()


def open_process(pid, expected):
    """A pidfd of the process if it is still the one with that mark."""
    try:
        fd = os.pidfd_open(pid)
    except (ProcessLookupError, OSError):
        return None
    # Read after opening: if the mark still fits now, the pidfd names it.
    if mark(pid) != expected:
        os.close(fd)
        return None
    return fd


def main(argv):
    if len(argv) == 3 and argv[1] == "mark":
        found = mark(int(argv[2]))
        if found is None:
            return 1
        print(found)
        return 0
    if len(argv) == 5 and argv[1] in ("signal", "group"):
        name = argv[2].upper()
        sig = int(name) if name.isdigit() else getattr(signal, name if name.startswith("SIG") else "SIG" + name)
        fd = open_process(int(argv[3]), argv[4])
        if fd is None:
            return 1
        try:
            if argv[1] == "signal":
                signal.pidfd_send_signal(fd, sig)
            elif os.getpgid(int(argv[3])) == int(argv[3]):
                # The leader still runs (its mark fits), so the group's
                # number is still its own.
                os.killpg(int(argv[3]), sig)
            else:
                return 1
        except ProcessLookupError:
            return 1
        finally:
            os.close(fd)
        return 0
    if len(argv) == 5 and argv[1] == "wait":
        fd = open_process(int(argv[3]), argv[4])
        if fd is None:
            return 0
        try:
            # A pidfd turns readable when its process ends.
            ready, _, _ = select.select([fd], [], [], float(argv[2]))
        finally:
            os.close(fd)
        return 0 if ready else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
