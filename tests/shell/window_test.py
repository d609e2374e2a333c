"""The Sorvane window under Xvfb: its page, its bridge, its policy, its shortcut and what it leaves
on disk, driven through WebKitWebDriver. Usage: window_test.py BUILD_DIR ARTIFACTS_DIR [TEST...]"""

import base64
import glob
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

from deadline import TimedTest
from project import VERSION

BUILD, ARTIFACTS = sys.argv[1], sys.argv[2]
APP = os.path.join(BUILD, "sorvane")
# The desktop entry and icons: laid out as installed in a build folder, or beside an installed bin/.
SHARE = next(folder for folder in (os.path.join(BUILD, "packaging", "share"), os.path.join(BUILD, "..", "share"))
             if os.path.isdir(os.path.join(folder, "applications")))
# What the app writes on standard error when it cannot have the shortcut, before the reason.
SHORTCUT_UNAVAILABLE = "Sorvane: shortcut Ctrl Shift Space unavailable: "
SHORTCUT_LINE = SHORTCUT_UNAVAILABLE + "another program already holds it"
# Counts the page's focus requests (the shortcut's "sv-focus") in window.focusRequests, from 0.
COUNT_FOCUS = """window.focusRequests = 0;
    if (!window.countingFocus) SV_NATIVE.onFocusRequest(() => { window.focusRequests += 1; });
    window.countingFocus = true; return null;"""


def wait_for(what, check, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def stop(process):
    """Asks a helper process to end, and kills it if it does not within a few seconds."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class AppFolders:
    """A fresh home, runtime and temporary folder for the app, with `others` beside them, all under
    one folder of the test's own."""

    def __init__(self, prefix, *others):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "run")
        self.tmp = os.path.join(self.root, "tmp")
        for folder in [self.home, self.runtime, self.tmp] + [os.path.join(self.root, other) for other in others]:
            os.makedirs(folder, mode=0o700)

    def app_env(self, unset, **display):
        """This environment with the app's folders and `display`'s variables, without the variables
        named in `unset` and without the user's own XDG folders."""
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime, TMPDIR=self.tmp, NO_AT_BRIDGE="1",
                   **display)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME") + tuple(unset):
            env.pop(name, None)
        return env

    def remove_folders(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Desktop(AppFolders):
    """Xvfb with a window manager, and a fresh home and runtime folder for the app."""

    def __init__(self):
        super().__init__("sorvane-shell-", "wm")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24",
                                      "-nolisten", "tcp", "-ardelay", "60000"], pass_fds=[write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            self.display = ":" + display.readline().strip()
        self.env = self.app_env(["WAYLAND_DISPLAY"], DISPLAY=self.display)
        self.wm = subprocess.Popen(["openbox"], env=dict(self.env, HOME=os.path.join(self.root, "wm")),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))

    def x(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True).stdout

    def size(self, window):
        """The window's (width, height) as the X server has it."""
        geometry = self.x("xdotool", "getwindowgeometry", window).split("Geometry: ")[1].split()[0]
        return tuple(int(n) for n in geometry.split("x"))

    def windows(self, pid=None):
        args = ["xdotool", "search", "--all", "--onlyvisible"]
        args += ["--pid", str(pid)] if pid else []
        return self.x(*args, "--name", "^Sorvane$").split()

    def close(self):
        for process in (self.wm, self.xvfb):
            stop(process)
        self.remove_folders()


class Driver:
    """One WebKitWebDriver with one session on one copy of the app."""

    def __init__(self, desktop, log_name):
        self.port = free_port()
        self.log_path = os.path.join(desktop.root, log_name)
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port], env=desktop.env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        try:
            wait_for("the driver", self._listening, timeout=10)
            options = {"binary": APP, "args": ["--automation"]}
            answer = self.request("POST", "/session",
                                  {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}})
            self.session = "/session/" + answer["sessionId"]
            wait_for("the page", lambda: self.request("GET", self.session + "/url").startswith("sorvane:"))
            self.pid = wait_for("the app's process", self._app_pid)
        except BaseException:
            # A start that fails half-way leaves no driver (and so no app) behind.
            stop(self.process)
            self.log.close()
            raise

    def _listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                return True
        except OSError:
            return False

    def request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=60) as answer:
            return json.load(answer)["value"]

    def run(self, script, *args):
        return self.request("POST", self.session + "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        return self.request("POST", self.session + "/execute/async", {"script": script, "args": list(args)})

    def status(self):
        """The status record as the page gets it: as text, so the key order the page sees is kept (the
        driver's own objects are unordered)."""
        return json.loads(self.run_async(
            "const done = arguments[0]; SV_NATIVE.status().then(s => done(JSON.stringify(s)), e => done('' + e));"))

    def invoke(self, command, args=None):
        """The answer of a command through SV_NATIVE's interface: ["ok", value] or ["err", text]."""
        return self.run_async("""const done = arguments[arguments.length - 1];
            window.__SV_SHELL__.invoke(arguments[0], arguments[1]).then(
                v => done(['ok', v]), e => done(['err', e]));""", command, args or {})

    def _app_pid(self):
        found = subprocess.run(["pgrep", "-P", str(self.process.pid), "-x", "sorvane"],
                               capture_output=True, text=True).stdout.split()
        return int(found[0]) if found else None

    def stderr_text(self):
        self.log.flush()
        with open(self.log_path) as log:
            return log.read()

    def gone(self, pid=None):
        try:
            with open("/proc/%d/stat" % (pid or self.pid)) as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
        except FileNotFoundError:
            return True

    def _engine_pids(self):
        found = subprocess.run(["pgrep", "-P", str(self.pid)], capture_output=True, text=True).stdout
        return [int(pid) for pid in found.split()]

    def close(self):
        """Ends the session; the driver's copy of the app ends killed, without its own clean-up."""
        try:
            self.request("DELETE", self.session)
        except Exception:
            pass
        # The engine's processes outlive a killed copy for a moment and may still write into its
        # scratch folder, so the copy has ended only when they have too.
        engine = self._engine_pids()
        stop(self.process)
        self.log.close()
        if not self.gone():
            os.kill(self.pid, 9)
        wait_for("the driver's copy to end", lambda: all(self.gone(pid) for pid in [self.pid] + engine))


def check_policy_blocks_fetch_and_navigation_away(test, driver):
    """The page's policy refuses a fetch, even from its own scheme, and a navigation off the page."""
    driver.run("""window.violations = [];
        document.addEventListener('securitypolicyviolation', e => window.violations.push(e.violatedDirective));
        return null;""")
    fetched = driver.run_async("""const done = arguments[0];
        fetch('sorvane://app/native.js').then(() => done('fetched'), () => done('blocked'));""")
    test.assertEqual(fetched, "blocked")
    # The policy reports what it refused a moment after the fetch fails.
    violations = wait_for("the policy's report", lambda: driver.run("return window.violations"))
    test.assertEqual(violations[0], "connect-src")
    driver.run("location.href = 'https://example.com/'; return null;")
    time.sleep(0.5)
    test.assertEqual(driver.request("GET", driver.session + "/url"), "sorvane://app/index.html")


class Window(TimedTest):
    @classmethod
    def setUpClass(cls):
        with cls.class_deadline("setUpClass"):
            cls.desktop = Desktop()
            cls.addClassCleanup(cls.desktop.close)
            cls.first = Driver(cls.desktop, "first-copy.log")
            cls.addClassCleanup(cls.first.close)

    def test_page_loads_from_the_app_scheme_and_talks_to_the_core(self):
        first = self.first
        self.assertEqual(first.request("GET", first.session + "/url"), "sorvane://app/index.html")
        self.assertEqual(first.run("return [typeof SV_NATIVE, document.documentElement.classList.contains('native')]"),
                         ["object", True])
        status = first.status()
        self.assertEqual(list(status), ["version", "platform", "sources", "network_libraries", "hotkey", "bin",
                                        "can_restore"])
        self.assertEqual((status["version"], status["platform"], status["bin"]), (VERSION, "linux", "Trash"))
        self.assertEqual([s["id"] for s in status["sources"]], ["files", "tabs", "history", "proc"])
        self.assertEqual(status["hotkey"], "Ctrl Shift Space")
        self.assertEqual(first.invoke("open_tabs"), ["err", "Command open_tabs not found"])
        self.assertEqual(first.invoke("setup_tabs"), ["err", "Open tabs are not yet available on Linux."])
        self.assertEqual(first.invoke("locate", {"sources": []}), ["err", "command locate missing required key query"])
        self.assertEqual(first.invoke("cleanup_progress"), ["ok", {"phase": 0, "files": 0, "compared": 0, "to_compare": 0}])

    def test_assets_are_served_by_path_and_anything_else_is_not_found(self):
        loaded = self.first.run_async("""
            const done = arguments[0];
            const load = src => new Promise(resolve => {
              const s = document.createElement('script');
              s.src = src; s.onload = () => resolve('loaded'); s.onerror = () => resolve('failed');
              document.head.appendChild(s);
            });
            Promise.all([load('native.js'), load('missing.js'), load('sorvane://other/native.js')]).then(done);""")
        self.assertEqual(loaded, ["loaded", "failed", "failed"])

    def test_policy_blocks_fetch_and_navigation_away(self):
        check_policy_blocks_fetch_and_navigation_away(self, self.first)

    def test_window_size_and_screenshot(self):
        # A window restored by an earlier test may take a moment to be mapped again on a busy machine.
        windows = wait_for("the window to be visible", lambda: self.desktop.windows(self.first.pid))
        self.assertEqual(len(windows), 1, [self.desktop.x("xwininfo", "-id", w) for w in windows])
        geometry = self.desktop.x("xdotool", "getwindowgeometry", windows[0])
        self.assertIn("Geometry: 1180x820", geometry)
        self.desktop.x("xdotool", "windowsize", "--sync", windows[0], "200", "200")

        def resized():
            size = self.desktop.size(windows[0])
            return size if size != (1180, 820) else None

        width, height = wait_for("the window to take a new size", resized)
        # Neither side below the window's smallest size, whatever was asked for.
        self.assertGreaterEqual(width, 380)
        self.assertGreaterEqual(height, 560)
        self.desktop.x("xdotool", "windowsize", "--sync", windows[0], "1180", "820")
        png = base64.b64decode(self.first.request("GET", self.first.session + "/screenshot"))
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        os.makedirs(ARTIFACTS, exist_ok=True)
        with open(os.path.join(ARTIFACTS, "window.png"), "wb") as out:
            out.write(png)

    def test_shortcut_restores_the_window_and_signals_the_page_and_a_second_copy_cannot_have_it(self):
        self.first.run(COUNT_FOCUS)
        second = Driver(self.desktop, "second-copy.log")
        try:
            second.run(COUNT_FOCUS)
            hotkey = second.run_async("const done = arguments[0]; SV_NATIVE.status().then(s => done([s.hotkey]));")
            self.assertEqual(hotkey, [None])
            self.assertEqual(second.stderr_text().count(SHORTCUT_LINE + "\n"), 1)
            self.assertNotIn("Binding", second.stderr_text())

            window = self.desktop.windows(self.first.pid)[0]
            self.desktop.x("xdotool", "windowminimize", "--sync", window)
            wait_for("the window to be minimised", lambda: "IsViewable" not in self.desktop.x("xwininfo", "-id", window))
            # The window itself has seen it too, not only the X server.
            wait_for("the page to be hidden", lambda: self.first.run("return document.visibilityState") == "hidden")
            self.desktop.x("xdotool", "key", "--clearmodifiers", "ctrl+shift+space")
            wait_for("the window to come back", lambda: "IsViewable" in self.desktop.x("xwininfo", "-id", window))
            # (no key repeat on this display, however long a loaded machine holds the keys down)
            wait_for("sv-focus", lambda: self.first.run("return window.focusRequests") >= 1)
            time.sleep(0.3)  # releasing the keys does nothing more
            self.assertEqual(self.first.run("return window.focusRequests"), 1)
            self.assertEqual(second.run("return window.focusRequests"), 0)
        finally:
            second.close()

    def test_a_later_start_brings_the_open_window_forward_with_its_words_and_opens_no_other(self):
        self.first.run(COUNT_FOCUS)
        window = self.desktop.windows(self.first.pid)[0]
        words = "budget ünï \"2021\" </script>"
        for arguments, field in (([], ""), (["--search=" + words], words)):
            self.first.run("document.getElementById('q').value = ''; return null;")
            self.desktop.x("xdotool", "windowminimize", "--sync", window)
            wait_for("the window to be minimised", lambda: self.desktop.windows() == [])
            later = subprocess.run([APP] + arguments, env=self.desktop.env, capture_output=True, timeout=60)
            self.assertEqual((later.returncode, later.stderr), (0, b""), arguments)
            wait_for("the window to come back", lambda: self.desktop.windows() == [window])
            self.assertEqual(self.first.run("return document.getElementById('q').value"), field)
        self.assertEqual(self.first.run("return window.focusRequests"), 2)


class StartUp(TimedTest):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def test_extension_arguments_end_the_process_at_once_and_others_start_it(self):
        started = time.monotonic()
        ended = subprocess.run([APP, "chrome-extension://abcdefghijklmnop/"], env=self.desktop.env,
                               capture_output=True, timeout=10)
        self.assertEqual((ended.returncode, ended.stdout, ended.stderr), (0, b"", b""))
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual(self.desktop.windows(), [])
        self.assertEqual(os.listdir(self.desktop.home), [])

        app = subprocess.Popen([APP, "abcdefghijklmnopqr"], env=self.desktop.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for("the window", lambda: self.desktop.windows(app.pid))
            self.assertIsNone(app.poll())
        finally:
            app.terminate()
            app.wait(timeout=10)

    def test_a_start_opens_its_own_window_when_the_open_one_cannot_take_it(self):
        # Something that holds the window's bus name but answers nothing, as a window that is closing.
        holder = subprocess.Popen(["/usr/bin/python3", "-c", """if True:
            from gi.repository import Gio, GLib
            Gio.bus_own_name(Gio.BusType.SESSION, "org.sorvane.Sorvane", Gio.BusNameOwnerFlags.NONE,
                             None, lambda *_: print("held", flush=True), None)
            GLib.MainLoop().run()"""], env=self.desktop.env, stdout=subprocess.PIPE, text=True)
        self.addCleanup(stop, holder)
        self.assertEqual(holder.stdout.readline(), "held\n")
        app = subprocess.Popen([APP, "--search=budget"], env=self.desktop.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for("the window", lambda: self.desktop.windows(app.pid))
            self.assertIsNone(app.poll())
        finally:
            app.terminate()
            app.wait(timeout=10)

    def scratch_folders(self):
        return [n for n in os.listdir(self.desktop.runtime) if n.startswith("sorvane-scratch-")]

    def test_help_and_version_answer_without_a_display_and_open_no_window(self):
        no_display = dict(self.desktop.env)
        no_display.pop("DISPLAY")
        for args, env, first_line in ((["--version"], no_display, f"Sorvane {VERSION}"),
                                      (["--help"], no_display, "Usage: sorvane [--help | --version]"),
                                      (["--automation", "--version", "--help"], self.desktop.env, f"Sorvane {VERSION}"),
                                      # The browser's native-messaging start still ends silently first.
                                      (["chrome-extension://abcdefghijklmnop/", "--version"], self.desktop.env, None)):
            ended = subprocess.run([APP] + args, env=env, capture_output=True, text=True, timeout=10)
            self.assertEqual((ended.returncode, ended.stdout.split("\n")[0] or None, ended.stderr),
                             (0, first_line, ""), args)
        self.assertEqual(self.desktop.windows(), [])
        self.assertEqual(os.listdir(self.desktop.home), [])

    def test_window_is_matched_to_its_desktop_entry_and_shows_its_icon(self):
        [entry_path] = glob.glob(os.path.join(SHARE, "applications", "*.desktop"))
        with open(entry_path) as entry_file:
            entry = dict(line.rstrip("\n").split("=", 1) for line in entry_file if "=" in line)
        self.assertEqual(os.path.basename(entry_path), entry["StartupWMClass"] + ".desktop")
        env = dict(self.desktop.env, XDG_DATA_DIRS=SHARE + ":/usr/share")
        app = subprocess.Popen([APP], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            [window] = wait_for("the window", lambda: self.desktop.windows(app.pid))
            # Both parts of WM_CLASS, instance and class, name the entry.
            self.assertEqual(self.desktop.x("xprop", "-id", window, "WM_CLASS").strip(),
                             'WM_CLASS(STRING) = "%s", "%s"' % (entry["StartupWMClass"], entry["StartupWMClass"]))
            # The entry's icon, found in the icon theme by name, is the window's icon too.
            self.assertEqual(entry["Icon"], entry["StartupWMClass"])
            self.assertIn("Icon (", self.desktop.x("xprop", "-id", window, "_NET_WM_ICON"))
        finally:
            stop(app)

    def test_no_display_is_an_error_while_running(self):
        env = dict(self.desktop.env)
        env.pop("DISPLAY")
        ended = subprocess.run([APP], env=env, capture_output=True, text=True, timeout=10)
        self.assertNotEqual(ended.returncode, 0)
        self.assertIn("error while running Sorvane", ended.stderr)

    def test_a_session_leaves_nothing_on_disk_but_the_page_local_storage(self):
        driver = Driver(self.desktop, "driver.log")
        try:
            self.assertEqual(driver.invoke("places")[0], "ok")
            driver.run("localStorage.setItem('sv.theme', 'dark'); return null;")
        finally:
            driver.close()  # the driver kills its copy: its scratch folder stays behind
        abandoned = self.scratch_folders()
        self.assertEqual(len(abandoned), 1, abandoned)
        # A copy that is asked to stop removes its own scratch folder, and any a killed copy left.
        log = open(os.path.join(self.desktop.root, "last-copy.log"), "w+")
        app = subprocess.Popen([APP], env=self.desktop.env, stdout=log, stderr=subprocess.STDOUT)
        wait_for("the window", lambda: self.desktop.windows(app.pid))
        wait_for("the last copy's scratch folder in place of the killed copy's",
                 lambda: [n.split("-")[2] for n in self.scratch_folders()] == [str(app.pid)])
        own = os.path.join(self.desktop.runtime, self.scratch_folders()[0])
        # The network filter is compiled, then dropped, before the page's web process loads the page.
        wait_for("the last copy's page to load",
                 lambda: not os.path.exists(os.path.join(own, "filter")) and subprocess.run(
                     ["pgrep", "-P", str(app.pid), "-f", "WebKitWebProcess"], capture_output=True).returncode == 0)
        app.terminate()
        status = app.wait(timeout=10)
        log.seek(0)
        self.assertEqual(status, 0, log.read())
        log.close()

        written = sorted(os.path.relpath(os.path.join(folder, name), self.desktop.home)
                         for folder, _, names in os.walk(self.desktop.home) for name in names)
        self.assertTrue(written, "local storage should hold the page's setting")
        for path in written:
            self.assertTrue(path.startswith(".local/share/sorvane/localstorage/"), path)
        self.assertEqual(os.listdir(self.desktop.tmp), [])
        self.assertEqual([n for n in os.listdir(self.desktop.runtime) if n.startswith("sorvane")], [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
