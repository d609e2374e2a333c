"""The Sorvane window on a Wayland compositor with no X server (weston, headless), driven through
WebKitWebDriver: its page, its bridge and its policy, and its global shortcut through a desktop portal
(tests/shell/fake_portal.py) on a private session bus: bound, declined, missing, or not answering.
Usage: wayland_test.py BUILD_DIR ARTIFACTS_DIR [TEST...]"""

import base64
import json
import os
import queue
import subprocess
import sys
import threading
import time
import unittest

from deadline import TimedTest
from project import APP_ID, VERSION
from window_test import (ARTIFACTS, COUNT_FOCUS, SHORTCUT_UNAVAILABLE, AppFolders, Driver,
                         check_policy_blocks_fetch_and_navigation_away, stop, wait_for)

HERE = os.path.dirname(os.path.abspath(__file__))
# The fake portal needs the D-Bus and GLib bindings of Debian's packages, whatever python runs the tests.
DEBIAN_PYTHON = "/usr/bin/python3"
# A session bus of the test's own: no service folders, so no real portal is ever started on it.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Compositor(AppFolders):
    """weston with its headless backend (no X server anywhere), and a fresh home, runtime folder and
    session bus for the app."""

    def __init__(self):
        super().__init__("sorvane-wayland-", "bus")
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=wayland-sorvane", "--idle-time=0",
             "--width=1600", "--height=1000", "--log=" + os.path.join(self.root, "weston.log")],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=self.root),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the compositor", lambda: os.path.exists(os.path.join(self.runtime, "wayland-sorvane")))
        self.env = self.app_env(["DISPLAY", "XDG_SESSION_TYPE"], WAYLAND_DISPLAY="wayland-sorvane",
                                GDK_BACKEND="wayland")
        config = os.path.join(self.root, "bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG % os.path.join(self.root, "bus"))
        self.bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()

    def close(self):
        stop(self.bus)
        self.bus.stdout.close()
        stop(self.weston)
        self.remove_folders()


class Portal:
    """The fake desktop portal on the compositor's bus; what the app called on it, one record a call."""

    def __init__(self, compositor, mode, trigger=None):
        args = [DEBIAN_PYTHON, os.path.join(HERE, "fake_portal.py"), mode] + ([trigger] if trigger else [])
        self.process = subprocess.Popen(args, env=compositor.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.received = []
        wait_for("the portal", lambda: any(call["call"] == "ready" for call in self.calls()))

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(json.loads(line))

    def calls(self):
        while not self.lines.empty():
            self.received.append(self.lines.get())
        return self.received

    def named(self, name):
        return [call for call in self.calls() if call["call"] == name]

    def send(self, line):
        """Makes the portal emit signals; returns once it has."""
        before = len(self.named("emitted"))
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        wait_for("the portal to emit " + line, lambda: len(self.named("emitted")) > before)

    def close(self):
        self.process.stdin.close()
        stop(self.process)
        self.process.stdout.close()


class WaylandWindow(TimedTest):
    """One copy of the app on weston, with a portal that binds the shortcut to keys of the user's choice."""

    @classmethod
    def setUpClass(cls):
        with cls.class_deadline("setUpClass"):
            cls.compositor = Compositor()
            cls.addClassCleanup(cls.compositor.close)
            cls.portal = Portal(cls.compositor, "bind", "Alt+Shift+S")
            cls.addClassCleanup(cls.portal.close)
            cls.app = Driver(cls.compositor, "app.log")
            cls.addClassCleanup(cls.app.close)

    def test_page_loads_and_talks_to_the_core_without_an_x_server(self):
        app = self.app
        self.assertEqual(app.request("GET", app.session + "/url"), "sorvane://app/index.html")
        self.assertEqual(app.run("return [typeof SV_NATIVE, document.documentElement.classList.contains('native')]"),
                         ["object", True])
        record = app.status()
        self.assertEqual(list(record), ["version", "platform", "sources", "network_libraries", "hotkey", "bin",
                                        "can_restore"])
        self.assertEqual((record["version"], record["platform"], record["bin"]), (VERSION, "linux", "Trash"))
        self.assertEqual(app.invoke("setup_tabs"), ["err", "Open tabs are not yet available on Linux."])
        self.assertEqual(app.invoke("places")[0], "ok")
        # The app is a Wayland client: it has no X connection to fall back on.
        with open("/proc/%d/environ" % app.pid, "rb") as environ:
            variables = environ.read().split(b"\0")
        self.assertIn(b"GDK_BACKEND=wayland", variables)
        self.assertFalse([v for v in variables if v.startswith(b"DISPLAY=")])
        png = base64.b64decode(app.request("GET", app.session + "/screenshot"))
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        os.makedirs(ARTIFACTS, exist_ok=True)
        with open(os.path.join(ARTIFACTS, "wayland-window.png"), "wb") as out:
            out.write(png)

    def test_policy_blocks_fetch_and_navigation_away(self):
        check_policy_blocks_fetch_and_navigation_away(self, self.app)

    def test_app_registers_then_binds_one_shortcut_with_the_preferred_trigger(self):
        wait_for("the binding", lambda: self.portal.named("BindShortcuts"))
        calls = [call for call in self.portal.calls() if call["call"] not in ("ready", "emitted")]
        self.assertEqual([call["call"] for call in calls][:4], ["Register", "Get", "CreateSession", "BindShortcuts"])
        self.assertEqual((calls[0]["app_id"], calls[1]["interface"]), (APP_ID, "org.freedesktop.portal.GlobalShortcuts"))
        [bind] = self.portal.named("BindShortcuts")
        [[shortcut_id, info]] = bind["shortcuts"]
        self.assertEqual(info, {"description": "Bring Sorvane forward", "preferred_trigger": "CTRL+SHIFT+space"})
        [session] = self.portal.named("CreateSession")
        self.assertTrue(bind["session"].endswith("/" + session["options"]["session_handle_token"]))

    def test_status_shows_the_keys_the_desktop_bound_and_their_changes(self):
        wait_for("the bound keys", lambda: self.app.status()["hotkey"] == "Alt Shift S")
        self.portal.send("change <Control><Alt>k")
        wait_for("the changed keys", lambda: self.app.status()["hotkey"] == "Ctrl Alt K")
        self.portal.send("change Alt+Shift+S")
        wait_for("the keys back", lambda: self.app.status()["hotkey"] == "Alt Shift S")
        self.assertNotIn(SHORTCUT_UNAVAILABLE, self.app.stderr_text())

    def test_a_press_brings_the_window_forward_and_signals_the_page_once(self):
        wait_for("the binding", lambda: self.app.status()["hotkey"])
        self.app.run(COUNT_FOCUS)
        shortcut_id = self.portal.named("BindShortcuts")[0]["shortcuts"][0][0]
        # Presses of other shortcuts, or of another application's session, are not ours.
        self.portal.send("activate someone-elses-shortcut")
        self.portal.send("activate-other-session " + shortcut_id)
        # Activated carries the compositor's activation token; Deactivated follows it at once.
        self.portal.send("activate %s token-from-the-compositor" % shortcut_id)
        wait_for("sv-focus", lambda: self.app.run("return window.focusRequests") >= 1)
        time.sleep(0.5)  # the release, and the presses that were not ours, do nothing more
        self.assertEqual(self.app.run("return window.focusRequests"), 1)
        self.assertEqual(self.app.run("return document.visibilityState"), "visible")


class PortalFallbacks(TimedTest):
    """Without a portal that binds the shortcut, the app says why once on standard error, reports no
    shortcut and works; a portal that has not answered yet holds nothing up. Each test on a compositor
    and bus of its own."""

    def start(self, mode):
        """The app with the portal in `mode` (no portal at all for "absent")."""
        compositor = Compositor()
        self.addCleanup(compositor.close)
        portal = None
        if mode != "absent":
            portal = Portal(compositor, mode)
            self.addCleanup(portal.close)
        app = Driver(compositor, mode + ".log")
        self.addCleanup(app.close)
        return app, portal

    def check_unavailable(self, mode, reason):
        app, _ = self.start(mode)
        wait_for("the line on standard error", lambda: SHORTCUT_UNAVAILABLE in app.stderr_text())
        lines = [line for line in app.stderr_text().splitlines() if line.startswith("Sorvane:")]
        self.assertEqual(lines, [SHORTCUT_UNAVAILABLE + reason])
        self.assertIsNone(app.status()["hotkey"])
        self.assertEqual(app.invoke("places")[0], "ok")

    def test_no_portal_gives_the_line_no_hotkey_and_a_working_app(self):
        self.check_unavailable("absent", "no desktop portal is running")

    def test_a_portal_without_global_shortcuts_gives_the_line_no_hotkey_and_a_working_app(self):
        self.check_unavailable("bare", "the desktop offers no global shortcuts")

    def test_a_declined_binding_gives_the_line_no_hotkey_and_a_working_app(self):
        self.check_unavailable("decline", "the binding was declined")

    def test_a_portal_that_has_not_answered_holds_nothing_up(self):
        app, portal = self.start("silent")
        wait_for("the binding to be asked for", lambda: portal.named("BindShortcuts"))
        record = app.status()
        self.assertIsNone(record["hotkey"])
        self.assertEqual(app.invoke("places")[0], "ok")
        self.assertNotIn(SHORTCUT_UNAVAILABLE, app.stderr_text())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
