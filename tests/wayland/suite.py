#!/usr/bin/python3
"""The real program on Wayland, natively, played the way a player plays it.

Starts a headless sway (wlroots' headless backend, drawn by pixman) and runs
`tidewake` on it through Qt's Wayland platform. The seat gets its pointer and
keyboard from our own client `wl_input` (the wlroots virtual pointer and
virtual keyboard protocols); the windows are read from `swaymsg -t get_tree`
and the screen from `grim`. It checks what a player sees: which windows are
shown, which is in front and takes the keys, and whether the program is
still running or has ended with status 0.

    suite.py PATH/TO/tidewake PATH/TO/wl_input OUTDIR [scenario ...]

sway refuses to run as root: run as root, the suite starts it as the user
`nobody` (setpriv) with a runtime folder of its own (mode 0700, owned by
that user); the game, grim and swaymsg reach it from root as any client.

A Wayland client cannot see where its windows stand or which is above which,
and the compositor decides both: what the X11 suite reads from the X server
this suite reads from sway (floating windows in their stacking order, the
focused one, the one in full screen) and from the screen's pixels. The
system python is used as in the X11 suite, whose layouts and checks this one
shares.
"""

import importlib.util
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

# The X11 suite's layouts, pixel checks and helpers.
_spec = importlib.util.spec_from_file_location(
    "x11_suite", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window", "suite.py"))
x11 = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(x11)
FORM1, FORM2, FORM3, MSGBOX, SIZES, SPLASH = x11.FORM1, x11.FORM2, x11.FORM3, x11.MSGBOX, x11.SIZES, x11.SPLASH
PRESS_GRACE, Failure, Pixels, check, edge = x11.PRESS_GRACE, x11.Failure, x11.Pixels, x11.check, x11.edge
to_screen, wait_until, yellowish = x11.to_screen, x11.wait_until, x11.yellowish

# The steps of zoom a window may be shown at: a window is told by its size.
ZOOMS = [1, 1.5, 2, 2.5, 3, 4]
DARK_BLUE = (0, 0, 192)  # the background of the title screen and every dialog
NAVY = (0, 0, 128)  # the game window's


def read_ppm(data):
    """Width, height and RGB bytes of a binary PPM (grim -t ppm)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    return int(fields[1]), int(fields[2]), data[pos + 1:]


class Rgb(Pixels):
    """Pixels from grim: RGB, three bytes a pixel (the X11 suite's are BGRX)."""

    def at(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.data[i:i + 3])

    def save(self, path):
        x11.write_png(path, self.w, self.h, [self.data[y * self.w * 3:(y + 1) * self.w * 3] for y in range(self.h)])


# ----------------------------------------------------------------- compositor


class Compositor:
    """A headless sway with an output of `size`, and our input client on its seat."""

    def __init__(self, outdir, wl_input, activation="smart", size=(1280, 1024)):
        self.size = size
        self.procs = []
        self.runtime = tempfile.mkdtemp(prefix="tidewake-wayland-")
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 mode %dx%d position 0 0\n" % size)
            # The keys are all the game's: sway binds none of them here.
            f.write("focus_follows_mouse no\n")
            # A program may give the keyboard to its own window that the
            # player sees (sway's own default only marks the window urgent).
            if activation:
                f.write("focus_on_window_activation %s\n" % activation)
        as_user = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            os.chown(self.runtime, user.pw_uid, user.pw_gid)
            os.chown(config, user.pw_uid, user.pw_gid)
            as_user = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups"]
        os.chmod(self.runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.log = open(os.path.join(outdir, "sway.log"), "w")
        self.procs.append(subprocess.Popen(as_user + ["sway", "-c", config], env=env, stdout=self.log,
                                           stderr=subprocess.STDOUT))

        def sockets():
            names = os.listdir(self.runtime)
            wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (wayland[0], ipc[0]) if wayland and ipc else None
        found = wait_until(sockets, 10)
        if not found:
            self.close()
            raise Failure("sway did not start (see sway.log)")
        self.env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": found[0],
                    "SWAYSOCK": os.path.join(self.runtime, found[1])}
        self.input = subprocess.Popen([wl_input, str(size[0]), str(size[1])], env=dict(os.environ, **self.env),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.procs.append(self.input)
        if self.input.stdout.readline().strip() != "ready":
            self.close()
            raise Failure("the input client found no virtual pointer and keyboard")

    def send(self, line):
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        answer = self.input.stdout.readline().strip()
        check(answer == "ok", "the input client said %r to %r" % (answer, line))

    def swaymsg(self, *args):
        out = subprocess.run(["swaymsg"] + list(args), env=dict(os.environ, **self.env), capture_output=True,
                             text=True, timeout=10)
        return out.stdout

    def views(self):
        """Every window on the output, bottom to top as sway stacks its floating
        windows (one in full screen is drawn over them, but for its own
        dialogs: the pixels tell)."""
        tree = json.loads(self.swaymsg("-t", "get_tree", "--raw"))
        found = []

        def walk(node, floating):
            if node.get("pid") and node.get("type") in ("con", "floating_con"):
                found.append(node)
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)
        walk(tree, False)
        return found

    def grab(self, rect=None):
        args = ["grim", "-t", "ppm"]
        if rect:
            args += ["-g", "%d,%d %dx%d" % rect]
        out = subprocess.run(args + ["-"], env=dict(os.environ, **self.env), capture_output=True, timeout=20)
        check(out.returncode == 0, "grim failed: %s" % out.stderr.decode(errors="replace").strip())
        w, h, data = read_ppm(out.stdout)
        return Rgb(w, h, data)

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


def name_of(title, w, h):
    """Which of the game's windows a view is, from its title and size."""
    if title == "TIDEWAKE v1.2":
        return "Form1"
    for z in ZOOMS:
        for name, (lw, lh) in SIZES.items():
            heights = (270, 346) if name == "splash" else (lh,)
            if name != "Form1" and w == edge(lw, z) and h in [edge(v, z) for v in heights]:
                if name == "msgbox" or title == "TIDEWAKE":
                    return name
    return "msgbox" if title != "TIDEWAKE" else "unknown %dx%d" % (w, h)


class View:
    def __init__(self, node):
        r, c = node["rect"], node["window_rect"]
        self.id = node["id"]
        self.title = node.get("name") or ""
        self.rect = (r["x"] + c["x"], r["y"] + c["y"], c["width"], c["height"])
        self.focused = node.get("focused", False)
        self.full = node.get("fullscreen_mode", 0) != 0

    def geometry(self):
        return self.rect


class Game:
    """One run of the real program, natively on the compositor."""

    def __init__(self, comp, binary, outdir, name, speed=1, extra_env=None):
        self.comp = comp
        self.outdir = outdir
        self.name = name
        self.shots = 0
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="wayland", TIDEWAKE_TEST_KEYS="1",
                   TIDEWAKE_TEST_SPEED=str(speed), TIDEWAKE_TEST_DUMP=outdir, **comp.env)
        env.pop("DISPLAY", None)
        env.update(extra_env or {})
        self.log = open(os.path.join(outdir, name + ".log"), "w")
        self.proc = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.last_shown = set()
        self.changed_at = time.monotonic()

    # ---- windows
    def views(self):
        """The game's shown windows by name, bottom to top."""
        out = {}
        for node in self.comp.views():
            if node.get("pid") == self.proc.pid and node.get("visible", True):
                v = View(node)
                out[name_of(v.title, v.rect[2], v.rect[3])] = v
        if set(out) != self.last_shown:
            self.last_shown = set(out)
            self.changed_at = time.monotonic()
        return out

    def shown_names(self):
        return set(self.views())

    def window(self, name):
        v = self.views().get(name)
        check(v is not None, "window %s is not shown (shown: %s)" % (name, sorted(self.shown_names())))
        return v

    def wait_shown(self, names, timeout=5):
        names = set(names)
        check(wait_until(lambda: self.shown_names() == names, timeout),
              "expected windows %s, saw %s" % (sorted(names), sorted(self.shown_names())))
        time.sleep(0.2)  # the first paint

    def settle_for_press(self):
        self.views()
        time.sleep(max(0.0, self.changed_at + PRESS_GRACE - time.monotonic()))

    def zoom(self, name):
        w = self.window(name).rect[2]
        for z in ZOOMS:
            if edge(SIZES[name][0], z) == w:
                return z
        raise Failure("%s is %d pixels wide: no zoom of its layout" % (name, w))

    def layout_rect(self, name, rect):
        """A layout rectangle of a window in its screen pixels (the game window in full screen: centred)."""
        v = self.window(name)
        if v.full:
            z = int(min(v.rect[2] / 788.0, v.rect[3] / 551.0) * 8) / 8.0
            x, y, w, h = to_screen(rect, z)
            return (x + (v.rect[2] - edge(788, z)) // 2, y + (v.rect[3] - edge(551, z)) // 2, w, h)
        return to_screen(rect, self.zoom(name))

    # ---- input
    def click_at(self, name, x, y, settle=0.25):
        wx, wy, _, _ = self.window(name).rect
        self.comp.send("move %d %d" % (wx + x, wy + y))
        time.sleep(0.05)
        self.comp.send("click")
        time.sleep(settle)

    def click_control(self, name, rect, settle=0.25):
        x, y, w, h = self.layout_rect(name, rect)
        self.click_at(name, x + w // 2, y + h // 2, settle)

    def key(self, name, settle=0.15):
        if name in ("Escape", "Return"):  # these act on the window in front
            self.settle_for_press()
        self.chord([name], settle)

    def chord(self, names, settle=0.15):
        for n in names:
            self.comp.send("keydown " + n)
            time.sleep(0.03)
        for n in reversed(names):
            self.comp.send("keyup " + n)
            time.sleep(0.03)
        time.sleep(settle)

    def close_box(self, name, settle=0.25):
        """What the compositor does when the player closes a window (xdg_toplevel.close)."""
        self.comp.swaymsg("[con_id=%d]" % self.window(name).id, "kill")
        time.sleep(settle)

    # ---- pixels
    def grab(self, name, rect=None):
        x, y, w, h = self.window(name).rect
        if rect:
            x, y, w, h = x + rect[0], y + rect[1], rect[2], rect[3]
        return self.comp.grab((x, y, w, h))

    def shot(self, label, name=None):
        self.shots += 1
        px = self.grab(name) if name else self.comp.grab()
        px.save(os.path.join(self.outdir, "%s-%02d-%s.png" % (self.name, self.shots, label)))
        return px

    def in_front(self, name):
        """`name` is the game's window the player sees and types into: focused,
        above the others in the compositor's stack, and its own background
        showing on the screen where it stands (not the window behind)."""
        views = self.views()
        if name not in views or not views[name].focused or list(views)[-1] != name:
            return False
        px = self.grab(name)
        own = sum(1 for p in px.region((0, 0, px.w, px.h)) if p == DARK_BLUE)
        return own > 0.2 * px.w * px.h

    # ---- the process
    def alive(self):
        return self.proc.poll() is None

    def expect_exit(self, within=1.5, status=0, what=""):
        try:
            code = self.proc.wait(within)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running %.1f s after %s" % (within, what))
        check(code == status, "the program ended with status %s after %s" % (code, what))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.alive():
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        return False


# ----------------------------------------------------------------- checks


def trip_clock(game):
    return game.grab("Form1", game.layout_rect("Form1", FORM1["Label7"])).data


def clock_moves(game, seconds=1.6):
    a = trip_clock(game)
    return bool(wait_until(lambda: trip_clock(game) != a, seconds + 2.0, step=0.2))


def paused_shown(game):
    r = game.layout_rect("Form1", FORM1["Label8"])
    return game.grab("Form1", r).count((0, 0, r[2], r[3]), yellowish) > 150 * (r[2] / 265.0) ** 2


def front_works(game, front, behind, way_out, what, after=None):
    """`front` is over `behind`, in front and taking the keys; `way_out` (a key,
    or "close") takes it away and leaves `after` (`behind` unless said)."""
    behind = {behind} if isinstance(behind, str) else set(behind)
    after = after or behind
    check(game.alive(), "the program ended: %s" % what)
    check(wait_until(lambda: game.shown_names() == behind | {front}, 3),
          "%s: the windows are %s" % (what, sorted(game.shown_names())))
    check(wait_until(lambda: game.in_front(front), 3), "%s: %s is not in front of %s" % (what, front, sorted(behind)))
    if way_out == "close":
        game.close_box(front)
    else:
        game.key(way_out)
    check(wait_until(lambda: game.shown_names() == after, 3),
          "%s: %s did not take %s away (shown: %s)" % (what, way_out, front, sorted(game.shown_names())))


def new_game(game):
    game.wait_shown({"splash"}, timeout=15)
    game.click_control("splash", SPLASH["cmdnew"])
    game.wait_shown({"Form1"})
    time.sleep(2.5)  # past the opening banner


# ----------------------------------------------------------------- scenarios


def scenario_title(comp, binary, outdir):
    with Game(comp, binary, outdir, "title") as game:
        game.wait_shown({"splash"}, timeout=15)
        x, y, w, h = game.window("splash").rect
        check((w, h) == SIZES["splash"], "the title screen is %dx%d" % (w, h))
        check(abs(x + w // 2 - comp.size[0] // 2) <= 40 and abs(y + h // 2 - comp.size[1] // 2) <= 60,
              "the title screen is not centred (%d,%d)" % (x, y))
        check(wait_until(lambda: game.in_front("splash"), 3), "the title screen does not have the keyboard")
        game.shot("title")
        for way_out in ("Escape", "Return", "close"):
            game.click_control("splash", SPLASH["Command1"])
            front_works(game, "opts", "splash", way_out, "OPTIONS over the title screen (%s)" % way_out)
            game.click_control("splash", SPLASH["Command2"])
            front_works(game, "about", "splash", way_out, "HELP over the title screen (%s)" % way_out)
        game.click_control("splash", SPLASH["cmdquit"], settle=0)
        game.expect_exit(1.5, 0, "QUIT on the title screen")


def dialog_centred(game, name, parent):
    px, py, pw, ph = game.window(parent).rect
    x, y, w, h = game.window(name).rect
    return abs((x + w / 2) - (px + pw / 2)) <= 40 and abs((y + h / 2) - (py + ph / 2)) <= 40


def scenario_trip(comp, binary, outdir):
    with Game(comp, binary, outdir, "trip") as game:
        new_game(game)
        px = game.shot("trip", "Form1")
        check(px.at(4, 300) == NAVY, "the game window is not navy round the play field")
        check(clock_moves(game), "the trip clock does not run")
        game.key("p", settle=0.3)
        check(wait_until(lambda: paused_shown(game), 5), "P did not pause the trip")
        game.key("p", settle=0.3)
        check(wait_until(lambda: not paused_shown(game), 5), "P did not resume the trip")
        # A dialog over the trip stays in front when the player clicks the
        # game window behind it, and Escape (or Return) still reaches it.
        for button, name, way_out in (("Command1", "opts", "Escape"), ("Command2", "about", "Return"),
                                      ("Command4", "msgbox", "Escape"), ("Command1", "opts", "close")):
            what = "%s over the trip, the play field clicked, %s" % (name, way_out)
            game.click_control("Form1", FORM1[button])
            game.wait_shown({"Form1", name})
            check(dialog_centred(game, name, "Form1"), "%s is not centred over the game window" % name)
            game.click_control("Form1", (8, 8, 60, 60), settle=0.5)  # the sky, clear of the dialog
            if name == "opts" and way_out == "Escape":
                game.shot("options-after-click")
            front_works(game, name, "Form1", way_out, what)
            check(clock_moves(game, 1.2), "%s: the trip did not go on" % what)
        game.click_control("Form1", FORM1["Command3"])  # QUIT, Yes
        game.wait_shown({"Form1", "msgbox"})
        game.click_control("msgbox", MSGBOX["yes"], settle=0)
        game.expect_exit(1.5, 0, "QUIT, Yes in the game window")


def full_screen(game):
    v = game.window("Form1")
    return v.full and v.rect[2:] == game.comp.size


def set_full_screen(game, on, how=("F11",)):
    game.chord(list(how), settle=0.3)
    check(wait_until(lambda: full_screen(game) == on, 10, step=0.25),
          "%s did not %s full screen" % ("+".join(how), "enter" if on else "leave"))
    time.sleep(0.5)


def scenario_full_screen(comp, binary, outdir):
    with Game(comp, binary, outdir, "full_screen") as game:
        new_game(game)
        set_full_screen(game, True)
        game.shot("full-screen")
        # OPTIONS opened in full screen, and OPTIONS taken into full screen.
        game.click_control("Form1", FORM1["Command1"])
        game.shot("options-in-full-screen")
        front_works(game, "opts", "Form1", "Escape", "OPTIONS opened in full screen")
        set_full_screen(game, False)
        game.click_control("Form1", FORM1["Command2"])
        game.wait_shown({"Form1", "about"})
        set_full_screen(game, True, ("Alt_L", "Return"))
        front_works(game, "about", "Form1", "Escape", "HELP taken into full screen")
        # The trip ends in full screen: GAME OVER comes up in front, and
        # full screen can be left with it up.
        game.key("F8")
        check(wait_until(lambda: game.shown_names() == {"Form1", "splash"}, 8), "no GAME OVER in full screen")
        game.shot("game-over-in-full-screen")
        check(wait_until(lambda: game.in_front("splash"), 3), "GAME OVER is not in front of the full-screen game")
        set_full_screen(game, False)
        check(wait_until(lambda: game.in_front("splash"), 3), "GAME OVER is not in front after leaving full screen")
        set_full_screen(game, True)
        check(wait_until(lambda: game.in_front("splash"), 3), "GAME OVER is not in front after F11 again")
        game.click_control("splash", SPLASH["cmdquit"], settle=0)
        game.expect_exit(1.5, 0, "QUIT on GAME OVER in full screen")


def scenario_shop(comp, binary, outdir):
    with Game(comp, binary, outdir, "shop", speed=4) as game:
        new_game(game)
        game.key("F9")  # the target met, the clock about to run out
        check(wait_until(lambda: game.shown_names() == {"Form1", "splash"}, 8), "no WELL DONE")
        check(wait_until(lambda: game.in_front("splash"), 3), "WELL DONE is not in front")
        game.settle_for_press()
        game.click_control("splash", SPLASH["cmdnew"])  # GO SHOPPING
        check(wait_until(lambda: "Form2" in game.shown_names(), 5), "GO SHOPPING did not open the shop")
        time.sleep(0.3)
        if "Form3" in game.shown_names():
            game.key("Escape")
        game.wait_shown({"Form2"})
        game.shot("shop", "Form2")
        game.click_control("Form2", FORM2["item0"])
        game.wait_shown({"Form2", "Form3"})
        check(dialog_centred(game, "Form3", "Form2"), "the item's dialog is not centred over the shop")
        game.click_control("Form2", (20, 20, 1, 1), settle=0.5)  # the shop behind clicked, clear of the dialog
        front_works(game, "Form3", "Form2", "Escape", "an item's dialog over the shop, the shop clicked")
        game.click_control("Form2", FORM2["item0"])
        game.wait_shown({"Form2", "Form3"})
        game.click_control("Form3", FORM3["Command1"])  # BUY, too dear
        check(wait_until(lambda: "msgbox" in game.shown_names(), 3), "no refusal for an item too dear")
        front_works(game, "msgbox", {"Form2", "Form3"}, "Return", "the shopkeeper's refusal", after={"Form2"})
        game.click_control("Form2", FORM2["Command2"])  # Go fishing!
        game.wait_shown({"Form1"})
        check(clock_moves(game, 0.6), "trip 2 does not run")
        game.close_box("Form1", settle=0)
        game.expect_exit(1.5, 0, "closing the game window on trip 2")


def scenario_quit(comp, binary, outdir):
    with Game(comp, binary, outdir, "quit") as game:
        game.wait_shown({"splash"}, timeout=15)
        game.close_box("splash", settle=0)
        game.expect_exit(1.5, 0, "the close box of the title screen")
    with Game(comp, binary, outdir, "quit") as game:
        new_game(game)
        game.close_box("Form1", settle=0)
        game.expect_exit(1.5, 0, "the close box of the game window")


def scenario_sway_defaults(comp, binary, outdir):
    """sway as it comes refuses a program the keyboard for a window of its own
    (it marks the window urgent): the keyboard stays on the full-screen game
    window under a dialog, and the keys still act on the window in front."""
    with Game(comp, binary, outdir, "sway_defaults") as game:
        new_game(game)
        set_full_screen(game, True)
        game.click_control("Form1", FORM1["Command1"])
        game.wait_shown({"Form1", "opts"})
        game.key("Escape")
        check(wait_until(lambda: game.shown_names() == {"Form1"}, 3),
              "Escape did not close OPTIONS over the full-screen game (keyboard on %s)" %
              [n for n, v in game.views().items() if v.focused])
        check(clock_moves(game, 1.2), "the trip did not go on after OPTIONS")
        game.key("F8")
        check(wait_until(lambda: game.shown_names() == {"Form1", "splash"}, 8), "no GAME OVER in full screen")
        set_full_screen(game, False)
        game.click_control("splash", SPLASH["cmdquit"], settle=0)
        game.expect_exit(1.5, 0, "QUIT on GAME OVER")


# Each scenario with how sway lets a program activate its windows.
SCENARIOS = [("title", scenario_title, "smart"), ("trip", scenario_trip, "smart"),
             ("full_screen", scenario_full_screen, "smart"), ("shop", scenario_shop, "smart"),
             ("quit", scenario_quit, "smart"), ("sway_defaults", scenario_sway_defaults, None)]


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        print(__doc__)
        return 2
    binary, wl_input, outdir, wanted = os.path.abspath(args[0]), os.path.abspath(args[1]), args[2], args[3:]
    os.makedirs(outdir, exist_ok=True)
    for tool in ("sway", "swaymsg", "grim"):
        if not shutil.which(tool):
            print("FAIL %s is not installed (deps/test-packages.txt)" % tool)
            return 1
    failed = []
    started = time.monotonic()
    for name, run, activation in SCENARIOS:
        if wanted and name not in wanted:
            continue
        t0 = time.monotonic()
        comp = None
        try:
            comp = Compositor(outdir, wl_input, activation)
            run(comp, binary, outdir)
            print("ok   %-12s %5.1f s" % (name, time.monotonic() - t0))
        except Failure as e:
            failed.append(name)
            print("FAIL %-12s %s" % (name, e))
            log = os.path.join(outdir, name + ".log")
            if os.path.exists(log):
                sys.stdout.write(open(log).read()[-2000:])
        finally:
            if comp:
                comp.close()
        sys.stdout.flush()
    ran = len([s for s in SCENARIOS if not wanted or s[0] in wanted])
    print("on Wayland (sway): %d scenarios, %d failed, %.0f s (screenshots in %s)" %
          (ran, len(failed), time.monotonic() - started, outdir))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
