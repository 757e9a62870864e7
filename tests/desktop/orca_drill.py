#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Works a drill and the factorisation window by keyboard, with Orca running
in German, and checks after each step what Orca logged as spoken and what
it put on the braille display.

Runs inside a private D-Bus session on its own X display (test_orca.sh).
Starts the accessibility bus, a window manager, Orca with settings of its
own and the program, and stops each one's process group at the end.
Usage: orca_drill.py path/to/zelmo work-folder
"""

import json
import os
import pty
import re
import subprocess
import sys
import threading
import time
import tty
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from harness import DEADLINE, Processes, quiet_for, wait_for  # noqa: E402

ZELMO, WORK = sys.argv[1], sys.argv[2]
LOG = os.path.join(WORK, "orca.log")

# ---- the words a pupil hears for fractions

EINER = ["", "ein", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"]
ZEHN_BIS = ["zehn", "elf", "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn",
            "achtzehn", "neunzehn"]
ZEHNER = ["", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"]


def number_word(n):
    if n < 10:
        return EINER[n]
    if n < 20:
        return ZEHN_BIS[n - 10]
    return (EINER[n % 10] + "und" if n % 10 else "") + ZEHNER[n // 10]


def fraction_word(d):
    if d == 2:
        return "Halbe"
    if d >= 20:
        word = number_word(d) + "stel"
    else:
        word = {3: "drit", 7: "sieb", 8: "ach"}.get(d, number_word(d)) + "tel"
    return word[0].upper() + word[1:]


DENOMINATOR = {fraction_word(d): d for d in range(2, 100)}
DENOMINATOR["Halb"] = 2
OPERATORS = {"plus": 1, "minus": -1}


def fraction_value(words):
    """'4 Neuntel', '1 Halb', '3', 'minus 3 Viertel' -> Fraction."""
    parts = words.split()
    sign = 1
    if parts[0] == "minus":
        sign, parts = -1, parts[1:]
    numerator = int(parts[0])
    denominator = DENOMINATOR[parts[1]] if len(parts) > 1 else 1
    return sign * Fraction(numerator, denominator)


def exercise_value(spoken):
    """'5 Fünftel plus 4 Zehntel' -> its value; additions and subtractions
    of two or more terms, left to right."""
    tokens = spoken.split(" ")
    total, op, term = None, 1, []
    for token in tokens + ["plus"]:
        if token in OPERATORS and term:
            value = fraction_value(" ".join(term))
            total = value if total is None else total + op * value
            op, term = OPERATORS[token], []
        else:
            term.append(token)
    return total


SIGNS = {"plus": "+", "minus": "-"}


def compact_exercise(spoken):
    """'2 Sechstel minus 5 Halbe' -> '2/6 - 5/2', '5 minus 6' -> '5/1 - 6/1':
    each fraction in digits as the window draws it, not reduced, the signs
    between them."""
    out, term = [], []

    def fraction():
        sign = "-" if term[0] == "minus" else ""
        digits = term[1:] if sign else term
        out.append(sign + digits[0] + "/%d" % (DENOMINATOR[digits[1]] if len(digits) > 1 else 1))

    for token in spoken.split(" "):
        if token in SIGNS and term:
            fraction()
            out.append(SIGNS[token])
            term = []
        else:
            term.append(token)
    fraction()
    return " ".join(out)


def compact_value(text):
    """'-1 1/6', '2 3/8', '-3/4', '3' -> Fraction."""
    sign = -1 if text.startswith("-") else 1
    return sign * sum(Fraction(part) for part in text.lstrip("-").split(" "))


def solution_value(spoken):
    """'minus 1 und 3 Viertel', '3', '0', 'minus 3 Viertel' -> Fraction."""
    sign = 1
    if spoken.startswith("minus "):
        sign, spoken = -1, spoken[len("minus "):]
    whole, _, part = spoken.partition(" und ")
    if part:
        return sign * (int(whole) + fraction_value(part))
    return sign * fraction_value(whole)


# ---- processes

processes = Processes()
start = processes.start


# ---- what Orca said

SPOKEN = re.compile(r"^(\d+):(\d+):(\d+(?:\.\d+)?) - SPEECH OUTPUT: '(.*)'\s*(?:voice=\S+\s*)?(?:\{.*\}|\[.*\])?\s*$")
# Each line Orca writes to the braille display, whole, before it is cut to
# the display's width.
BRAILLE = re.compile(r"^(\d+):(\d+):(\d+(?:\.\d+)?) - BRAILLE LINE:  '(.*)'\s*$")
CELLS = 40  # a common display, and the one pupils use at school


def clock_seconds(t):
    """Seconds since midnight, local time, as Orca stamps its log lines."""
    lt = time.localtime(t)
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + (t % 1)


class Transcript:
    """Orca's debug log, read as it is written. Orca writes it through a
    buffered file, which it flushes line by line only to a terminal: the log
    goes to a pseudo-terminal whose other end is read here and copied to
    orca.log.

    Each spoken line keeps the time Orca stamped on it. A step owns what
    Orca said from the moment the step began, by Orca's own clock: speech
    that a busy machine delivers late still belongs to the step that caused
    it, never to the next one."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.lines = []  # (seconds since midnight by Orca's stamp, text)
        self.braille = []  # the same for the braille display
        self.since = 0.0  # the current step's start, same clock
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        rest = b""
        with open(LOG, "wb") as copy:
            while True:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                copy.write(chunk)
                copy.flush()
                rest += chunk
                *complete, rest = rest.split(b"\n")
                for raw in complete:
                    line = raw.decode("utf-8", "replace").rstrip("\r")
                    for rx, into, strip in ((SPOKEN, self.lines, str.strip), (BRAILLE, self.braille, str.rstrip)):
                        m = rx.search(line)
                        if m:
                            stamp = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
                            with self.lock:
                                into.append((stamp, strip(m.group(4))))

    def step(self, what):
        with self.lock:
            self.since = clock_seconds(time.time())
        print("--", what, flush=True)

    def since_step(self):
        with self.lock:
            return [text for stamp, text in self.lines if stamp >= self.since]

    def brailled_since_step(self):
        with self.lock:
            return [text for stamp, text in self.braille if stamp >= self.since]

    def spoken(self):
        with self.lock:
            return [text for _, text in self.lines]

    def expect(self, pattern, deadline=DEADLINE, braille=False):
        """Waits until a line said (or shown in braille) since the step
        matches; returns the match."""
        rx = re.compile(pattern)
        lines = self.brailled_since_step if braille else self.since_step

        def matched():
            return next((m for m in map(rx.search, lines()) if m), None)

        try:
            m = wait_for("/%s/" % pattern, matched, deadline)
        except AssertionError:
            raise AssertionError("Orca did not %s /%s/; it %s %s" % (
                "show" if braille else "say", pattern, "showed" if braille else "said", lines())) from None
        print("   %s:" % ("braille" if braille else "heard"), m.string, flush=True)
        return m

    def expect_braille(self, pattern, deadline=DEADLINE):
        return self.expect(pattern, deadline, braille=True)

    def settle(self, quiet=1.5, deadline=DEADLINE):
        """Waits until Orca has been silent for a while: nothing new has
        reached the log for `quiet` seconds."""

        def count():
            with self.lock:
                return len(self.lines) + len(self.braille)

        quiet_for(quiet, count, deadline)


heard = None


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "120"] + list(names), check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "150", "--", text], check=True)


def orca_key(name, times=1):
    """Orca's modifier (Insert) with a key, pressed once or twice quickly."""
    keys(*["Insert+" + name] * times)


def flat_review_all():
    """Flat review from the top of the window, line by line: what was said,
    and the lines shown in braille, each without its end-of-line mark."""
    orca_key("KP_Home")
    heard.settle(quiet=1.0)
    lines = list(heard.since_step())
    for _ in range(12):
        before = len(heard.since_step())
        keys("KP_Page_Up")
        heard.settle(quiet=1.0)
        new = heard.since_step()[before:]
        lines += new
        if not new or any(line in ("Unten", "Ende") for line in new):
            break
    brailled = [re.sub(r"\s*\$l$", "", line) for line in heard.brailled_since_step()]
    return " | ".join(lines), brailled


# ---- the road

leaked = []


def next_exercise_if_key_leaked():
    """Orca's Enter commands (Where Am I, the status bar) are meant for Orca
    alone, but on a busy machine the window system hands the key to the
    program too when Orca is slow to take it, and the program goes on to the
    next exercise. Whether that happened; the new exercise is then
    leaked[-1]."""
    later = [re.match(r"^Benachrichtigung Aufgabe: (.+)\.$", line) for line in heard.since_step()]
    later = [m.group(1) for m in later if m]
    if not later:
        return False
    print("   the key reached the program too; the next exercise came", flush=True)
    leaked.append(later[-1])
    return True


def expect_exercise_in_braille(spoken):
    """The exercise in digits, as on paper, waiting for its result."""
    heard.expect_braille(r"^%s$" % re.escape(compact_exercise(spoken) + " ="))


def drill():
    heard.step("main menu: the first drill button has the focus")
    heard.expect(r"^Zelmo 1\.1 Rahmen\.?$")
    heard.expect(r"^Addition und Subtraktion Druckknopf\.$")
    heard.settle()

    heard.step("Enter opens the options dialog")
    keys("Return")
    heard.expect(r"^Optionen zur Übung von Addition und Subtraktion Dialog\.?$")
    heard.expect(r"^Aus wieviel Termen sollen die Aufgaben bestehen\? Bearbeitbares Auswahlfeld\.$")
    heard.settle()

    heard.step("Alt+S starts the drill; the first exercise is spoken")
    keys("alt+s")
    heard.expect(r"^Übung von Addition und Subtraktion Rahmen\.?$")
    heard.expect(r"^Zähler Text\.$")
    exercise = heard.expect(r"^Benachrichtigung Aufgabe: (.+)\.$").group(1)
    expect_exercise_in_braille(exercise)
    heard.settle()

    heard.step("flat review of the new exercise: the empty answer fields read as their names, once")
    _, brailled = flat_review_all()
    print("   in braille:", " | ".join(brailled), flush=True)
    assert any(line.startswith("%s =" % exercise) for line in brailled), brailled
    assert "Zähler" in brailled and "Nenner" in brailled, brailled
    keys("KP_Subtract")
    heard.settle()

    checked = right = 0
    seen = set()
    reviewed = False
    for _ in range(40):
        solution = exercise_value(exercise)
        negative, whole = solution < 0, solution.denominator == 1
        # The first answer is wrong on purpose; then right ones until a
        # negative and a whole-number solution have been typed as well.
        wrong = not reviewed
        numerator, denominator = solution.numerator, solution.denominator
        if wrong:
            numerator += 1
        heard.step("type the numerator %d" % numerator)
        type_text(str(numerator))
        heard.expect(r"^%s$" % str(numerator)[-1])
        focus_in = "numerator"
        if whole and not wrong:
            kind = "whole number, denominator field left empty"
        else:
            focus_in = "denominator"
            kind = "negative" if negative else "fraction"
            heard.step("Tab to the denominator")
            keys("Tab")
            heard.expect(r"^Nenner Text\.$")
            heard.expect(r"^Nenner des Ergebnis\.$")
            type_text(str(denominator))
            heard.expect(r"^%s$" % str(denominator)[-1])
        heard.settle()

        checked += 1
        right += 0 if wrong else 1
        percent = round(100 * right / checked)
        heard.step("Enter checks the %s answer %s" % ("wrong" if wrong else "right", kind))
        keys("Return")
        m = heard.expect(r"^Benachrichtigung (Richtig|Falsch)\. Lösung: (.+)\. (\d+) von (\d+) gleich (\d+) Prozent\.$")
        assert m.group(1) == ("Falsch" if wrong else "Richtig"), m.group(0)
        assert solution_value(m.group(2)) == solution, (m.group(2), solution)
        assert (int(m.group(3)), int(m.group(4)), int(m.group(5))) == (right, checked, percent), m.group(0)
        # In braille the same, in digits, the score short enough for the display.
        b = heard.expect_braille(r"^(Richtig|Falsch)\. Lösung: (-?\d+(?: \d+/\d+)?|-?\d+/\d+)\. "
                                 r"((\d+) von (\d+) = (\d+)%)$")
        assert b.group(1) == m.group(1), b.group(0)
        assert compact_value(b.group(2)) == solution, (b.group(2), solution)
        assert (int(b.group(4)), int(b.group(5)), int(b.group(6))) == (right, checked, percent), b.group(0)
        assert len(b.group(3)) <= CELLS, b.group(0)
        heard.settle()
        seen.add("wrong" if wrong else "negative" if negative else "whole" if whole else "fraction")

        if not reviewed:
            score = "%d von %d gleich %d%%" % (right, checked, percent)
            heard.step("Where Am I names the focused field and its text")
            keys("KP_Enter")
            heard.expect(r"^Nenner Text\.$")
            heard.settle()
            if next_exercise_if_key_leaked():
                exercise = leaked[-1]
                continue
            heard.expect(r"^%d\.$" % denominator)

            heard.step("the character at the caret")
            keys("Left")
            heard.expect(r"^%s$" % str(denominator)[-1])
            heard.settle()

            heard.step("flat review finds exercise, solution, verdict and score")
            review, brailled = flat_review_all()
            print("   reviewed:", review, flush=True)
            print("   in braille:", " | ".join(brailled), flush=True)
            assert exercise in review, review
            assert m.group(2) in review, review
            assert "FALSCH" in review, review
            assert score in review, review
            # In braille: the row as an equation, each answer field named,
            # and the status bar's line beginning with the whole score.
            assert any("%s = %s" % (exercise, m.group(2)) in line for line in brailled), brailled
            assert any(re.search(r"(^| )Zähler %d( |$)" % numerator, line) for line in brailled), brailled
            assert any(re.search(r"(^| )Nenner %d( |$)" % denominator, line) for line in brailled), brailled
            assert any(line.startswith(score) for line in brailled) and len(score) <= CELLS, brailled
            keys("KP_Subtract")  # leave flat review
            heard.settle()

            heard.step("read the status bar (Orca+KP_Enter twice)")
            orca_key("KP_Enter", times=2)
            heard.expect(r"^Statusleiste Statusleiste\.$")
            heard.expect(r"^%s$" % re.escape(score))
            heard.expect(r"^(Fertig für Aufgabe|Wartet auf Ergebnis)\.$")
            heard.expect(r"^Informationen für den Benutzer\.$")
            # In braille the panels one after the other, without a state
            # after each: the score comes whole after the bar's name.
            bar = heard.expect_braille(r"Statusleiste Statusleiste %s .*(Fertig für Aufgabe|Wartet auf Ergebnis)"
                                       % re.escape(score))
            assert "nur lesbar" not in bar.string, bar.string
            heard.settle()
            reviewed = True
            if next_exercise_if_key_leaked():
                exercise = leaked[-1]
                continue

        heard.step("Enter presents the next exercise, spoken with the focus back in the numerator field")
        keys("Return")
        if "denominator" in focus_in:
            heard.expect(r"^Zähler Text\.$")
        exercise = heard.expect(r"^Benachrichtigung Aufgabe: (.+)\.$").group(1)
        expect_exercise_in_braille(exercise)
        heard.settle()
        if reviewed and {"wrong", "negative", "whole", "fraction"} <= seen:
            break
    assert {"wrong", "negative", "whole", "fraction"} <= seen, seen

    heard.step("Alt+A ends the drill, Alt+A again closes the options dialog")
    keys("alt+a")
    heard.expect(r"^Optionen zur Übung von Addition und Subtraktion Dialog\.?$")
    heard.settle()
    keys("alt+a")
    heard.expect(r"^Zelmo 1\.1 Rahmen\.?$")
    heard.settle()


def factorisation():
    heard.step("Alt+Z opens the factorisation window; the number field is named")
    keys("alt+z")
    heard.expect(r"^Zerlegung in Primfaktoren Dialog\.?$")
    heard.expect(r"^Zahl: Text\.$")
    heard.expect(r"^Hier die zu zerlegende Zahl eingeben\.$")
    heard.settle()

    heard.step("60 and Enter: the factors are spoken")
    type_text("60")
    keys("Return")
    heard.expect(r"^Benachrichtigung Primfaktoren: 2 mal 2 mal 3 mal 5\.$")
    heard.expect_braille(r"^60 = 2 x 2 x 3 x 5$")
    heard.settle()

    heard.step("Where Am I, and flat review finds the result")
    keys("KP_Enter")
    heard.expect(r"^Zahl: Text\.$")
    heard.settle()
    review, _ = flat_review_all()
    print("   reviewed:", review, flush=True)
    assert "2 mal 2 mal 3 mal 5" in review, review
    keys("KP_Subtract")
    heard.settle()

    heard.step("1 and Enter: the message box is spoken")
    keys("ctrl+a")
    type_text("1")
    keys("Return")
    heard.expect(r"^Alarm Hinweis\.\.\.$")
    heard.expect(r"^Zahl x muß im Bereich 1 < x < 1000 liegen\.$")
    heard.expect(r"^OK Druckknopf\.$")
    heard.settle()
    keys("Escape")
    heard.settle()


def with_panel(env):
    heard.step("started without adfree: the promotion panel comes first")
    zelmo = start([ZELMO], env=env)
    heard.expect(r"^www\.zelmo-bruchrechnen\.de Rahmen\.?$")
    heard.settle()
    heard.step("Alt+F4 closes the panel; the main menu has the focus")
    keys("alt+F4")
    heard.expect(r"^Zelmo 1\.1 Rahmen\.?$")
    heard.expect(r"^Addition und Subtraktion Druckknopf\.$")
    heard.settle()
    assert zelmo.poll() is None, "the program ended"


def wait_for_window_manager(env):
    """Until the window manager has taken the display (it names its check
    window on the root window)."""
    wait_for("the window manager", lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True).stdout)


def orca_command():
    """Orca ends every other Orca of the same user when it starts (with
    --replace), or refuses to start beside one (without): it looks for them
    by name among all the user's processes. In a process namespace of its
    own it sees only itself, so that this test neither ends a screen reader
    the user relies on, or another test's, nor is ended by one. Making the
    namespace needs root; elsewhere Orca takes over as it would."""
    if os.geteuid() == 0 and subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "true"],
                                            capture_output=True).returncode == 0:
        return ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "orca"]
    return ["orca", "--replace"]


def main():
    env = dict(os.environ)
    # The program on this X display, whatever the test command set for the
    # window tests.
    for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env["QT_QPA_PLATFORM"] = "xcb"
    for name in ("config", "data", "runtime", "home", "orca"):
        os.makedirs(os.path.join(WORK, name), mode=0o700, exist_ok=True)
    env.update({
        "HOME": os.path.join(WORK, "home"),
        "XDG_CONFIG_HOME": os.path.join(WORK, "config"),
        "XDG_DATA_HOME": os.path.join(WORK, "data"),
        "XDG_RUNTIME_DIR": os.path.join(WORK, "runtime"),
        # German messages and role names; no locale needs to be generated.
        "LANGUAGE": "de", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
        "GSETTINGS_BACKEND": "memory",
        "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "GTK_MODULES": "gail:atk-bridge", "NO_AT_BRIDGE": "0",
    })
    # Speech on, but without a speech server: Orca still generates and logs
    # every utterance, and no audio device is needed.
    settings = {
        "general": {"enableSpeech": True, "speechServerFactory": "", "enableKeyEcho": True, "enableBraille": True,
                    "enableEchoByCharacter": True},
        "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}},
        "pronunciations": {}, "keybindings": {},
    }
    with open(os.path.join(WORK, "orca", "user-settings.conf"), "w") as f:
        json.dump(settings, f)

    global heard
    heard = Transcript()
    try:
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)
        start(["openbox", "--sm-disable"], env=env)
        wait_for_window_manager(env)
        start(orca_command() + ["-u", os.path.join(WORK, "orca"), "--debug-file=" + heard.path], env=env)
        heard.step("Orca starts")
        heard.expect(r"^Bildschirmleser an\.$")
        heard.settle()
        heard.step("the program starts")
        zelmo = start([ZELMO, "adfree"], env=env)
        drill()
        factorisation()
        assert zelmo.poll() is None, "the program ended"
        print("--- transcript", flush=True)
        for line in heard.spoken():
            print("   ", line)
        processes.ends_on_term(zelmo)
        with_panel(env)
    finally:
        processes.stop_all()
        os.close(heard.slave)
        heard.reader.join(timeout=10)


if __name__ == "__main__":
    main()
