# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The harness for test drivers written in Python, as lib.sh is for shell
scripts: the same bound for every wait, the same waits, and processes
started in groups of their own and stopped as a group while they are still
ours. The driver itself runs under own.py, which owns whatever is left.

    DEADLINE                the bound of a wait in seconds (ZELMO_TEST_DEADLINE, 30)
    wait_for(what, check)   calls check until it gives a true value and returns
                            that value; fails with what after the bound
    quiet_for(seconds, count)  waits until count() has not changed for that long
    holds_for(seconds, check)  check stays true for that long; false as soon
                            as it fails
    Processes               starts programs, each leading a process group, and
                            stops them newest first
"""

import os
import signal
import subprocess
import tempfile
import time

DEADLINE = float(os.environ.get("ZELMO_TEST_DEADLINE", "30"))
EVERY = 0.1  # seconds between two looks


def wait_for(what, check, seconds=None):
    bound = DEADLINE if seconds is None else seconds
    end = time.monotonic() + bound
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out after %gs waiting for %s" % (bound, what))
        time.sleep(EVERY)


def quiet_for(seconds, count, bound=None):
    """Until count() has stayed the same for the given seconds (a screen
    reader that has said all it will say). Returns False if it never settled
    within the bound."""
    end = time.monotonic() + (DEADLINE if bound is None else bound)
    last, since = None, time.monotonic()
    while time.monotonic() < end:
        now = count()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return True
        time.sleep(EVERY)
    return False


def holds_for(seconds, check):
    """Whether check stays true for the given seconds: for what must not
    happen, such as a second registration, which has no event of its own."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not check():
            return False
        time.sleep(EVERY)
    return bool(check())


class Processes:
    """Programs the test starts, each in a session and process group of its
    own, with its output kept so that one that ends early can say why."""

    def __init__(self):
        self.started = []
        self.logs = {}

    def start(self, args, keep_output=False, **kwargs):
        log = tempfile.TemporaryFile() if keep_output else subprocess.DEVNULL
        p = subprocess.Popen(args, start_new_session=True, stdout=log, stderr=subprocess.STDOUT, **kwargs)
        self.started.append(p)
        if keep_output:
            self.logs[p.pid] = log
        return p

    def start_xvfb(self):
        """A private X server of 1024x768, one of these processes; its
        display name once it serves clients."""
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                    "-screen", "0", "1024x768x24"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        assert number, "Xvfb did not start"
        return ":" + number

    def output(self, p):
        log = self.logs.get(p.pid)
        if log is None:
            return ""
        log.seek(0)
        return log.read().decode(errors="replace")

    @staticmethod
    def signal_group(p, sig):
        """Signals the group p leads, only while p is an unreaped child: until
        it is reaped its number, and so its group's, cannot be taken again."""
        if p.returncode is None:
            try:
                os.killpg(p.pid, sig)
            except ProcessLookupError:
                pass

    def stop(self, p, grace=10):
        if p.poll() is None:
            self.signal_group(p, signal.SIGTERM)
        self._reap(p, grace)

    def ends_on_term(self, p):
        """SIGTERM to the program's group; it must end by itself within the
        bound, or the wait fails the test."""
        self.signal_group(p, signal.SIGTERM)
        p.wait(timeout=DEADLINE)

    def stop_all(self):
        # All are told first, so that none waits for another to go.
        for p in reversed(self.started):
            if p.poll() is None:
                self.signal_group(p, signal.SIGTERM)
        for p in reversed(self.started):
            self._reap(p, 10)

    def _reap(self, p, grace):
        try:
            p.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            self.signal_group(p, signal.SIGKILL)
            p.wait()
