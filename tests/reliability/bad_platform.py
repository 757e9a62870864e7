# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A window system Qt cannot start, or a scale factor it cannot draw with:
the program and the help viewer each end with one line of their own on
stderr and status 1, not killed by a signal (Qt would abort and dump core)
and not running on without a window. A private X display serves the cases
that need one to be reached first.

Usage: bad_platform.py BIN_DIR"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from harness import DEADLINE, Processes  # noqa: E402

BIN = sys.argv[1]
PROGRAMS = ["zelmo", "zelmo-help"]

processes = Processes()


def unserved_display():
    """An X display number no server has taken on this machine."""
    number = 77
    while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
        number += 1
    return ":%d" % number


def cases(display, folder):
    """Each case: its name, the arguments and the environment it changes."""
    kms = os.path.join(folder, "kms.json")
    with open(kms, "w") as f:
        f.write('{ "device": "%s" }\n' % os.path.join(folder, "no-card"))
    return [
        ("-platform bogus", ["-platform", "bogus"], {}),
        ("-display unserved", ["-display", unserved_display()], {}),
        ("DISPLAY without that screen", [], {"DISPLAY": display + ".7"}),
        ("QT_QPA_PLATFORM=bogus", [], {"QT_QPA_PLATFORM": "bogus"}),
        ("linuxfb without frame buffer", [],
         {"QT_QPA_PLATFORM": "linuxfb:fb=" + os.path.join(folder, "no-fb")}),
        ("eglfs without graphics card", [],
         {"QT_QPA_PLATFORM": "eglfs", "QT_QPA_EGLFS_INTEGRATION": "eglfs_kms", "QT_QPA_EGLFS_KMS_CONFIG": kms}),
        ("QT_SCALE_FACTOR=0", [], {"QT_SCALE_FACTOR": "0"}),
        ("QT_SCALE_FACTOR=-1", [], {"QT_SCALE_FACTOR": "-1"}),
    ]


def check(program, name, args, changes, env):
    """What is wrong with the program's end in this case, or None."""
    run_env = dict(env)
    run_env.update(changes)
    # Its own group, as the harness starts programs, with stderr kept apart.
    p = subprocess.Popen([os.path.join(BIN, program)] + args, env=run_env, start_new_session=True,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    processes.started.append(p)
    try:
        _, err = p.communicate(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        processes.stop(p)
        return "still running after %gs" % DEADLINE
    err = err.decode(errors="replace")
    lines = err.splitlines()
    if p.returncode < 0:
        return "killed by signal %d; stderr: %r" % (-p.returncode, err)
    if p.returncode != 1:
        return "status %d; stderr: %r" % (p.returncode, err)
    if len(lines) != 1 or not lines[0].startswith(program + ": "):
        return "not one line of its own on stderr: %r" % err
    return None


def main():
    # An abort is seen by its signal; no core file is left behind.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    folder = tempfile.mkdtemp()
    os.chmod(folder, 0o700)
    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY", "QT_LOGGING_RULES"):
        env.pop(name, None)
    env["DISPLAY"] = processes.start_xvfb()
    # No viewer of the user is reached and no session bus is there.
    env["XDG_RUNTIME_DIR"] = folder
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(folder, "no-bus")
    failures = []
    try:
        for name, args, changes in cases(env["DISPLAY"], folder):
            for program in PROGRAMS:
                problem = check(program, name, args, changes, env)
                print("%s, %s: %s" % (program, name, problem or "one line, status 1"), flush=True)
                if problem:
                    failures.append("%s, %s: %s" % (program, name, problem))
    finally:
        processes.stop_all()
        shutil.rmtree(folder, ignore_errors=True)
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    main()
