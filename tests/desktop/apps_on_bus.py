# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each program of ours is one application on the accessibility bus, also
with the GTK platform theme, which starts GTK and its own bridge. Run inside
a private D-Bus session on a display of its own (test_one_app.sh).
Usage: apps_on_bus.py BIN_DIR"""

import os
import subprocess
import sys
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from harness import Processes, holds_for, wait_for  # noqa: E402

BIN = sys.argv[1]
LATE = 3  # seconds in which a second registration would still come

processes = Processes()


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
    program = processes.start(args, keep_output=True, env=env)

    def window_on_bus():
        if program.poll() is not None:
            raise AssertionError(f"{name} ended ({program.returncode}): {processes.output(program)}")
        apps = applications(program.pid)
        return apps if any(children for _, children in apps) else None

    apps = wait_for(f"{name}'s window on the bus", window_on_bus)
    # A second registration would come with the first; give it its time.
    holds_for(LATE, lambda: len(applications(program.pid)) == 1)
    apps = applications(program.pid)
    print(f"{name}: {apps}", flush=True)
    assert len(apps) == 1, f"{name}: {len(apps)} applications on the bus: {apps}"
    processes.ends_on_term(program)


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
        processes.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)
        one_application("zelmo", [os.path.join(BIN, "zelmo"), "adfree"], env)
        one_application("zelmo-help", [os.path.join(BIN, "zelmo-help"), "--server", "zelmo-apps-test",
                                       os.path.join(BIN, "zelmo.hlp")], env)
    finally:
        processes.stop_all()
        subprocess.run(["rm", "-rf", work], check=False)


if __name__ == "__main__":
    main()
