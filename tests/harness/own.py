#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs one test command and owns every process it starts.

Usage: own.py [--grace SECONDS] -- COMMAND [ARGUMENTS...]

The command runs in a session and process group of its own. This process is
a child subreaper: whatever the test starts and leaves behind (a daemon that
forked away, a compositor in a session of its own, a viewer whose parent is
gone) ends up as a child of this process, not of init. When the command has
ended, or when this process is asked to stop, the group is sent SIGTERM, then
every child left, each with its group where it leads one; after the grace
time the same again with SIGKILL, until no child is left. The exit status is
the command's (128 + signal number if a signal ended it).

Only processes that cannot have been reaped yet are signalled: the group of
the command while the command itself is an unreaped child, and children of
this process found in /proc, which stay ours until this process reaps them.
So no signal can reach a process that merely got a number noted earlier.
"""

import ctypes
import os
import signal
import sys
import time

from proc import stat_fields

PR_SET_CHILD_SUBREAPER = 36


def children():
    """The ids of this process's children, read from /proc at this moment."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = stat_fields(entry)
        if fields is not None and int(fields[1]) == me:
            found.append((int(entry), int(fields[2])))  # id and process group
    return found


def signal_children(sig):
    """Signals each child of ours, and the group each one leads."""
    sent = False
    for pid, group in children():
        try:
            if group == pid:
                os.killpg(pid, sig)
            else:
                os.kill(pid, sig)
            sent = True
        except ProcessLookupError:
            pass
    return sent


def reap_all():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def main(argv):
    grace = 5.0
    args = argv[1:]
    if len(args) >= 2 and args[0] == "--grace":
        grace = float(args[1])
        args = args[2:]
    if args and args[0] == "--":
        args = args[1:]
    if not args:
        print("usage: own.py [--grace SECONDS] -- COMMAND [ARGUMENTS...]", file=sys.stderr)
        return 2

    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("own.py: cannot become a subreaper", file=sys.stderr)
        return 2

    stop_asked = []

    class Stop(Exception):
        pass

    def on_stop(signum, _frame):
        stop_asked.append(signum)
        raise Stop()

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, on_stop)

    stops = {signal.SIGTERM, signal.SIGINT, signal.SIGHUP}
    signal.pthread_sigmask(signal.SIG_BLOCK, stops)
    test = os.fork()
    if test == 0:
        os.setsid()
        for sig in stops:
            signal.signal(sig, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, stops)
        try:
            os.execvp(args[0], args)
        except OSError as error:
            print(f"own.py: {args[0]}: {error}", file=sys.stderr)
            os._exit(127)

    # Waits for the command to end without reaping it: while it is an
    # unreaped child its id, and so its group's, stays ours. Orphans that
    # come to us meanwhile stay unreaped zombies until the end.
    status = None
    try:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, stops)
        while status is None:
            info = os.waitid(os.P_PID, test, os.WEXITED | os.WNOWAIT)
            if info is not None:
                if info.si_code == os.CLD_EXITED:
                    status = info.si_status
                else:
                    status = 128 + info.si_status
    except (Stop, ChildProcessError):
        pass

    # Everything the command left behind stops: first its group (led by
    # the unreaped command), then whatever else came to us. A second request
    # to stop changes nothing now.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, signal.SIG_IGN)

    def leftovers():
        others = [pid for pid, _ in children() if pid != test]
        return others or any(_in_group(pid, test) for pid in _all_pids())

    for sig, bound in ((signal.SIGTERM, grace), (signal.SIGKILL, 10.0)):
        try:
            os.killpg(test, sig)
        except ProcessLookupError:
            pass
        end = time.monotonic() + bound
        while leftovers() and time.monotonic() < end:
            signal_children(sig)
            _reap_except(test)
            time.sleep(0.05)
        if not leftovers():
            break

    try:
        os.waitpid(test, 0)
    except ChildProcessError:
        pass
    reap_all()
    if status is None:
        # Stopped from outside before the command ended.
        status = 128 + (stop_asked[0] if stop_asked else signal.SIGKILL)
    return status


def _all_pids():
    return [int(e) for e in os.listdir("/proc") if e.isdigit()]


def _in_group(pid, group):
    """Whether a live (not zombie) process belongs to the group."""
    fields = stat_fields(pid)
    return fields is not None and fields[0] != b"Z" and int(fields[2]) == group


def _reap_except(keep):
    """Reaps the children that have ended, except the command itself."""
    for pid, _ in children():
        if pid == keep:
            continue
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass


if __name__ == "__main__":
    sys.exit(main(sys.argv))
