#!/usr/bin/python3
"""The real program in a real window, played the way a player plays it.

Starts `tidewake` on a virtual X display (optionally under a window manager),
clicks and types through XTest, and checks what a player would see: which
windows are shown, where and how big, key pixels, and whether the program is
still running or has ended with status 0.

    suite.py PATH/TO/tidewake OUTDIR [--wm [--all]] [scenario ...]
    suite.py PATH/TO/tidewake OUTDIR [--wm] --cpu

Under a window manager (--wm) only the scenarios a window manager can change
run (placing, stacking, focus, close boxes, minimising, full screen); --all
runs every one. Named scenarios always run.

--cpu plays no scenario: it reports how much of a core the program takes
while a trip runs (at 1x, at 2x and in full screen on a 3840 x 2160 screen),
read from /proc over ten seconds, with the load average. It is a report,
not a check: the figures depend on the machine and what else runs on it.
TIDEWAKE_CPU_ONLY=LABEL measures one of them ("1x", "2x", "full screen 4K");
TIDEWAKE_CPU_PERF=1 also records each with `perf record --call-graph dwarf`
into OUTDIR/.../perf-LABEL.data, to see where the time goes. Beside each
figure stands the floor under it, when `frame_floor` is built next to the
program (tests/window/ of its build folder): a bare Qt window of the same
size with a field as large, showing 40 frames a second of one small box
each, on the same kind of screen. It is what the toolkit and the display
take to show the frames before any of their pixels, and the game pays it at
every size (TIDEWAKE_CPU_FLOOR=0 leaves it out).

Screenshots of each scenario are written to OUTDIR. The system python is used
on purpose: it is the one that sees Debian's python3-xlib.
"""

import contextlib
import math
import os
import struct
import subprocess
import sys
import time
import traceback
import zlib

from Xlib import X, XK, display as xdisplay, protocol
from Xlib.ext import xtest

# ----------------------------------------------------------------- colours


def luminance(rgb):
    def lin(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (lin(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + row for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


# A press that acts on a window is taken only this long (in seconds, with a
# margin) after the window came up.
PRESS_GRACE = 0.6


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, step=0.05):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= end:
            return value
        time.sleep(step)


# ----------------------------------------------------------------- display


class Screen:
    """A virtual X display, with or without a window manager."""

    def __init__(self, outdir, wm, size="1280x1024"):
        self.procs = []
        r, w = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(outdir, "xvfb.log"), "w"))
        os.close(w)
        self.procs.append(xvfb)
        number = b""
        while not number.endswith(b"\n"):
            part = os.read(r, 16)
            if not part:
                raise Failure("Xvfb did not start")
            number += part
        os.close(r)
        self.name = ":" + number.decode().strip()
        self.d = xdisplay.Display(self.name)
        self.root = self.d.screen().root
        self.wm = wm
        if wm:
            env = dict(os.environ, DISPLAY=self.name)
            self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                               stderr=open(os.path.join(outdir, "openbox.log"), "w")))
            check_atom = self.d.intern_atom("_NET_SUPPORTING_WM_CHECK")
            check(wait_until(lambda: self.root.get_full_property(check_atom, X.AnyPropertyType), 10),
                  "the window manager did not start")

    def close(self):
        try:
            self.d.close()
        except Exception:
            pass
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


class GameWindow:
    def __init__(self, screen, win):
        self.screen = screen
        self.win = win

    def geometry(self):
        g = self.win.get_geometry()
        t = self.win.translate_coords(self.screen.root, 0, 0)
        return (-t.x, -t.y, g.width, g.height)


class Game:
    """One run of the real program."""

    def __init__(self, screen, binary, outdir, name, speed=1, extra_env=None, replay=False):
        self.screen = screen
        self.binary = binary
        self.d = screen.d
        self.outdir = outdir
        self.name = name
        self.shots = 0
        # Screen pixels per layout pixel; the scenarios that zoom read it
        # from a window's size.
        self.zoom = 1.0
        env = dict(os.environ, DISPLAY=screen.name, SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb",
                   TIDEWAKE_TEST_KEYS="1", TIDEWAKE_TEST_SPEED=str(speed), TIDEWAKE_TEST_DUMP=outdir)
        env.pop("WAYLAND_DISPLAY", None)
        # A replayed run records what the window fed the game and its own
        # trace; when it ends, the headless harness plays the record and
        # must write the same trace (see compare_replay).
        self.replay = None
        if replay:
            self.replay = {"TIDEWAKE_TEST_SEED": REPLAY_SEED,
                           "TIDEWAKE_TEST_RECORD": os.path.join(outdir, name + ".record"),
                           "TIDEWAKE_TEST_TRACE": os.path.join(outdir, name + ".trace")}
            env.update(self.replay)
        env.update(extra_env or {})
        self.log = open(os.path.join(outdir, name + ".log"), "w")
        self.proc = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.role_atom = self.d.intern_atom("WM_WINDOW_ROLE")
        self.state_atom = self.d.intern_atom("WM_STATE")
        # When the shown windows last changed: a key or pad press that acts
        # on a window is held back for a moment after one comes up (the
        # player's press meant for the window before), so the scenarios'
        # deliberate presses wait that long, as a player would.
        self.last_shown = set()
        self.changed_at = time.monotonic()

    # ---- windows
    def _walk(self, win, found):
        try:
            children = win.query_tree().children
        except Exception:
            return
        for child in children:
            try:
                prop = child.get_full_property(self.role_atom, X.AnyPropertyType)
                if prop is not None:
                    role = prop.value.decode() if isinstance(prop.value, bytes) else str(prop.value)
                    if child.get_attributes().map_state == X.IsViewable:
                        found[role] = child
                    continue
            except Exception:
                continue
            self._walk(child, found)

    def shown(self):
        """The game's shown windows, by name."""
        found = {}
        self._walk(self.screen.root, found)
        if set(found) != self.last_shown:
            self.last_shown = set(found)
            self.changed_at = time.monotonic()
        return {role: GameWindow(self.screen, w) for role, w in found.items()}

    def settle_for_press(self):
        """Waits out the grace after the last window change (see changed_at)."""
        time.sleep(max(0.0, self.changed_at + PRESS_GRACE - time.monotonic()))

    def shown_names(self):
        return set(self.shown())

    def wait_shown(self, names, timeout=5):
        names = set(names)
        got = wait_until(lambda: self.shown_names() == names, timeout)
        check(got, "expected windows %s, saw %s" % (sorted(names), sorted(self.shown_names())))
        time.sleep(0.15)  # let the window manager and the first paint settle

    def window(self, name):
        w = self.shown().get(name)
        check(w is not None, "window %s is not shown (shown: %s)" % (name, sorted(self.shown_names())))
        return w

    # ---- input
    def click(self, name, x, y, settle=0.25):
        """A click on the layout pixel (x, y) of a window, at whatever zoom."""
        self.click_at(name, int((x + 0.5) * self.zoom), int((y + 0.5) * self.zoom), settle)

    def click_at(self, name, x, y, settle=0.25):
        """A click on the screen pixel (x, y) of a window."""
        wx, wy, _, _ = self.window(name).geometry()
        xtest.fake_input(self.d, X.MotionNotify, x=wx + x, y=wy + y)
        self.d.sync()
        time.sleep(0.05)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()
        time.sleep(settle)

    def click_control(self, name, rect, settle=0.25):
        x, y, w, h = rect
        self.click(name, x + w // 2, y + h // 2, settle)

    def key(self, keysym_name, settle=0.12):
        if keysym_name in ("Escape", "Return"):  # these act on the window in front
            self.shown()
            self.settle_for_press()
        self.chord([keysym_name], settle)

    def chord(self, keysym_names, settle=0.12):
        """Keys held down in order and let go in reverse, as Ctrl+= is typed."""
        codes = []
        for name in keysym_names:
            code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
            check(code != 0, "no key code for " + name)
            codes.append(code)
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
            self.d.sync()
            time.sleep(0.03)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
            self.d.sync()
            time.sleep(0.03)
        time.sleep(settle)

    def close_box(self, name, settle=0.25):
        """What a window manager does when the player clicks a window's close box."""
        win = self.window(name).win
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        delete = self.d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        win.send_event(event, event_mask=0)
        self.d.sync()
        time.sleep(settle)

    # ---- pixels
    def grab(self, name):
        x, y, w, h = self.window(name).geometry()
        image = self.screen.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        return Pixels(w, h, data)

    def grab_rect(self, name, rect):
        """Just the screen pixels of rect (x, y, w, h) of a window: quick even
        when the window fills a 4K screen."""
        x, y, w, h = rect
        wx, wy, _, _ = self.window(name).geometry()
        return Pixels(w, h, self.screen.root.get_image(wx + x, wy + y, w, h, X.ZPixmap, 0xFFFFFFFF).data)

    def count(self, name, rect, predicate):
        """How many pixels of rect of a window satisfy predicate."""
        px = self.grab_rect(name, rect)
        return px.count((0, 0, px.w, px.h), predicate)

    def pixel(self, name, x, y):
        """One screen pixel of a window (a whole grab of a 4K window takes seconds)."""
        wx, wy, _, _ = self.window(name).geometry()
        return Pixels(1, 1, self.screen.root.get_image(wx + x, wy + y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data).at(0, 0)

    def shot(self, label, name=None):
        self.shots += 1
        path = os.path.join(self.outdir, "%s-%02d-%s.png" % (self.name, self.shots, label))
        if name:
            px = self.grab(name)
        else:
            root = self.screen.root
            g = root.get_geometry()
            px = Pixels(g.width, g.height, root.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data)
        px.save(path)
        return px

    # ---- the process
    def alive(self):
        return self.proc.poll() is None

    def expect_exit(self, within=1.0, status=0, what=""):
        started = time.monotonic()
        try:
            code = self.proc.wait(within)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running %.1f s after %s" % (within, what))
        took = time.monotonic() - started
        check(code == status, "the program ended with status %s after %s" % (code, what))
        return took

    def __enter__(self):
        return self

    def __exit__(self, kind, *exc):
        killed = self.stop()
        if self.replay and kind is None:
            compare_replay(self, killed)
        return False

    def stop(self):
        """Ends the program if it still runs; True when it had to be killed."""
        killed = self.alive()
        if killed:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        return killed


# The sea of the replayed scenarios.
REPLAY_SEED = "24"


def frame_of(lines, i):
    """The frame a trace line belongs to: the last frame's label at or before it."""
    for line in reversed(lines[:i + 1]):
        label = line.split(" ", 1)[0]
        if label.isdigit():
            return "frame " + label
    return "before the first frame"


def compare_replay(game, killed):
    """Plays the window's record in the headless harness with the window's seed
    and fails on the first line where its trace and the window's differ. A run
    that had to be killed may have cut its trace short of its record: then the
    window's trace need only begin the replay's."""
    record, trace = game.replay["TIDEWAKE_TEST_RECORD"], game.replay["TIDEWAKE_TEST_TRACE"]
    replayed = trace + ".replay"
    sim = os.path.join(os.path.dirname(game.binary), "tidewake-sim")
    check(os.access(sim, os.X_OK), "no %s beside the program to replay its record" % sim)
    run = subprocess.run([sim, "--seed", game.replay["TIDEWAKE_TEST_SEED"], "--script", record, "--changes", replayed],
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True)
    check(run.returncode == 0, "the replay of %s failed (status %d): %s" % (record, run.returncode, run.stderr[-600:]))
    with open(trace) as f:
        window = f.read().splitlines()
    with open(replayed) as f:
        sim_lines = f.read().splitlines()
    check(len(window) > 0, "the window wrote no trace to " + trace)
    for i, (a, b) in enumerate(zip(window, sim_lines)):
        if a != b:
            raise Failure("the replay differs from the window at line %d of %s (%s):\n      window: %s\n      replay: %s"
                          % (i + 1, trace, frame_of(window, i), a, b))
    if len(window) != len(sim_lines) and not (killed and len(window) < len(sim_lines)):
        i = min(len(window), len(sim_lines))
        longer, which = (window, "window") if len(window) > len(sim_lines) else (sim_lines, "replay")
        raise Failure("the replay differs from the window at line %d of %s (%s): only the %s goes on: %s"
                      % (i + 1, trace, frame_of(longer, i), which, longer[i]))
    print("    replay of the window's record: %d trace lines alike" % min(len(window), len(sim_lines)))


class Pixels:
    def __init__(self, width, height, data):
        self.w, self.h = width, height
        self.data = data  # BGRX, four bytes a pixel

    def at(self, x, y):
        i = (y * self.w + x) * 4
        b, g, r = self.data[i], self.data[i + 1], self.data[i + 2]
        return (r, g, b)

    def region(self, rect):
        x0, y0, w, h = rect
        return [self.at(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]

    def count(self, rect, predicate):
        return sum(1 for p in self.region(rect) if predicate(p))

    def save(self, path):
        rows = []
        for y in range(self.h):
            row = bytearray()
            line = self.data[y * self.w * 4:(y + 1) * self.w * 4]
            for x in range(self.w):
                b, g, r = line[4 * x], line[4 * x + 1], line[4 * x + 2]
                row += bytes((r, g, b))
            rows.append(bytes(row))
        write_png(path, self.w, self.h, rows)


def yellowish(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 110


def same_region(a, b, rect):
    return a.region(rect) == b.region(rect)


# ----------------------------------------------------------------- layouts
# Where the player finds things, in each window's own pixels.

SPLASH = {"Picture1": (8, 8, 353, 177), "cmdnew": (48, 200, 121, 57), "cmdquit": (200, 200, 121, 57),
          "Command1": (48, 272, 121, 57), "Command2": (200, 272, 121, 57)}
FORM1 = {"play": (8, 8, 640, 512), "Label8": (376, 24, 265, 25), "Label7": (320, 520, 65, 25),
         "Label3": (656, 6, 73, 25), "List1": (656, 56, 121, 229), "Command1": (656, 368, 121, 33),
         "Command2": (656, 408, 121, 33), "Command4": (656, 448, 121, 33), "Command3": (656, 488, 121, 33),
         "wd": (128, 192, 400, 88)}
OPTS = {"aa_on": (24, 64, 209, 25), "talk_on": (24, 104, 177, 25), "mus_on": (24, 144, 177, 25),
        "sfx_on": (24, 184, 177, 25), "Command1": (28, 240, 97, 41), "Command2": (156, 240, 97, 41)}
ABOUT = {"Command1": (211, 416, 73, 25)}
MSGBOX = {"yes": (82, 106, 80, 30), "no": (178, 106, 80, 30), "ok": (130, 106, 80, 30)}
FORM2 = {"item0": (5, 36, 224, 172), "item1": (257, 27, 48, 219), "item5": (644, 80, 41, 94),
         "Command2": (712, 528, 81, 43)}
FORM3 = {"Command1": (84, 232, 73, 41), "Command2": (197, 232, 73, 41)}

GAME_KEYS = ["Left", "Right", "space", "z", "x", "a", "s", "Return", "Up", "p", "Tab", "Down"]
SIZES = {"splash": (369, 346), "Form1": (788, 551), "Form2": (800, 600), "Form3": (354, 286),
         "opts": (282, 304), "about": (495, 460), "msgbox": (340, 150)}


def tick_box(rect):
    """The square a check box draws its tick in."""
    x, y, w, h = rect
    return (x + 2, y + (h - 18) // 2, 19, 19)


def ticked(game):
    px = game.grab("opts")
    z = game.zoom
    return {name: px.count(to_screen(tick_box(OPTS[name]), z), yellowish) > 8 * z * z
            for name in ("aa_on", "talk_on", "mus_on", "sfx_on")}


def check_sizes(game):
    for name, w in game.shown().items():
        _, _, width, height = w.geometry()
        if name == "splash":
            check(width == 369 and height in (270, 346), "the title screen is %dx%d" % (width, height))
            continue
        check((width, height) == SIZES[name], "%s is %dx%d, not %dx%d" % ((name, width, height) + SIZES[name]))


def press_game_keys(game, expect):
    """Every game key, one after another: none may press a button or close a window."""
    for k in GAME_KEYS:
        if k == "p" and "Form1" in expect and len(expect) == 1:
            continue  # on the game window P pauses, which its own scenario covers
        if k == "Return" and expect & {"opts", "about"}:
            continue  # Return is the way out of these two, tried on its own
        game.key(k, settle=0.08)
    time.sleep(0.3)
    check(game.alive(), "the program ended on a game key")
    check(game.shown_names() == set(expect),
          "game keys changed the windows: expected %s, saw %s" % (sorted(expect), sorted(game.shown_names())))


def trip_clock(game):
    """The pixels of the trip clock, wherever the game window shows it (zoomed or in full screen)."""
    return game.grab_rect("Form1", form1_rect(game, FORM1["Label7"])).data


def clock_moves(game, seconds=1.6):
    """Whether the trip clock shows another second within `seconds` (and a
    grace period, so a busy machine is not taken for a stopped clock)."""
    a = trip_clock(game)
    return bool(wait_until(lambda: trip_clock(game) != a, seconds + 2.0, step=0.2))


def clock_stands(game, seconds=1.3):
    """Whether the trip clock shows the same second for all of `seconds`."""
    a = trip_clock(game)
    time.sleep(seconds)
    return trip_clock(game) == a


# ----------------------------------------------------------------- scenarios


def options_dialog(game, parent, way_out):
    """OPTIONS from the given window: every box, DEFAULTS, the keys, then out."""
    game.click_control(parent, SPLASH["Command1"] if parent == "splash" else FORM1["Command1"])
    game.wait_shown({parent, "opts"})
    check_sizes(game)
    before = ticked(game)
    check(before == {"aa_on": False, "talk_on": True, "mus_on": True, "sfx_on": True} or parent != "splash",
          "the options start as %s" % before)
    press_game_keys(game, {parent, "opts"})
    check(ticked(game) == before, "a game key changed an option")
    # A click on a caption, well right of the box, ticks it too.
    x, y, w, h = OPTS["talk_on"]
    game.click("opts", x + w - 20, y + h // 2)
    check(wait_until(lambda: ticked(game)["talk_on"] != before["talk_on"], 5),
          "clicking \"Fish talk!\" did not change it")
    game.click_control("opts", OPTS["aa_on"])
    game.shot("options", "opts")
    game.click_control("opts", OPTS["Command1"])  # DEFAULTS
    defaults = {"aa_on": False, "talk_on": True, "mus_on": True, "sfx_on": True}
    # The boxes are read off the screen: a busy machine paints them a moment later.
    check(wait_until(lambda: ticked(game) == defaults, 5), "DEFAULTS did not restore the options: %s" % ticked(game))
    leave(game, "opts", OPTS["Command2"], way_out)
    game.wait_shown({parent})


def about_dialog(game, parent, way_out):
    game.click_control(parent, SPLASH["Command2"] if parent == "splash" else FORM1["Command2"])
    game.wait_shown({parent, "about"})
    check_sizes(game)
    px = game.shot("help", "about")
    x, y, w, h = ABOUT["Command1"]
    check(px.count((x + 2, y + 2, w - 4, h - 4), lambda p: p[0] > 150 and p[1] > 150 and p[2] > 150) > 100,
          "the help window's OK button cannot be seen")
    press_game_keys(game, {parent, "about"})
    leave(game, "about", ABOUT["Command1"], way_out)
    game.wait_shown({parent})


def leave(game, name, ok_rect, way_out):
    if way_out == "mouse":
        game.click_control(name, ok_rect)
    elif way_out == "close":
        game.close_box(name)
    else:
        game.key(way_out)


def scenario_title_screen(screen, binary, outdir):
    with Game(screen, binary, outdir, "title_screen") as game:
        game.wait_shown({"splash"}, timeout=15)
        check_sizes(game)
        x, y, w, h = game.window("splash").geometry()
        check(abs(x + w // 2 - 640) <= 40 and abs(y + h // 2 - 512) <= 60, "the title screen is not centred (%d,%d)" % (x, y))
        game.shot("title")
        press_game_keys(game, {"splash"})
        for way_out in ("mouse", "Escape", "Return", "close"):
            options_dialog(game, "splash", way_out)
            about_dialog(game, "splash", way_out)
        # A click on the title picture, then keys again: still nothing pressed.
        game.click_control("splash", SPLASH["Picture1"])
        press_game_keys(game, {"splash"})
        check(game.alive(), "the program ended")


def scenario_quit_title(screen, binary, outdir):
    with Game(screen, binary, outdir, "quit_title") as game:
        game.wait_shown({"splash"}, timeout=15)
        game.click_control("splash", SPLASH["cmdquit"], settle=0)
        took = game.expect_exit(1.0, 0, "QUIT on the title screen")
        print("    QUIT on the title screen: ended in %.2f s" % took)


def scenario_close_title(screen, binary, outdir):
    with Game(screen, binary, outdir, "close_title") as game:
        game.wait_shown({"splash"}, timeout=15)
        game.close_box("splash", settle=0)
        took = game.expect_exit(1.0, 0, "closing the title screen")
        print("    close box of the title screen: ended in %.2f s" % took)


def new_game(game):
    game.wait_shown({"splash"}, timeout=15)
    game.click_control("splash", SPLASH["cmdnew"])
    game.wait_shown({"Form1"})
    check_sizes(game)


def scenario_trip(screen, binary, outdir):
    with Game(screen, binary, outdir, "trip", replay=True) as game:
        new_game(game)
        px = game.shot("trip", "Form1")
        check(px.at(4, 300) == (0, 0, 128), "the game window is not navy round the play field")
        sky, sea = px.at(28, 28), px.at(608, 400)
        check(sky[2] > 150 and sum(sea[:2]) < sum(sky[:2]), "no sky over a darker sea (%s, %s)" % (sky, sea))
        check(clock_moves(game), "the trip clock does not run")

        # Pause and resume, and the PAUSED words readable over the sky.
        game.key("p", settle=0.3)
        x, y, w, h = FORM1["Label8"]
        wait_until(lambda: game.count("Form1", (x, y, w, h), yellowish) > 150, 5)
        px = game.shot("paused", "Form1")
        letters = px.count((x, y, w, h), yellowish)
        check(letters > 150, "PAUSED is not shown (%d yellow pixels)" % letters)
        check(clock_stands(game, 1.3), "the clock runs while paused")
        game.key("p", settle=0.2)
        check(wait_until(lambda: game.count("Form1", (x, y, w, h), yellowish) < 20, 5), "PAUSED stays after resuming")
        check(clock_moves(game), "the clock does not run after resuming")

        # OPTIONS and HELP hold the trip and let it go on, whichever way they are left.
        for way_out in ("mouse", "Escape", "Return", "close"):
            options_dialog(game, "Form1", way_out)
            check(clock_moves(game, 1.2), "the trip did not go on after OPTIONS (%s)" % way_out)
            about_dialog(game, "Form1", way_out)
            check(clock_moves(game, 1.2), "the trip did not go on after HELP (%s)" % way_out)

        # RESTART and QUIT ask first; No (by button, Escape or close box) changes nothing.
        for button in ("Command4", "Command3"):
            for way_out in ("mouse", "Escape", "close"):
                game.click_control("Form1", FORM1[button])
                game.wait_shown({"Form1", "msgbox"})
                check_sizes(game)
                if way_out == "mouse":
                    game.shot("ask-" + button, "msgbox")
                for k in ("space", "Return", "Left", "z", "Up", "p"):
                    game.key(k, settle=0.05)
                time.sleep(0.2)
                check(game.shown_names() == {"Form1", "msgbox"}, "a game key answered the question")
                leave(game, "msgbox", MSGBOX["no"], way_out)
                game.wait_shown({"Form1"})
                check(clock_moves(game, 1.2), "the trip did not go on after No (%s)" % way_out)
        game.click_control("Form1", FORM1["Command4"])
        game.wait_shown({"Form1", "msgbox"})
        game.click_control("msgbox", MSGBOX["yes"])
        game.wait_shown({"Form1"})
        check(clock_moves(game), "the trip did not start again after RESTART")
        game.click_control("Form1", FORM1["Command3"])
        game.wait_shown({"Form1", "msgbox"})
        game.click_control("msgbox", MSGBOX["yes"], settle=0)
        took = game.expect_exit(1.0, 0, "QUIT, Yes")
        print("    QUIT, Yes in the game window: ended in %.2f s" % took)


def scenario_close_game_window(screen, binary, outdir):
    with Game(screen, binary, outdir, "close_game_window") as game:
        new_game(game)
        game.close_box("Form1", settle=0)
        took = game.expect_exit(1.0, 0, "closing the game window")
        print("    close box of the game window: ended in %.2f s" % took)


def scenario_lost_play_again(screen, binary, outdir):
    with Game(screen, binary, outdir, "lost_play_again") as game:
        new_game(game)
        game.key("F8")  # the clock about to run out, nothing earned
        # GAME OVER comes up over the game window, which stays behind it.
        game.wait_shown({"Form1", "splash"}, timeout=8)
        game.shot("game-over", "splash")
        press_game_keys(game, {"Form1", "splash"})
        # From now on the title screen is cut off above OPTIONS and HELP.
        check(game.window("splash").geometry()[3] == 270, "the title screen is not cut to 270 pixels")
        game.click_control("splash", SPLASH["cmdnew"])  # PLAY AGAIN
        game.wait_shown({"Form1"})
        check(clock_moves(game), "the new game's clock does not run")
        game.key("F8")
        game.wait_shown({"Form1", "splash"}, timeout=8)
        game.close_box("splash", settle=0)
        game.expect_exit(1.0, 0, "the close box on GAME OVER")


def scenario_quit_game_over(screen, binary, outdir):
    with Game(screen, binary, outdir, "quit_game_over") as game:
        new_game(game)
        game.key("F8")
        game.wait_shown({"Form1", "splash"}, timeout=8)
        game.click_control("splash", SPLASH["cmdquit"], settle=0)
        took = game.expect_exit(1.0, 0, "QUIT on GAME OVER")
        print("    QUIT on GAME OVER: ended in %.2f s" % took)


def click_storm(game, name, rects, rounds=3):
    """Clicks as fast as a player can while `name` is the only window shown;
    stops when the game moves on (the window may go between two clicks)."""
    for _ in range(rounds):
        for rect in rects:
            if game.shown_names() != {name}:
                return
            try:
                game.click_control(name, rect, settle=0.02)
            except Failure:
                return


def scenario_won_shop(screen, binary, outdir):
    with Game(screen, binary, outdir, "won_shop", speed=4, replay=True) as game:
        new_game(game)
        game.key("F9")  # the target met, the clock about to run out
        game.wait_shown({"Form1", "splash"}, timeout=8)
        game.shot("trip-won", "splash")
        press_game_keys(game, {"Form1", "splash"})
        # GO SHOPPING, clicked twice as an impatient player does.
        game.click_control("splash", SPLASH["cmdnew"], settle=0.02)
        if "splash" in game.shown_names():
            game.click_control("splash", SPLASH["cmdnew"], settle=0.02)
        check(wait_until(lambda: "Form2" in game.shown_names(), 5), "GO SHOPPING did not open the shop")
        time.sleep(0.3)
        if "Form3" in game.shown_names():
            game.key("Escape")
        game.wait_shown({"Form2"})
        check_sizes(game)
        shop = game.shot("shop", "Form2")
        press_game_keys(game, {"Form2"})
        # An item too dear: the dialog, then the shopkeeper's refusal.
        for way_out in ("mouse", "Escape", "close"):
            game.click_control("Form2", FORM2["item0"])
            game.wait_shown({"Form2", "Form3"})
            press_game_keys(game, {"Form2", "Form3"})
            leave(game, "Form3", FORM3["Command2"], way_out)
            game.wait_shown({"Form2"})
        game.click_control("Form2", FORM2["item0"])
        game.wait_shown({"Form2", "Form3"})
        game.shot("purchase", "Form3")
        game.click_control("Form3", FORM3["Command1"])
        check(wait_until(lambda: "msgbox" in game.shown_names(), 3), "no refusal for an item too dear")
        game.shot("refusal", "msgbox")
        for k in ("space", "Left", "z"):
            game.key(k, settle=0.05)
        check("msgbox" in game.shown_names(), "a game key answered the shopkeeper")
        game.key("Return")
        game.wait_shown({"Form2"})
        # An item within reach: bought, and gone from the shelf.
        game.click_control("Form2", FORM2["item5"])
        game.wait_shown({"Form2", "Form3"})
        game.click_control("Form3", FORM3["Command1"])
        game.wait_shown({"Form2"})
        check(wait_until(lambda: not same_region(shop, game.grab("Form2"), FORM2["item5"]), 5),
              "the item bought is still on the shelf")
        game.click_control("Form2", FORM2["Command2"])  # Go fishing!
        game.wait_shown({"Form1"})
        check(clock_moves(game, 0.6), "trip 2 does not run")
        game.shot("trip-2", "Form1")
        game.close_box("Form1", settle=0)
        game.expect_exit(1.0, 0, "closing the game window on trip 2")


def scenario_skip_shop(screen, binary, outdir):
    with Game(screen, binary, outdir, "skip_shop", speed=4) as game:
        new_game(game)
        game.key("F9")
        game.wait_shown({"Form1", "splash"}, timeout=10)
        game.click_control("splash", SPLASH["cmdquit"])  # GO FISHING
        game.wait_shown({"Form1"})
        check(clock_moves(game, 0.6), "the next trip does not run")
        game.key("F9")
        game.wait_shown({"Form1", "splash"}, timeout=10)
        game.click_control("splash", SPLASH["cmdnew"])
        game.wait_shown({"Form2"})
        game.close_box("Form2", settle=0)
        game.expect_exit(1.0, 0, "closing the shop")


def scenario_ending(screen, binary, outdir):
    with Game(screen, binary, outdir, "ending", speed=4, replay=True) as game:
        new_game(game)
        game.key("F10")  # the last trip
        game.key("F9")
        # The won game stands still with WELL DONE over it; clicks and keys
        # there do nothing.
        check(wait_until(lambda: "Form1" in game.shown_names() and
                         game.grab("Form1").count(FORM1["wd"], yellowish) > 3000, 6), "no WELL DONE on the last trip")
        game.shot("well-done", "Form1")
        click_storm(game, "Form1", [FORM1["Command3"], FORM1["Command4"], FORM1["Command2"], FORM1["Command1"]])
        for k in ("space", "Return", "p", "z"):
            game.key(k, settle=0.02)
        game.wait_shown({"splash"}, timeout=10)
        game.shot("ending", "splash")
        press_game_keys(game, {"splash"})
        # The ending's words run; then QUIT comes back and ends the program.
        _, _, w, h = game.window("splash").geometry()
        check(wait_until(lambda: game.grab("splash").count(SPLASH["cmdquit"], lambda p: p[0] > 180 and p[1] > 180 and p[2] > 180) > 200, 40),
              "the ending never shows its buttons")
        game.shot("ending-done", "splash")
        game.click_control("splash", SPLASH["cmdquit"], settle=0)
        took = game.expect_exit(1.0, 0, "QUIT after the ending")
        print("    QUIT after the ending: ended in %.2f s" % took)


def scenario_sound_error(screen, binary, outdir):
    # No sound device: the error box, then the program ends, saying so in its status.
    for way_out in ("mouse", "Return", "close"):
        with Game(screen, binary, outdir, "sound_error", extra_env={"SDL_AUDIODRIVER": "no-such-driver"}) as game:
            game.wait_shown({"msgbox"}, timeout=15)
            if way_out == "mouse":
                game.shot("error", "msgbox")
            for k in ("space", "Left", "z"):
                game.key(k, settle=0.05)
            check(game.shown_names() == {"msgbox"}, "a game key answered the error box")
            leave(game, "msgbox", MSGBOX["ok"], way_out)
            game.expect_exit(1.0, 1, "the sound error box (%s)" % way_out)


class Pad:
    """SDL's virtual game controller inside the program, plugged in, pressed
    and pulled out by the lines of a script file the program follows (one
    line each time it reads the pad, every 20 ms)."""

    def __init__(self, outdir, name):
        self.path = os.path.join(outdir, name + ".pad")
        self.game = None  # set once the program runs: A and B wait out its press grace
        open(self.path, "w").close()

    def env(self):
        return {"TIDEWAKE_TEST_PAD": self.path}

    def send(self, *lines, settle=0.25):
        with open(self.path, "a") as f:
            f.write("".join(line + "\n" for line in lines))
        time.sleep(settle)

    def tap(self, button, settle=0.25):
        if self.game and button in ("a", "b"):
            self.game.shown()
            self.game.settle_for_press()
        self.send("press " + button, "release " + button, settle=settle)


def ring_around(px, rect):
    """Whether the pad's yellow focus ring is drawn round a control."""
    x, y, w, h = rect
    return px.count((x, y - 4, w, 4), yellowish) + px.count((x, y + h, w, 4), yellowish) > w


def focus_on(game, name, rect, timeout=2):
    return wait_until(lambda: ring_around(game.grab(name), rect), timeout)


FORM1_TARGETS = [FORM1[b] for b in ("Command1", "Command2", "Command4", "Command3")] + \
    [(656 + 40 * i, 320, 32, 32) for i in range(3)]


def no_ring_in_play(game, what):
    px = game.grab("Form1")
    for rect in FORM1_TARGETS:
        check(not ring_around(px, rect), "a focus ring on the game window during play (%s)" % what)


def boat_x(game):
    """The middle of the boat's red hull on the game window."""
    px = game.grab("Form1")
    xs = [x for y in range(88, 140, 2) for x in range(8, 648)
          if (lambda p: p[0] > 170 and p[1] < 110 and p[2] < 100)(px.at(x, y))]
    check(len(xs) > 100, "the boat cannot be found on the game window")
    return sum(xs) / len(xs)


def scenario_pad(screen, binary, outdir):
    pad = Pad(outdir, "pad")
    with Game(screen, binary, outdir, "pad", extra_env=pad.env(), replay=True) as game:
        pad.game = game
        game.wait_shown({"splash"}, timeout=15)
        check(not ring_around(game.grab("splash"), SPLASH["cmdnew"]), "a focus ring with no pad plugged in")
        # Plugged in, the pad puts its focus on the first button; the d-pad
        # moves it, A presses, B is a dialog's way out.
        pad.send("plug")
        check(focus_on(game, "splash", SPLASH["cmdnew"]), "no focus ring on NEW GAME once a pad is plugged in")
        game.shot("focus", "splash")
        pad.tap("dpdown")
        check(focus_on(game, "splash", SPLASH["Command1"]), "the d-pad did not move the focus down to OPTIONS")
        pad.tap("a")
        game.wait_shown({"splash", "opts"})
        check(focus_on(game, "opts", OPTS["aa_on"]), "no focus on the first option")
        pad.tap("a")
        check(wait_until(lambda: ticked(game)["aa_on"], 5), "A did not tick the focused option")
        pad.tap("dpdown")
        pad.tap("a")
        check(wait_until(lambda: not ticked(game)["talk_on"], 5), "A did not clear \"Fish talk!\"")
        game.shot("options", "opts")
        pad.tap("b")
        game.wait_shown({"splash"})
        check(focus_on(game, "splash", SPLASH["Command1"]), "the focus did not come back to OPTIONS")
        pad.tap("dpup")
        pad.tap("a")
        game.wait_shown({"Form1"})

        # During the trip the pad plays, with no focus ring on the game window.
        time.sleep(2.0)  # the opening banner
        no_ring_in_play(game, "trip start")
        x0 = boat_x(game)
        pad.send("press rightshoulder", settle=1.0)
        no_ring_in_play(game, "moving")
        pad.send("release rightshoulder", settle=0.5)
        x1 = boat_x(game)
        check(x1 > x0 + 15, "the right shoulder did not move the boat (%.0f -> %.0f)" % (x0, x1))
        game.shot("moved", "Form1")
        # Pulled out while moving the boat left: its keys are let go.
        pad.send("press leftshoulder", settle=0.6)
        pad.send("unplug", settle=0.5)
        x2 = boat_x(game)
        check(x2 < x1 - 10, "the left shoulder did not move the boat (%.0f -> %.0f)" % (x1, x2))
        time.sleep(1.0)
        x3 = boat_x(game)
        check(abs(x3 - x2) < 2, "the boat kept moving after the pad was pulled out (%.0f -> %.0f)" % (x2, x3))
        # Plugged in again mid-trip, it plays at once.
        pad.send("plug", "press rightshoulder", settle=0.8)
        pad.send("release rightshoulder", settle=0.4)
        x4 = boat_x(game)
        check(x4 > x3 + 10, "a pad plugged in mid-trip did not move the boat (%.0f -> %.0f)" % (x3, x4))
        no_ring_in_play(game, "plugged in mid-trip")
        # A shoulder still held when the game window gets the focus back holds
        # nothing: the trip comes back still, until it is pressed again.
        pad.send("press rightshoulder", settle=0.1)
        game.click_control("Form1", FORM1["Command1"])
        game.wait_shown({"Form1", "opts"})
        game.key("Escape")
        game.wait_shown({"Form1"})
        x5 = boat_x(game)
        time.sleep(1.0)
        x6 = boat_x(game)
        check(abs(x6 - x5) < 2, "a shoulder held over OPTIONS moved the boat after it (%.0f -> %.0f)" % (x5, x6))
        pad.send("release rightshoulder", "press rightshoulder", settle=0.6)
        pad.send("release rightshoulder", settle=0.4)
        check(boat_x(game) > x6 + 10, "the shoulder pressed again did not move the boat")

        # Start pauses; the paused game window takes the focus; Start again resumes.
        pad.tap("start", settle=0.4)
        x, y, w, h = FORM1["Label8"]
        check(wait_until(lambda: game.count("Form1", (x, y, w, h), yellowish) > 150, 5), "Start did not pause the trip")
        check(clock_stands(game, 1.2), "the clock runs while paused by the pad")
        check(focus_on(game, "Form1", FORM1_TARGETS[4]), "no focus on the paused game window")
        game.shot("paused", "Form1")
        pad.tap("start", settle=0.4)
        check(clock_moves(game, 1.2), "Start did not resume the trip")
        no_ring_in_play(game, "resumed")

        # QUIT from the pad: the question starts on No, and B answers No.
        pad.tap("start", settle=0.4)
        for _ in range(4):
            pad.tap("dpdown", settle=0.1)
        check(focus_on(game, "Form1", FORM1["Command3"]), "the d-pad did not reach QUIT")
        pad.tap("a")
        game.wait_shown({"Form1", "msgbox"})
        check(focus_on(game, "msgbox", MSGBOX["no"]), "the question does not start on No")
        pad.tap("b")
        game.wait_shown({"Form1"})
        pad.tap("start", settle=0.4)

        # The trip won: GO SHOPPING, an item's dialog and back, then Go fishing!
        game.key("F9")
        game.wait_shown({"Form1", "splash"}, timeout=8)
        check(focus_on(game, "splash", SPLASH["cmdnew"]), "no focus on GO SHOPPING")
        pad.tap("a")
        game.wait_shown({"Form2"})
        check(focus_on(game, "Form2", FORM2["item1"]), "no focus on the shop's first item")
        pad.tap("a")
        game.wait_shown({"Form2", "Form3"})
        pad.tap("b")
        game.wait_shown({"Form2"})
        for move in ["dpdown"] * 3 + ["dpright"] * 6:
            pad.tap(move, settle=0.1)
        check(focus_on(game, "Form2", FORM2["Command2"]), "the d-pad did not reach Go fishing!")
        game.shot("shop", "Form2")
        pad.tap("a")
        game.wait_shown({"Form1"})
        check(clock_moves(game, 2.5), "trip 2 does not run")

        # QUIT, Yes from the pad ends the program.
        pad.tap("start", settle=0.4)
        check(focus_on(game, "Form1", FORM1["Command3"]), "the focus did not stay on QUIT")
        pad.tap("a")
        game.wait_shown({"Form1", "msgbox"})
        pad.tap("dpleft")
        check(focus_on(game, "msgbox", MSGBOX["yes"]), "the d-pad did not move to Yes")
        pad.tap("a", settle=0)
        game.expect_exit(1.5, 0, "QUIT, Yes from the pad")


# ----------------------------------------------------------------- crossings
# Where the program's capabilities meet: an input arriving as a window comes
# to the front, a change of size or of full screen while a dialog is up, the
# player leaving in the middle of a trip. Each cell is a window state, an
# input and a size, and every cell checks the same things: nothing is
# pressed, bought or started by an input meant for another window; the window
# in front stays in front and its way out works by mouse; the trip's clock
# stands while the trip cannot be seen; the program lives, or ends with
# status 0 when asked.


class OtherProgram:
    """Another program's window, taking the keyboard focus from the game."""

    def __init__(self, screen):
        self.d = screen.d
        self.win = screen.root.create_window(0, 0, 200, 150, 0, X.CopyFromParent, X.InputOutput, X.CopyFromParent,
                                             background_pixel=screen.d.screen().white_pixel)
        self.win.set_wm_name("another program")
        self.win.map()
        self.d.sync()
        time.sleep(0.3)
        self.win.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.d.sync()

    def close(self):
        self.win.destroy()
        self.d.sync()


def toplevel(screen, win):
    """The window's ancestor among the screen's top windows (its frame under a window manager)."""
    while True:
        parent = win.query_tree().parent
        if parent.id == screen.root.id:
            return win
        win = parent


def on_top(game, name):
    """Whether `name` is stacked above every other shown window of the game."""
    order = [c.id for c in game.screen.root.query_tree().children]
    tops = {n: toplevel(game.screen, w.win).id for n, w in game.shown().items()}
    return all(order.index(tops[name]) > order.index(t) for n, t in tops.items() if n != name)


def form1_map(game):
    """Layout pixels to the game window's screen pixels: its zoom and where the layout stands."""
    _, _, w, h = game.window("Form1").geometry()
    g = game.screen.root.get_geometry()
    if (w, h) == (g.width, g.height):  # full screen: the largest eighth that fits, centred
        z = math.floor(min(w / 788.0, h / 551.0) * 8) / 8
        return z, (w - edge(788, z)) // 2, (h - edge(551, z)) // 2
    return game.zoom, 0, 0


def form1_rect(game, rect):
    z, sx, sy = form1_map(game)
    x, y, w, h = to_screen(rect, z)
    return (x + sx, y + sy, w, h)


def form1_click(game, rect, settle=0.25):
    x, y, w, h = form1_rect(game, rect)
    game.click_at("Form1", x + w // 2, y + h // 2, settle)


def paused_shown(game):
    z = form1_map(game)[0]
    return game.count("Form1", form1_rect(game, FORM1["Label8"]), yellowish) > 150 * z * z


def hammer(pad, button, seconds, until=None):
    """A couch player tapping a button every 150 ms; stops early once `until` holds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pad.send("press " + button, settle=0.075)
        pad.send("release " + button, settle=0.075)
        if until and until():
            return True
    return until() if until else True


def minimise(game, name):
    """What the window manager does when the player minimises a window."""
    win = game.window(name).win
    change = game.d.intern_atom("WM_CHANGE_STATE")
    event = protocol.event.ClientMessage(window=win, client_type=change, data=(32, [3, 0, 0, 0, 0]))
    game.screen.root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    game.d.sync()


def restore(game, win):
    """The player picks the window again in the task bar (the window manager activates it)."""
    active = game.d.intern_atom("_NET_ACTIVE_WINDOW")
    event = protocol.event.ClientMessage(window=win, client_type=active, data=(32, [2, X.CurrentTime, 0, 0, 0]))
    game.screen.root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    game.d.sync()


def leaving_cells(game):
    """The player leaves a running trip: it pauses as P pauses it and waits for P, Start or Escape."""
    check(clock_moves(game), "the trip clock does not run")
    other = OtherProgram(game.screen)
    check(wait_until(lambda: paused_shown(game), 3), "the trip did not pause when another program took the focus")
    check(clock_stands(game), "the clock runs while the player is in another program")
    other.close()
    form1_click(game, FORM1["play"], settle=0.5)  # back to the game
    check(paused_shown(game) and clock_stands(game, 1.0), "coming back to the game resumed the trip by itself")
    game.key("Escape", settle=0.3)
    check(wait_until(lambda: not paused_shown(game), 3) and clock_moves(game), "Escape did not resume the trip")
    game.key("Escape", settle=0.3)
    check(wait_until(lambda: paused_shown(game), 3) and clock_stands(game), "Escape did not pause the trip")
    game.key("Escape", settle=0.3)
    check(wait_until(lambda: not paused_shown(game), 3), "Escape did not resume the trip a second time")
    if game.screen.wm:
        client = game.window("Form1").win
        minimise(game, "Form1")
        check(wait_until(lambda: "Form1" not in game.shown_names(), 3), "the game window was not minimised")
        time.sleep(1.5)
        restore(game, client)
        game.wait_shown({"Form1"})
        check(paused_shown(game) and clock_stands(game), "minimised, the trip did not pause (or resumed on its own)")
        game.key("p", settle=0.3)
        check(wait_until(lambda: not paused_shown(game), 3) and clock_moves(game), "P did not resume after minimising")


# The windows that come up over a running trip: the button that brings each
# and its way out by mouse.
OVER_TRIP = {"OPTIONS": ("Command1", "opts", OPTS["Command2"]), "HELP": ("Command2", "about", ABOUT["Command1"]),
             "RESTART": ("Command4", "msgbox", MSGBOX["no"]), "QUIT": ("Command3", "msgbox", MSGBOX["no"])}
# The changes of size a player makes while one is up (every window by each,
# the full product sampled so that each window meets each kind of change).
SIZE_KEYS = {"F11": ["F11"], "Alt+Enter": ["Alt_L", "Return"], "zoom in": ["Control_L", "equal"],
             "zoom out": ["Control_L", "minus"]}
CROSS_TRIP = [("OPTIONS", "F11"), ("HELP", "Alt+Enter"), ("RESTART", "zoom in"), ("QUIT", "F11"),
              ("OPTIONS", "leave full screen"), ("QUIT", "leave full screen"), ("HELP", "zoom in"),
              ("RESTART", "Alt+Enter")]


def full_screen(game):
    _, _, w, h = game.window("Form1").geometry()
    g = game.screen.root.get_geometry()
    return (w, h) == (g.width, g.height)


def set_full_screen(game, on):
    if full_screen(game) != on:
        game.chord(["F11"], settle=0.5)
    check(wait_until(lambda: full_screen(game) == on, 10, step=0.25),
          "F11 did not %s full screen" % ("enter" if on else "leave"))
    time.sleep(0.5)


def front_survives(game, front, behind, way_out, what, after=None):
    """`front` is shown over `behind`, stacked on top, and its way out by mouse
    works (leaving `after` shown: `behind` unless said)."""
    check(game.alive(), "the program ended: %s" % what)
    time.sleep(0.8)
    behind = {behind} if isinstance(behind, str) else set(behind)
    check(game.shown_names() == behind | {front},
          "%s: the windows changed to %s" % (what, sorted(game.shown_names())))
    check(wait_until(lambda: on_top(game, front), 3), "%s: %s is buried under %s" % (what, front, sorted(behind)))
    game.zoom = read_zoom(game, front)
    game.click_control(front, way_out)
    check(wait_until(lambda: game.shown_names() == (after or behind), 3),
          "%s: the way out of %s by mouse did nothing (shown: %s)" % (what, front, sorted(game.shown_names())))


def size_cells(game):
    for window, change in CROSS_TRIP:
        what = "%s over a trip, %s" % (window, change)
        button, name, way_out = OVER_TRIP[window]
        if change == "leave full screen":
            set_full_screen(game, True)
        form1_click(game, FORM1[button])
        game.wait_shown({"Form1", name})
        if change == "leave full screen":
            game.chord(["F11"], settle=0.5)
        else:
            game.chord(SIZE_KEYS[change], settle=0.5)
        front_survives(game, name, "Form1", way_out, what)
        if change.startswith("zoom"):
            game.chord(["Control_L", "minus"], settle=0.5)
        set_full_screen(game, False)
        game.zoom = read_zoom(game, "Form1")
        check(game.zoom == 1, "%s: the game window did not come back to 1x" % what)
        check(not paused_shown(game) and clock_moves(game), "%s: the trip does not go on" % what)
        print("    %-40s ok" % what)


@contextlib.contextmanager
def crossing_game(screen, binary, outdir, name, speed=1, wait=2.5):
    """A new game with a pad plugged in, `wait` seconds into its first trip."""
    pad = Pad(outdir, name)
    with Game(screen, binary, outdir, name, speed=speed, extra_env=pad.env()) as game:
        pad.game = game
        new_game(game)
        pad.send("plug")
        time.sleep(wait)  # past the opening banner
        yield game, pad


def scenario_crossings_lost(screen, binary, outdir):
    with crossing_game(screen, binary, outdir, "crossings_lost") as (game, pad):
        leaving_cells(game)
        size_cells(game)
        paused_cells(game)
        # A trip lost while the player hammers A (and holds a game key): GAME OVER stays up.
        xtest.fake_input(game.d, X.KeyPress, game.d.keysym_to_keycode(XK.string_to_keysym("Left")))
        game.d.sync()
        game.key("F8")
        check(hammer(pad, "a", 15, until=lambda: game.shown_names() == {"Form1", "splash"}),
              "the trip did not end under a hammered A (shown: %s)" % sorted(game.shown_names()))
        hammer(pad, "a", 2.5)
        xtest.fake_input(game.d, X.KeyRelease, game.d.keysym_to_keycode(XK.string_to_keysym("Left")))
        game.d.sync()
        time.sleep(0.5)
        check(game.shown_names() == {"Form1", "splash"},
              "A hammered across the trip's end pressed a button on GAME OVER (shown: %s)" % sorted(game.shown_names()))
        game.shot("game-over-hammered", "splash")
        # Full screen behind GAME OVER: it stays in front, and PLAY AGAIN by mouse starts a new game.
        set_full_screen(game, True)
        front_survives(game, "splash", "Form1", SPLASH["cmdnew"], "GAME OVER, F11")
        game.shot("play-again-full-screen", "Form1")
        check(clock_moves(game, 4), "PLAY AGAIN in full screen did not start a trip")
        set_full_screen(game, False)
        game.close_box("Form1", settle=0)
        game.expect_exit(1.0, 0, "closing the game window")


def paused_cells(game):
    """The trip paused: full screen and back, another program and back, and
    the game window's close box behind OPTIONS leave it paused and working."""
    # A key held through a pause counts again only once it is pressed again.
    x_key = game.d.keysym_to_keycode(XK.string_to_keysym("x"))
    xtest.fake_input(game.d, X.KeyPress, x_key)
    game.d.sync()
    time.sleep(0.4)
    game.key("p", settle=0.3)
    game.key("p", settle=0.3)
    x0 = boat_x(game)
    time.sleep(0.8)
    x1 = boat_x(game)
    xtest.fake_input(game.d, X.KeyRelease, x_key)
    game.d.sync()
    check(abs(x1 - x0) < 2, "X held through a pause moved the boat after it (%.0f -> %.0f)" % (x0, x1))
    game.key("p", settle=0.3)
    check(wait_until(lambda: paused_shown(game), 3), "P did not pause the trip")
    for keys in (["F11"], ["Alt_L", "Return"]):
        game.chord(keys, settle=0.5)
        check(wait_until(lambda: paused_shown(game), 10, step=0.25) and clock_stands(game),
              "paused, %s: PAUSED is not shown or the clock runs" % "+".join(keys))
    set_full_screen(game, False)
    other = OtherProgram(game.screen)
    time.sleep(0.8)
    other.close()
    form1_click(game, FORM1["play"], settle=0.5)
    check(paused_shown(game) and clock_stands(game), "paused, the player came back from another program: the trip runs")
    # Behind OPTIONS the game window takes no close: the program lives and OPTIONS works.
    form1_click(game, FORM1["Command1"])
    game.wait_shown({"Form1", "opts"})
    game.close_box("Form1", settle=0.5)
    check(game.alive(), "the game window's close box behind OPTIONS ended the program")
    front_survives(game, "opts", "Form1", OPTS["Command2"], "OPTIONS over a paused trip, the game window's close box")
    # OK let the trip go (it clears the pause); P is back to what it was.
    if paused_shown(game):
        game.key("p", settle=0.3)
    check(clock_moves(game), "the trip does not run after the paused cells")
    print("    %-40s ok" % "paused: full screen, leaving, close box")


def scenario_crossings_ending(screen, binary, outdir):
    with crossing_game(screen, binary, outdir, "crossings_ending", speed=4, wait=1.0) as (game, pad):
        # The last trip won with A hammered from the trip's end through WELL
        # DONE and the whole ending: PLAY AGAIN, when it comes back, is not pressed.
        game.key("F10")
        game.key("F9")
        bright = lambda p: p[0] > 180 and p[1] > 180 and p[2] > 180  # noqa: E731
        check(hammer(pad, "a", 60, until=lambda: "splash" in game.shown_names() and
                     game.grab("splash").count(SPLASH["cmdnew"], bright) > 200),
              "the ending never showed PLAY AGAIN under a hammered A (shown: %s)" % sorted(game.shown_names()))
        hammer(pad, "a", 1.0)
        time.sleep(0.5)
        check(game.shown_names() == {"splash"}, "A hammered through the ending pressed PLAY AGAIN (shown: %s)" %
              sorted(game.shown_names()))
        game.shot("ending-hammered", "splash")
        game.click_control("splash", SPLASH["cmdquit"], settle=0)
        game.expect_exit(1.0, 0, "QUIT after the ending")


def scenario_crossings_won(screen, binary, outdir):
    with crossing_game(screen, binary, outdir, "crossings_won") as (game, pad):
        # A trip won while the player hammers A: the intermission stays up.
        game.key("F9")
        check(hammer(pad, "a", 15, until=lambda: "splash" in game.shown_names()),
              "the trip did not end under a hammered A (shown: %s)" % sorted(game.shown_names()))
        hammer(pad, "a", 2.5)
        time.sleep(0.5)
        check(game.shown_names() == {"Form1", "splash"},
              "A hammered across a won trip's end pressed on (shown: %s)" % sorted(game.shown_names()))
        # Full screen behind the intermission: it stays in front and GO SHOPPING works by mouse.
        game.chord(["Alt_L", "Return"], settle=0.5)
        check(game.alive(), "the program ended on Alt+Enter")
        time.sleep(0.8)
        check(wait_until(lambda: on_top(game, "splash"), 3), "WELL DONE is buried under the full-screen game window")
        game.click_control("splash", SPLASH["cmdnew"])
        check(wait_until(lambda: "Form2" in game.shown_names(), 5), "GO SHOPPING by mouse did nothing in full screen")
        game.wait_shown({"Form2"})
        shop = game.grab("Form2")
        # A chosen by the player opens an item's dialog on CANCEL; A hammered
        # as it opens buys nothing.
        time.sleep(0.8)
        check(focus_on(game, "Form2", FORM2["item1"]), "no focus on the shop's first item")
        pad.tap("a", settle=0.1)
        check(wait_until(lambda: game.shown_names() == {"Form2", "Form3"}, 3), "A on an item opened no dialog")
        hammer(pad, "a", 0.3)
        check(game.shown_names() == {"Form2", "Form3"},
              "A pressed as the purchase dialog opened answered it (shown: %s)" % sorted(game.shown_names()))
        check(focus_on(game, "Form3", FORM3["Command2"]), "the purchase dialog does not open on CANCEL")
        # A zoom step over the dialog: it stays in front, and CANCEL works by mouse.
        game.chord(SIZE_KEYS["zoom in"], settle=0.5)
        front_survives(game, "Form3", "Form2", FORM3["Command2"], "the purchase dialog, zoom in")
        game.chord(["Control_L", "minus"], settle=0.5)
        game.zoom = read_zoom(game, "Form2")
        check(same_region(shop, game.grab("Form2"), FORM2["item1"]), "the item was bought")
        # The refusal over the shop, with a zoom step: it stays in front and OK works.
        game.click_control("Form2", FORM2["item0"])
        game.wait_shown({"Form2", "Form3"})
        game.click_control("Form3", FORM3["Command1"])
        check(wait_until(lambda: "msgbox" in game.shown_names(), 3), "no refusal for an item too dear")
        game.wait_shown({"Form2", "Form3", "msgbox"})
        game.chord(SIZE_KEYS["zoom in"], settle=0.5)
        front_survives(game, "msgbox", ("Form2", "Form3"), MSGBOX["ok"], "the refusal, zoom in", after={"Form2"})
        game.chord(["Control_L", "minus"], settle=0.5)
        game.zoom = read_zoom(game, "Form2")
        # Go fishing!: the trip runs in full screen still, and leaving it pauses it.
        game.click_control("Form2", FORM2["Command2"])
        game.wait_shown({"Form1"})
        check(clock_moves(game, 4), "trip 2 does not run")
        set_full_screen(game, False)
        time.sleep(2.5)
        leaving_cells(game)
        game.close_box("Form1", settle=0)
        game.expect_exit(1.0, 0, "closing the game window on trip 2")


# ----------------------------------------------------------------- zoom

ZOOM_STEPS = [1, 1.5, 2, 2.5, 3, 4]


def edge(v, z):
    """The screen pixel where layout pixel v starts (factors are exact in binary)."""
    return int(math.ceil(v * z))


def to_screen(rect, z):
    x, y, w, h = rect
    return (edge(x, z), edge(y, z), edge(x + w, z) - edge(x, z), edge(y + h, z) - edge(y, z))


def read_zoom(game, name):
    """The factor (in eighths) that gives the window its width."""
    _, _, w, _ = game.window(name).geometry()
    for k in range(8, 41):
        if edge(SIZES[name][0], k / 8.0) == w:
            return k / 8.0
    raise Failure("%s is %d pixels wide: no zoom of its layout" % (name, w))


def check_zoomed_sizes(game, z):
    for name, win in game.shown().items():
        _, _, w, h = win.geometry()
        lw, lh = SIZES[name]
        heights = (270, 346) if name == "splash" else (lh,)
        check(w == edge(lw, z) and h in [edge(v, z) for v in heights],
              "%s is %dx%d at %gx, not %dx%d" % (name, w, h, z, edge(lw, z), edge(heights[-1], z)))


def check_mapping(game, z, shift=0):
    """OPTIONS answers on its first and last screen pixels and not one pixel outside.

    Under a platform scale factor Qt itself turns a screen pixel into a layout
    position by rounding (screen pixel 2n - 1 is layout pixel n at twice the
    pixels): `shift` moves the expected edges by that much."""
    x, y, w, h = to_screen(SPLASH["Command1"], z)
    x, y = x - shift, y - shift
    for px, py in ((x, y), (x + w - 1, y + h - 1)):
        game.click_at("splash", px, py)
        check(wait_until(lambda: game.shown_names() == {"splash", "opts"}, 3),
              "a click on screen pixel (%d, %d), inside OPTIONS at %gx, did nothing" % (px, py, z))
        game.key("Escape")
        game.wait_shown({"splash"})
    for px, py in ((x - 1, y + h // 2), (x + w // 2, y + h)):
        game.click_at("splash", px, py, settle=0.3)
        check(game.shown_names() == {"splash"},
              "a click on screen pixel (%d, %d), outside OPTIONS at %gx, opened %s" % (px, py, z, sorted(game.shown_names())))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    check(fields[0] == b"P6" and fields[3] == b"255", "%s is not a plain 8-bit PPM" % path)
    w, h, pixels = int(fields[1]), int(fields[2]), data[pos + 1:]
    check(len(pixels) == w * h * 3, "%s is cut short" % path)
    return w, h, pixels


def check_crisp(game, z, label):
    """The play field on screen against the same frame drawn at that size, and
    against the 1x frame blown up: the first must match, the blow-ups lose."""
    fx, fy, fw, fh = to_screen(FORM1["play"], z)
    game.key("p", settle=0.5)  # paused: the frame stands still

    def dumped():
        """Both fields written, the large one at the new size (its pictures
        are drawn in the background, seconds on a busy machine)."""
        paths = [os.path.join(game.outdir, f) for f in ("field-large.ppm", "field-1x.ppm")]
        for path in paths:
            if os.path.exists(path):
                os.remove(path)
        game.key("F7", settle=0.3)
        if not wait_until(lambda: all(os.path.exists(p) for p in paths), 2):
            return False
        time.sleep(0.2)
        try:
            return read_ppm(paths[0])[:2] == (fw, fh) and read_ppm(paths[1])[:2] == (640, 512)
        except Exception:  # still being written
            return False
    wait_until(dumped, 20, step=0.5)
    px = game.shot("crisp-" + label, "Form1")
    lw, lh, large = read_ppm(os.path.join(game.outdir, "field-large.ppm"))
    sw, sh, small = read_ppm(os.path.join(game.outdir, "field-1x.ppm"))
    check((lw, lh) == (fw, fh), "the large field is %dx%d, the play field on screen %dx%d" % (lw, lh, fw, fh))
    # PAUSED is a label over the field, not part of the frame.
    px0, py0, pw, ph = to_screen(FORM1["Label8"], z)
    paused = (px0 - fx, py0 - fy, pw, ph)
    scale = fw / 640.0

    def small_at(x, y):
        i = (y * sw + x) * 3
        return small[i], small[i + 1], small[i + 2]

    def bilinear(X, Y):
        u, v = (X + 0.5) / scale - 0.5, (Y + 0.5) / scale - 0.5
        x0, y0 = max(0, min(sw - 2, int(math.floor(u)))), max(0, min(sh - 2, int(math.floor(v))))
        a, b = min(1.0, max(0.0, u - x0)), min(1.0, max(0.0, v - y0))
        p = [small_at(x0, y0), small_at(x0 + 1, y0), small_at(x0, y0 + 1), small_at(x0 + 1, y0 + 1)]
        return tuple((1 - a) * (1 - b) * p[0][c] + a * (1 - b) * p[1][c] + (1 - a) * b * p[2][c] + a * b * p[3][c]
                     for c in range(3))

    def large_at(x, y):
        i = (y * lw + x) * 3
        return large[i], large[i + 1], large[i + 2]

    # Flat sky and sea look the same however they are drawn: the comparison
    # is made where the frame has detail (a step of more than 24 to the next
    # pixel right or down), where a blow-up shows its blocks or its blur.
    totals = {"drawn at size": 0.0, "nearest blow-up": 0.0, "smooth blow-up": 0.0}
    n = 0
    for Y in range(0, fh - 1, 2):
        for X in range(0, fw - 1, 2):
            if paused[0] - 2 <= X < paused[0] + paused[2] + 2 and paused[1] - 2 <= Y < paused[1] + paused[3] + 2:
                continue
            want = large_at(X, Y)
            right, down = large_at(X + 1, Y), large_at(X, Y + 1)
            if max(abs(want[c] - o[c]) for o in (right, down) for c in range(3)) <= 24:
                continue
            seen = px.at(fx + X, fy + Y)
            near = small_at(min(sw - 1, int(X / scale)), min(sh - 1, int(Y / scale)))
            smooth = bilinear(X, Y)
            for key, other in (("drawn at size", want), ("nearest blow-up", near), ("smooth blow-up", smooth)):
                totals[key] += sum(abs(seen[c] - other[c]) for c in range(3)) / 3.0
            n += 1
    means = {k: v / n for k, v in totals.items()}
    print("    crisp %s (%dx%d, %d detail pixels): mean difference per channel %s" %
          (label, fw, fh, n, ", ".join("%s %.2f" % (k, v) for k, v in means.items())))
    check(means["drawn at size"] < 1.0, "the field on screen is not the frame drawn at %gx" % z)
    for k in ("nearest blow-up", "smooth blow-up"):
        check(means[k] > 3 * means["drawn at size"] + 8, "a %s of the 1x frame is as close as the real one" % k)
    game.key("p", settle=0.3)


# The program's own reading of the frames around each size change
# (TIDEWAKE_REPORT_FRAMES=1): how long after each zoom or full screen key the
# first frame and the first sharp frame came, and the longest wait between
# two frames. Printed as a report, not checked: it depends on the machine.
REPORT_FRAMES = {"TIDEWAKE_REPORT_FRAMES": "1"}


def print_frame_report(game):
    """Call inside the game's `with`: the last reading ends a second after its key."""
    time.sleep(1.2)
    with open(os.path.join(game.outdir, game.name + ".log")) as log:
        for line in log:
            if line.startswith(("tidewake: frames after", "tidewake: picture")):
                print("    " + line.rstrip()[len("tidewake: "):])


def scenario_zoom_steps(screen, binary, outdir):
    with Game(screen, binary, outdir, "zoom_steps", extra_env=REPORT_FRAMES, replay=True) as game:
        game.wait_shown({"splash"}, timeout=15)
        z = read_zoom(game, "splash")
        check(z == 3, "on a 3840x2400 screen the first window opens at %gx, not 3x" % z)
        game.zoom = z
        check_zoomed_sizes(game, z)
        check_mapping(game, z)
        game.shot("title-3x", "splash")
        # Down to 1x and no further, then up to 4x (the last step by Ctrl++) and no further.
        ups = [("Control_L", "equal")] * 4 + [("Control_L", "Shift_L", "equal"), ("Control_L", "equal")]
        steps = [(("Control_L", "minus"), expect) for expect in (2.5, 2, 1.5, 1, 1)] + list(zip(ups, (1.5, 2, 2.5, 3, 4, 4)))
        for keys, expect in steps:
            game.chord(list(keys), settle=0.5)
            z = read_zoom(game, "splash")
            check(z == expect, "%s gave %gx, not %gx" % ("+".join(keys), z, expect))
            game.zoom = z
            check_zoomed_sizes(game, z)
            check_mapping(game, z)
            print("    %-24s %gx: title %dx%d, mapping exact" % ("+".join(keys), z, *game.window("splash").geometry()[2:]))
        # The zoom keys on a dialog zoom it with the rest and press nothing in it.
        game.click_control("splash", SPLASH["Command1"])
        game.wait_shown({"splash", "opts"})
        before = ticked(game)
        game.chord(["Control_L", "minus"], settle=0.5)
        game.chord(["Control_L", "minus"], settle=0.5)
        game.zoom = read_zoom(game, "splash")
        check(game.zoom == 2.5 and read_zoom(game, "opts") == 2.5, "the options did not zoom with the title screen")
        check(game.shown_names() == {"splash", "opts"}, "a zoom key closed the options")
        check(wait_until(lambda: ticked(game) == before, 3), "a zoom key ticked an option: %s, was %s" % (ticked(game), before))
        game.key("Escape")
        game.wait_shown({"splash"})
        # The game window at 2x: its size, its buttons, and the play field drawn at the screen's pixels.
        game.chord(["Control_L", "minus"], settle=0.5)
        game.zoom = read_zoom(game, "splash")
        game.click_control("splash", SPLASH["cmdnew"])
        game.wait_shown({"Form1"})
        check_zoomed_sizes(game, 2)
        time.sleep(1.5)
        game.shot("trip-2x", "Form1")
        check_crisp(game, 2, "2x")
        game.chord(["Control_L", "minus"], settle=0.6)
        game.zoom = read_zoom(game, "Form1")
        check(game.zoom == 1.5, "Ctrl+- on the game window gave %gx" % game.zoom)
        check_zoomed_sizes(game, 1.5)
        check_crisp(game, 1.5, "1.5x")
        check(clock_moves(game), "the trip clock does not run after zooming")
        game.click_control("Form1", FORM1["Command1"])
        game.wait_shown({"Form1", "opts"})
        check_zoomed_sizes(game, 1.5)
        game.key("Escape")
        game.wait_shown({"Form1"})
        print_frame_report(game)


def scenario_full_screen(screen, binary, outdir):
    with Game(screen, binary, outdir, "full_screen", extra_env=REPORT_FRAMES) as game:
        game.wait_shown({"splash"}, timeout=15)
        game.zoom = read_zoom(game, "splash")
        check(game.zoom == 3, "on a 3840x2160 screen the first window opens at %gx, not 3x" % game.zoom)
        game.click_control("splash", SPLASH["cmdnew"])
        game.wait_shown({"Form1"})
        time.sleep(4.0)  # past the trip's opening banner
        # Into full screen and out while the trip runs, for the frame report:
        # the frames must go on through both.
        for size in ((3840, 2160), (edge(788, 3), edge(551, 3))):
            game.key("F11", settle=0.3)
            wait_until(lambda: game.window("Form1").geometry()[2:] == size, 10, step=0.25)
            time.sleep(1.5)
        game.key("p")  # held still: grabbing a 4K screen is slow, and the trip must not run out meanwhile
        for keys in (["F11"], ["Alt_L", "Return"]):
            game.chord(keys, settle=0.5)
            # The first frame at a new size draws every picture afresh: give it time.
            wait_until(lambda: game.window("Form1").geometry()[2:] == (3840, 2160), 10, step=0.25)
            _, _, w, h = game.window("Form1").geometry()
            check((w, h) == (3840, 2160), "%s: the game window is %dx%d, not the whole screen" % ("+".join(keys), w, h))
            z = math.floor(min(3840 / 788.0, 2160 / 551.0) * 8) / 8
            sx, sy = (3840 - edge(788, z)) // 2, (2160 - edge(551, z)) // 2
            def seen():
                return (game.pixel("Form1", 5, 1000), game.pixel("Form1", 3835, 1000),
                        game.pixel("Form1", sx + edge(28, z), sy + edge(28, z)))

            def shown_full():
                left, right, sky = seen()
                return left == (0, 0, 128) and right == (0, 0, 128) and sky[2] > 150
            check(wait_until(shown_full, 10, step=0.25),
                  "the centred game and the navy sides are not shown: left, right, sky %s" % (seen(),))
            if keys == ["F11"]:
                game.shot("full-screen", "Form1")
            # OPTIONS where the centred layout puts it.
            x, y, bw, bh = to_screen(FORM1["Command1"], z)
            game.click_at("Form1", sx + x + bw // 2, sy + y + bh // 2)
            game.wait_shown({"Form1", "opts"})
            game.key("Escape")
            game.wait_shown({"Form1"})
            game.chord(keys, settle=0.5)
            wait_until(lambda: game.window("Form1").geometry()[2:] == (edge(788, 3), edge(551, 3)), 10, step=0.25)
            check_zoomed_sizes(game, 3)
            # The new size is drawn a moment later (seconds on a busy machine):
            # until then the window shows what the full screen left there.
            check(wait_until(lambda: game.pixel("Form1", edge(30, 3), edge(30, 3))[2] > 150, 15, step=0.25),
                  "%s: the game window is not drawn again at 3x" % "+".join(keys))
        # The keyboard is still the game's: P shows or takes away PAUSED
        # (leaving the options may itself have let the trip go on).
        label = to_screen(FORM1["Label8"], game.zoom)

        def paused():
            return game.count("Form1", label, yellowish) > 150 * game.zoom ** 2
        was = paused()
        game.key("p")
        check(wait_until(lambda: paused() != was, 5), "P does not reach the game after full screen")
        if not was:
            game.key("p")
            check(wait_until(lambda: not paused(), 5), "P does not resume the trip after full screen")
        check(clock_moves(game), "the trip does not run after full screen")
        print_frame_report(game)


def scenario_hidpi(screen, binary, outdir):
    # Twice the pixels per layout pixel from the platform, not from the zoom keys.
    with Game(screen, binary, outdir, "hidpi", extra_env={"QT_SCALE_FACTOR": "2"}) as game:
        game.wait_shown({"splash"}, timeout=15)
        game.zoom = read_zoom(game, "splash")
        check(game.zoom == 2, "at QT_SCALE_FACTOR=2 on 2560x2048 the title screen is %gx its layout, not 2x" % game.zoom)
        check_zoomed_sizes(game, 2)
        check_mapping(game, 2, shift=1)
        game.click_control("splash", SPLASH["cmdnew"])
        game.wait_shown({"Form1"})
        check_zoomed_sizes(game, 2)
        time.sleep(1.0)
        check_crisp(game, 2, "hidpi")
        frames_whole(game, "the game window at twice the pixels")
        game.close_box("Form1", settle=0)
        game.expect_exit(1.0, 0, "closing the game window")


# ----------------------------------------------------------------- the look
# The windows round the play field as a player sees them, at 1x (a 1280x1024
# screen) and at 3x (3840x2400): every dialog, message box and the ending is
# shot, and what pixels can tell is checked.

FORM3_TEXT = {"Label2": (8, 8, 337, 177), "Label3": (8, 192, 113, 25), "Label4": (128, 192, 217, 25)}
MSGBOX_TITLE = (8, 3, 324, 29)
MSGBOX_TEXT = (24, 44, 292, 50)
TRACKS = [(656 + 40 * i, 320, 32, 32) for i in range(3)]
LIST_FRAME = (128, 128, 255)


def line_width(z):
    """A frame line's thickness in screen pixels: the zoom rounded, halves to even."""
    return max(1, int(round(z)))


def frames_whole(game, what, timeout=5):
    """The inventory list's frame and the selected track's frame read whole at
    the game window's size: no label over their top edges, and as thick as the
    zoom makes every other line. A window just grown is given `timeout`
    seconds to be painted."""
    end = time.monotonic() + timeout
    while True:
        try:
            return frames_checked(game, what)
        except Failure:
            if time.monotonic() >= end:
                raise
            time.sleep(0.25)


def frames_checked(game, what):
    z, sx, sy = form1_map(game)
    t = line_width(z)
    x, y, w, h = form1_rect(game, FORM1["List1"])
    px = game.grab_rect("Form1", (x, y, w, h))
    for name, rows in (("top", range(t)), ("bottom", range(h - t, h))):
        bad = sum(1 for r in rows for c in range(w) if px.at(c, r) != LIST_FRAME)
        check(bad == 0, "%s: %d pixels of the item list's %s frame (%d px thick) are not its colour (%s at its start)" % (what, bad, name, t, px.at(0, rows[0])))

    def framed(rect):
        x, y, w, h = form1_rect(game, rect)
        px = game.grab_rect("Form1", (x, y, w, h))
        white = (255, 255, 255)
        sides = [(c, r) for r in list(range(t)) + list(range(h - t, h)) for c in range(w)]
        sides += [(c, r) for c in list(range(t)) + list(range(w - t, w)) for r in range(h)]
        return all(px.at(c, r) == white for c, r in sides)
    check(any(framed(r) for r in TRACKS), "%s: no jukebox track shows a whole %d px white frame" % (what, t))


def on_screen(game):
    g = game.screen.root.get_geometry()
    for name, win in game.shown().items():
        x, y, w, h = win.geometry()
        check(x >= 0 and y >= 0 and x + w <= g.width and y + h <= g.height,
              "%s stands at (%d, %d), %dx%d: not wholly on the %dx%d screen" % (name, x, y, w, h, g.width, g.height))


def ink_span(px, rect, predicate):
    """The first and last column and row of rect in which predicate holds (None if nowhere)."""
    x0, y0, w, h = rect
    cols = [x for x in range(x0, x0 + w) if any(predicate(px.at(x, y)) for y in range(y0, y0 + h))]
    if not cols:
        return None
    rows = [y for y in range(y0, y0 + h) if any(predicate(px.at(x, y)) for x in range(cols[0], cols[-1] + 1))]
    return cols[0], cols[-1], rows[0], rows[-1]


def centred_in(px, rect, predicate, z, what, middle=True):
    span = ink_span(px, rect, predicate)
    check(span is not None, "%s: no words to be seen" % what)
    x0, y0, w, h = rect
    left, right = span[0] - x0, x0 + w - 1 - span[1]
    top, bottom = span[2] - y0, y0 + h - 1 - span[3]
    check(abs(left - right) <= 3 * z, "%s: not centred (%d px to the left, %d to the right)" % (what, left, right))
    if middle:
        check(abs(top - bottom) <= 6 * z, "%s: not in the middle (%d px above, %d below)" % (what, top, bottom))


def message_box_reads(game, what):
    """The title inside the box (with no window manager the only place it is
    seen) and a short text centred under it."""
    z = game.zoom
    px = game.grab("msgbox")
    title = to_screen(MSGBOX_TITLE, z)
    check(px.count(title, yellowish) > 60 * z * z, "%s: the title cannot be seen inside the box" % what)
    return px, to_screen(MSGBOX_TEXT, z)


def shot_over(game, label, names):
    """A shot of several windows together, as they stand on the screen (frames included)."""
    boxes = []
    for n in names:
        top = toplevel(game.screen, game.window(n).win)
        g = top.get_geometry()
        t = top.translate_coords(game.screen.root, 0, 0)
        boxes.append((-t.x, -t.y, g.width, g.height))
    x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
    x1, y1 = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
    game.shots += 1
    path = os.path.join(game.outdir, "%s-%02d-%s.png" % (game.name, game.shots, label))
    Pixels(x1 - x0, y1 - y0, game.screen.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF).data).save(path)


def shot_painted(game, label, name, rect):
    """A shot once the window's picture is painted (at a new size its
    pictures are drawn meanwhile, and the window shows black until then)."""
    x, y, w, h = to_screen(rect, game.zoom)
    check(wait_until(lambda: game.pixel(name, x + w // 2, y + h // 2) != (0, 0, 0), 15, step=0.25),
          "%s: its picture is never painted" % name)
    game.shot(label, name)


def look(screen, binary, outdir, z):
    name = "look_%dx" % z
    with Game(screen, binary, outdir, name, speed=2) as game:
        game.wait_shown({"splash"}, timeout=15)
        game.zoom = read_zoom(game, "splash")
        check(game.zoom == z, "the title screen opens at %gx, not %dx" % (game.zoom, z))
        shot_painted(game, "title", "splash", SPLASH["Picture1"])
        game.click_control("splash", SPLASH["Command1"])
        game.wait_shown({"splash", "opts"})
        game.shot("options", "opts")
        game.key("Escape")
        game.wait_shown({"splash"})
        game.click_control("splash", SPLASH["Command2"])
        game.wait_shown({"splash", "about"})
        game.shot("help", "about")
        game.key("Escape")
        game.wait_shown({"splash"})
        game.click_control("splash", SPLASH["cmdnew"])
        game.wait_shown({"Form1"})
        check_zoomed_sizes(game, z)
        time.sleep(0.5)
        frames_whole(game, "the game window at %dx" % z)
        game.shot("trip", "Form1")
        for button, label, text in (("Command4", "restart", "Do you want to restart the game?"),
                                    ("Command3", "quit", "Do you want to quit?")):
            game.click_control("Form1", FORM1[button])
            game.wait_shown({"Form1", "msgbox"})
            on_screen(game)
            px, words = message_box_reads(game, "the %s question" % label)
            centred_in(px, words, yellowish, z, "the words \"%s\"" % text)
            game.shot(label, "msgbox")
            shot_over(game, label + "-over-trip", ["Form1", "msgbox"])
            game.key("Escape")
            game.wait_shown({"Form1"})
        if z == 3:
            # Every zoom step: the frames stay whole, and at 4x the windows
            # still stand on the screen.
            for keys, expect in [(("Control_L", "minus"), v) for v in (2.5, 2, 1.5, 1)] + \
                                [(("Control_L", "equal"), v) for v in (1.5, 2, 2.5, 3, 4)]:
                game.chord(list(keys), settle=0.6)
                game.zoom = read_zoom(game, "Form1")
                check(game.zoom == expect, "%s gave %gx, not %gx" % ("+".join(keys), game.zoom, expect))
                on_screen(game)
                frames_whole(game, "the game window at %gx" % expect)
        game.key("F9")
        game.wait_shown({"Form1", "splash"}, timeout=10)
        game.shot("well-done", "splash")
        game.click_control("splash", SPLASH["cmdnew"])  # GO SHOPPING
        game.wait_shown({"Form2"})
        on_screen(game)
        if z == 3:
            shot_painted(game, "shop-4x", "Form2", FORM2["item0"])
            game.chord(["Control_L", "minus"], settle=0.8)
            game.zoom = read_zoom(game, "Form2")
            on_screen(game)
        shot_painted(game, "shop", "Form2", FORM2["item0"])
        game.click_control("Form2", FORM2["item0"])
        game.wait_shown({"Form2", "Form3"})
        px = game.grab("Form3")
        text = to_screen(FORM3_TEXT["Label2"], z)
        span = ink_span(px, text, yellowish)
        check(span is not None and span[0] - text[0] >= 8 * z and span[2] - text[1] >= 6 * z,
              "the item's description stands against its box's edge: %s in %s" % (span, text))
        for label in ("Label3", "Label4"):
            centred_in(px, to_screen(FORM3_TEXT[label], z), yellowish, z, "the purchase dialog's %s" % label)
        game.shot("purchase", "Form3")
        game.click_control("Form3", FORM3["Command1"])  # BUY, too dear
        game.wait_shown({"Form2", "Form3", "msgbox"})
        on_screen(game)
        px, words = message_box_reads(game, "the shopkeeper's refusal")
        centred_in(px, words, yellowish, z, "the shopkeeper's words")
        game.shot("refusal", "msgbox")
        # The cost and the player's money stay in sight beside the refusal.
        px = game.grab("Form3")
        for label in ("Label3", "Label4"):
            rect = to_screen(FORM3_TEXT[label], z)
            check(px.count(rect, yellowish) > 40 * z * z, "the refusal covers the purchase dialog's %s" % label)
        shot_over(game, "refusal-over-purchase", ["Form3", "msgbox"])
        game.key("Return")  # the refusal closes the dialog with it
        game.wait_shown({"Form2"})
        game.click_control("Form2", FORM2["Command2"])  # Go fishing!
        game.wait_shown({"Form1"})
        game.key("F8")
        game.wait_shown({"Form1", "splash"}, timeout=10)
        game.shot("game-over", "splash")
        game.click_control("splash", SPLASH["cmdnew"])  # PLAY AGAIN
        game.wait_shown({"Form1"})
        game.key("F10")
        game.key("F9")
        game.wait_shown({"splash"}, timeout=15)
        # The ending's first words in the middle of their box; then a shot of each.
        words = to_screen((8, 192, 353, 73), z)
        check(wait_until(lambda: ink_span(game.grab("splash"), words, yellowish) is not None, 3), "the ending shows no words")
        time.sleep(0.2)
        centred_in(game.grab("splash"), words, yellowish, z, "the ending's first words")
        game.shot("ending", "splash")
        for wait in (1.6, 2.5, 2.5, 2.0, 1.7, 1.65, 1.65):
            time.sleep(wait)
            game.shot("ending", "splash")


def scenario_look_1x(screen, binary, outdir):
    look(screen, binary, outdir, 1)


def scenario_look_3x(screen, binary, outdir):
    look(screen, binary, outdir, 3)


def look_error(screen, binary, outdir, z):
    # No sound device: the error box, at the size the screen gives it.
    with Game(screen, binary, outdir, "look_error_%dx" % z, extra_env={"SDL_AUDIODRIVER": "no-such-driver"}) as game:
        game.wait_shown({"msgbox"}, timeout=15)
        game.zoom = read_zoom(game, "msgbox")
        check(game.zoom == z, "the error box opens at %gx, not %dx" % (game.zoom, z))
        on_screen(game)
        message_box_reads(game, "the sound error box")
        game.shot("error", "msgbox")
        shot_over(game, "error-framed", ["msgbox"])


def scenario_look_error_1x(screen, binary, outdir):
    look_error(screen, binary, outdir, 1)


def scenario_look_error_3x(screen, binary, outdir):
    look_error(screen, binary, outdir, 3)


# Each scenario: its name, what runs it, the screen it needs, and whether a
# window manager can change what it sees (placing, stacking, focus, close
# boxes, minimising, full screen). Under --wm only those run, unless --all.
SCENARIOS = [
    ("title_screen", scenario_title_screen, "1280x1024", True),
    ("quit_title", scenario_quit_title, "1280x1024", True),
    ("close_title", scenario_close_title, "1280x1024", True),
    ("trip", scenario_trip, "1280x1024", False),
    ("close_game_window", scenario_close_game_window, "1280x1024", True),
    ("lost_play_again", scenario_lost_play_again, "1280x1024", True),
    ("quit_game_over", scenario_quit_game_over, "1280x1024", True),
    ("won_shop", scenario_won_shop, "1280x1024", True),
    ("skip_shop", scenario_skip_shop, "1280x1024", True),
    ("ending", scenario_ending, "1280x1024", True),
    ("sound_error", scenario_sound_error, "1280x1024", True),
    ("pad", scenario_pad, "1280x1024", False),
    ("crossings_lost", scenario_crossings_lost, "1280x1024", True),
    ("crossings_won", scenario_crossings_won, "1280x1024", True),
    ("crossings_ending", scenario_crossings_ending, "1280x1024", True),
    ("zoom_steps", scenario_zoom_steps, "3840x2400", True),
    ("full_screen", scenario_full_screen, "3840x2160", True),
    ("hidpi", scenario_hidpi, "2560x2048", False),
    ("look_1x", scenario_look_1x, "1280x1024", True),
    ("look_3x", scenario_look_3x, "3840x2400", False),
    ("look_error_1x", scenario_look_error_1x, "1280x1024", True),
    ("look_error_3x", scenario_look_error_3x, "3840x2400", False),
]


# ----------------------------------------------------------------- CPU report


def cpu_seconds(pid):
    """User and system time of a process so far, in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    """The share of one core a process took over the next `seconds`."""
    cpu0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - cpu0) / (time.monotonic() - t0)


CPU_RUNS = [
    # label, screen, keys after the trip has started, the game window's size then, its zoom
    ("1x", "1280x1024", [], (788, 551), 1),
    ("2x", "2560x1600", [], (1576, 1102), 2),
    ("full screen 4K", "3840x2160", [["F11"]], (3840, 2160), 3.875),
]

# What the floor sends again of the field each frame: boxes, and their side.
FLOOR_BOXES, FLOOR_SIDE = 1, 32


def floor_share(binary, outdir, wm, size, window, zoom, seconds):
    """The share of a core `frame_floor` takes on a screen of `size` (None if
    it is not built)."""
    probe = os.path.join(os.path.dirname(binary), "tests", "window", "frame_floor")
    if not os.access(probe, os.X_OK):
        return None
    screen = Screen(outdir, wm, size)
    try:
        field = "%dx%d" % (round(640 * zoom), round(512 * zoom))
        proc = subprocess.Popen([probe, "%dx%d" % window, field, str(FLOOR_BOXES), str(FLOOR_SIDE)],
                                env=dict(os.environ, DISPLAY=screen.name, QT_QPA_PLATFORM="xcb"),
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(outdir, "frame_floor.log"), "w"))
        try:
            time.sleep(4.0)
            check(proc.poll() is None, "frame_floor ended (see frame_floor.log)")
            return cpu_share(proc.pid, seconds)
        finally:
            proc.terminate()
            proc.wait(5)
    finally:
        screen.close()


def cpu_report(binary, outdir, wm, seconds=10.0):
    print("CPU while a trip runs, %.0f s each (%s window manager)" % (seconds, "with a" if wm else "no"))
    for label, size, keys, expect, zoom in CPU_RUNS:
        if os.environ.get("TIDEWAKE_CPU_ONLY", label) != label:  # one of the labels above
            continue
        screen = Screen(outdir, wm, size)
        try:
            # The same sea every time, so that runs compare.
            with Game(screen, binary, outdir, "cpu-" + label.replace(" ", "-"),
                      extra_env={"TIDEWAKE_TEST_SEED": "7"}) as game:
                game.wait_shown({"splash"}, timeout=15)
                game.zoom = read_zoom(game, "splash")
                game.click_control("splash", SPLASH["cmdnew"])
                game.wait_shown({"Form1"})
                for k in keys:
                    game.chord(k, settle=0.5)
                got = wait_until(lambda: game.window("Form1").geometry()[2:] == expect, 10, step=0.25)
                check(got, "%s: the game window is %dx%d, not %dx%d" % ((label,) + game.window("Form1").geometry()[2:] + expect))
                time.sleep(4.0)  # past the opening banner, and the new size drawn
                server = screen.procs[0].pid
                server0 = cpu_seconds(server)
                # TIDEWAKE_CPU_PERF=1: also record where the time goes (perf, with call stacks).
                perf = None
                if os.environ.get("TIDEWAKE_CPU_PERF"):
                    perf = subprocess.Popen(["perf", "record", "-q", "-F", "1000", "--call-graph", "dwarf,32768", "-p", str(game.proc.pid),
                                             "-o", os.path.join(outdir, "perf-%s.data" % label.replace(" ", "-")),
                                             "--", "sleep", str(seconds)])
                share = cpu_share(game.proc.pid, seconds)
                if perf:
                    perf.wait()
                server_share = (cpu_seconds(server) - server0) / seconds
                check(game.alive(), "%s: the program ended during the measurement" % label)
                load = os.getloadavg()
                print("    %-15s tidewake %5.1f %% of a core   (X server %5.1f %%)   load average %.2f %.2f %.2f" %
                      ((label, 100 * share, 100 * server_share) + load))
        except Failure as e:
            print("    %-15s not measured: %s" % (label, e))
        finally:
            screen.close()
        if os.environ.get("TIDEWAKE_CPU_FLOOR") != "0":
            try:
                floor = floor_share(binary, outdir, wm, size, expect, zoom, seconds)
                if floor is not None:
                    print("    %-15s floor    %5.1f %% of a core   (a bare window showing as many frames, one small box each)" %
                          (label, 100 * floor))
            except Failure as e:
                print("    %-15s floor not measured: %s" % (label, e))
        sys.stdout.flush()
    return 0


def main():
    args = sys.argv[1:]
    wm = "--wm" in args
    cpu = "--cpu" in args
    everything = "--all" in args
    args = [a for a in args if a not in ("--wm", "--cpu", "--all")]
    if len(args) < 2:
        print(__doc__)
        return 2
    binary, outdir, wanted = os.path.abspath(args[0]), args[1], args[2:]
    outdir = os.path.join(outdir, "wm" if wm else "bare")
    os.makedirs(outdir, exist_ok=True)
    if cpu:
        return cpu_report(binary, outdir, wm)
    failed = []
    started = time.monotonic()
    chosen = [(name, run, size) for name, run, size, managed in SCENARIOS
              if ((name in wanted) if wanted else (managed or not wm or everything))]
    for name, run, size in chosen:
        screen = Screen(outdir, wm, size)
        t0 = time.monotonic()
        try:
            run(screen, binary, outdir)
            print("ok   %-18s %5.1f s" % (name, time.monotonic() - t0))
        except Exception as e:  # a check that failed, or the suite itself: either fails the scenario
            failed.append(name)
            print("FAIL %-18s %s" % (name, e if isinstance(e, Failure) else traceback.format_exc()))
            log = os.path.join(outdir, name + ".log")
            if os.path.exists(log):
                sys.stdout.write(open(log).read()[-2000:])
        finally:
            screen.close()
        sys.stdout.flush()
    print("%s: %d scenarios, %d failed, %.0f s (screenshots in %s)" %
          ("with a window manager" if wm else "without a window manager",
           len(chosen), len(failed), time.monotonic() - started, outdir))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
