# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each program of ours is one application on the accessibility bus, also
with the GTK platform theme, which starts GTK and its own bridge. Run inside
a private D-Bus session on a display of its own (test_one_app.sh).
Usage: apps_on_bus.py BIN_DIR"""

import os
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

BIN = sys.argv[1]
DEADLINE = 30  # seconds for a program to show its window on the bus
LATE = 3  # seconds in which a second registration would still come

processes = []
logs = {}  # pid: the process's output


def start(args, env):
    # The output is kept, so that a program that ends early says why.
    log = tempfile.TemporaryFile()
    p = subprocess.Popen(args, env=env, start_new_session=True, stdout=log, stderr=subprocess.STDOUT)
    processes.append(p)
    logs[p.pid] = log
    return p


def output(process):
    log = logs[process.pid]
    log.seek(0)
    return log.read().decode(errors="replace")


def stop_all():
    for p in reversed(processes):
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
    for p in reversed(processes):
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()


def applications(pid):
    """The applications on the bus that belong to the process, each as its
    name and number of children."""
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                found.append((app.get_name(), app.get_child_count()))
        except gi.repository.GLib.Error:
            pass  # an application that went away meanwhile
    return found


def one_application(name, args, env):
    program = start(args, env)
    until = time.monotonic() + DEADLINE
    apps = []
    # Until its window is on the bus.
    while time.monotonic() < until and not any(children for _, children in apps):
        if program.poll() is not None:
            raise AssertionError(f"{name} ended ({program.returncode}): {output(program)}")
        time.sleep(0.1)
        apps = applications(program.pid)
    assert any(children for _, children in apps), f"{name}: no window on the bus: {apps}"
    # A second registration would come with the first; give it its time.
    until = time.monotonic() + LATE
    while time.monotonic() < until and len(apps) == 1:
        time.sleep(0.1)
        apps = applications(program.pid)
    print(f"{name}: {apps}", flush=True)
    assert len(apps) == 1, f"{name}: {len(apps)} applications on the bus: {apps}"
    os.killpg(program.pid, signal.SIGTERM)
    program.wait(timeout=DEADLINE)


def main():
    work = tempfile.mkdtemp(prefix="zelmo-apps-")
    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY", "NO_AT_BRIDGE"):
        env.pop(name, None)
    for name in ("config", "runtime", "home"):
        os.makedirs(os.path.join(work, name), mode=0o700, exist_ok=True)
    env.update({
        "HOME": os.path.join(work, "home"),
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
        "GSETTINGS_BACKEND": "memory",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        # Draws through GTK, which starts GTK's own bridge as well.
        "QT_QPA_PLATFORMTHEME": "gtk3",
    })
    try:
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env)
        one_application("zelmo", [os.path.join(BIN, "zelmo"), "adfree"], env)
        one_application("zelmo-help", [os.path.join(BIN, "zelmo-help"), "--server", "zelmo-apps-test",
                                       os.path.join(BIN, "zelmo.hlp")], env)
    finally:
        stop_all()
        subprocess.run(["rm", "-rf", work], check=False)


if __name__ == "__main__":
    main()
