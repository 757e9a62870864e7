# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A second end signal while the program ends: at logout the session sends
SIGTERM and then SIGHUP. The real program on a private X display asks a
help viewer of this test for help (F1), gets SIGTERM, and while it waits
for the viewer's answer to its quit, the viewer sends it SIGHUP. The program
must still finish its end and exit with status 0.

The viewer holds its answer to the quit and sends the signal only while the
program still waits for it, so that the signal provably comes during the
end. A program that gave up waiting before the viewer could look (a very
slow machine) makes the round inconclusive, and the round is run again.

Usage: second_end_signal.py BIN_DIR"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from harness import DEADLINE, Processes, wait_for  # noqa: E402

BIN = sys.argv[1]
QUIT = 2  # the command that tells the viewer the program needs it no more
ROUNDS = 5

processes = Processes()


def take_request(server):
    """The next request to the viewer: the open connection and its command."""
    connection, _ = server.accept()
    connection.settimeout(DEADLINE)
    data = b""
    while data.count(b"\n") < 4:
        chunk = connection.recv(4096)
        assert chunk, "a request ended before its four lines: %r" % data
        data += chunk
    return connection, int(data.split(b"\n")[2])


def still_waiting(connection):
    """Whether the program still holds the connection open for the answer."""
    # A socket with a timeout would wait for the data instead of saying
    # that none is there.
    connection.setblocking(False)
    try:
        return connection.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        connection.settimeout(DEADLINE)


def one_round(env, runtime):
    """True when the round was conclusive (and passed), False when the
    program gave up its wait before the signal was sent."""
    path = os.path.join(runtime, "zelmo-help")
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    program = processes.start([os.path.join(BIN, "zelmo"), "adfree"], keep_output=True, env=env)
    try:
        def main_window():
            assert program.poll() is None, "the program ended: " + processes.output(program)
            return subprocess_out(
                ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "Zelmo"], env)

        window = wait_for("the main window", main_window)
        window = window.split()[0]

        # F1 until a request comes: a key pressed before the window has the
        # focus goes nowhere.
        server.settimeout(2)

        def help_asked():
            assert program.poll() is None, "the program ended: " + processes.output(program)
            subprocess_out(["xdotool", "windowfocus", "--sync", window, "key", "F1"], env)
            try:
                return take_request(server)
            except socket.timeout:
                return None

        connection, command = wait_for("a help request after F1", help_asked)
        assert command != QUIT, "the first request was a quit"
        connection.sendall(b"ok\n")
        connection.close()

        server.settimeout(DEADLINE)
        processes.signal_group(program, signal.SIGTERM)
        while True:
            connection, command = take_request(server)
            if command == QUIT:
                break
            connection.sendall(b"ok\n")
            connection.close()
        # The end is under way and waits for this answer. Sent while the
        # program still waits, the signal comes during the end: the end goes
        # on for some time after the wait, and the program gives the wait
        # half a second.
        conclusive = still_waiting(connection)
        processes.signal_group(program, signal.SIGHUP)
        try:
            connection.sendall(b"ok\n")
        except OSError:
            pass
        connection.close()

        status = program.wait(timeout=DEADLINE)
        if not conclusive:
            print("the program gave up waiting before SIGHUP was sent; again", flush=True)
            return False
        how = "killed by signal %d" % -status if status < 0 else "status %d" % status
        assert status == 0, "SIGHUP during the end: %s, output: %s" % (how, processes.output(program))
        return True
    finally:
        server.close()
        processes.stop(program)


def subprocess_out(args, env):
    """What the command printed, or "" when it failed."""
    result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=DEADLINE)
    return result.stdout.decode().strip() if result.returncode == 0 else ""


def main():
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env = dict(os.environ)
    env["DISPLAY"] = processes.start_xvfb()
    env["QT_QPA_PLATFORM"] = "xcb"
    # In the sanitizer build: the X keymap reader (libxkbcommon-x11) gives
    # strndup a name without an end mark inside its buffer. strndup allows
    # that, but AddressSanitizer's strict string checks report it, so on X
    # they are off; every other check stays.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "").replace("strict_string_checks=1", "strict_string_checks=0")
    # The viewer's socket goes to this test's private folder; no session bus.
    env["XDG_RUNTIME_DIR"] = runtime
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(runtime, "no-bus")
    try:
        for _ in range(ROUNDS):
            if one_round(env, runtime):
                print("SIGTERM, then SIGHUP during the end: status 0, the viewer told", flush=True)
                return
        raise AssertionError("no round in which SIGHUP came while the program ended")
    finally:
        processes.stop_all()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
