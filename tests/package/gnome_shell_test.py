"""The unpacked package in a real GNOME Shell: the shell runs headless on a session bus of its own
that starts the package's search service through the package's activation file, reads the package's
search-provider file, and is driven the way a user drives it: Super opens the overview, the words are
typed on a keyboard, a hit is clicked. Checked: Sorvane answers nothing until it is switched on in
the search settings; then the overview lists its hits with their looks, and clicking one shows the file
in the file manager, opens the page in the browser or opens the bin.
Usage: gnome_shell_test.py UNPACKED_ROOT ARTIFACTS_DIR [TEST...]"""

import json
import os
import subprocess
import time
import unittest

from desktop_session import (ARTIFACTS, DESKTOP_ID, PATIENCE, USR, WORD, DesktopSession, GLib, Gio, run_tests,
                             take_runs, wait_for)

SCREEN = (1280, 800)

# Helpers the test calls through the shell's Eval: what the overview shows, and a keyboard and a
# pointer that feed the shell's own input path as a user's devices do.
SHELL_HELPERS = """
(() => {
    const { Clutter, GLib, St } = imports.gi;
    const seat = Clutter.get_default_backend().get_default_seat();
    const keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    const pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    const view = () => Main.overview._overview.controls._searchController._searchResults;
    const ours = () => view()._providers.find(p => p.id === %(desktop_id)s) || null;
    const rows = () => {
        const provider = ours();
        if (!provider || !provider.display.visible)
            return [];
        return provider.display._content.get_children().map(row => {
            const [x, y] = row.get_transformed_position();
            const [width, height] = row.get_transformed_size();
            const icon = row.get_child().get_first_child().get_first_child();
            return {
                name: row.metaInfo.name, description: row.metaInfo.description,
                icon: icon instanceof St.Icon && icon.gicon ? icon.gicon.to_string() : null,
                mapped: row.mapped, x, y, width, height,
            };
        });
    };
    const click = (x, y) => {
        const now = GLib.get_monotonic_time();
        pointer.notify_absolute_motion(now, x, y);
        pointer.notify_button(now, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
        pointer.notify_button(now, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
    };
    // Clicks the middle of an actor once it is laid out and nothing covers it there.
    const clickOn = actor => {
        if (!actor || !actor.mapped)
            return false;
        const [x, y] = actor.get_transformed_position();
        const [width, height] = actor.get_transformed_size();
        const [cx, cy] = [x + width / 2, y + height / 2];
        if (!Number.isFinite(cx) || !Number.isFinite(cy))
            return false;
        const picked = global.stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, cx, cy);
        if (!picked || !actor.contains(picked))
            return false;
        click(cx, cy);
        return true;
    };
    const key = keyval => {
        keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.PRESSED);
        keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.RELEASED);
    };
    global._sorvaneTest = {
        providers: () => view()._providers.map(p => p.id),
        state: () => ({
            overview: Main.overview.visible && !Main.overview.animationInProgress,
            text: Main.overview.searchEntry.get_text(),
            searching: view().searchInProgress,
            status: view()._statusBin.visible ? view()._statusText.text : '',
            rows: rows(),
        }),
        type: text => [...text].forEach(c => key(Clutter.unicode_to_keysym(c.codePointAt(0)))),
        key: name => key(Clutter[`KEY_${name}`]),
        clickRow: name => clickOn(ours()?.display._content.get_children().find(row => row.metaInfo.name === name)),
        clickProviderIcon: () => clickOn(ours()?.display.providerInfo),
        // Whether the icon theme the shell draws with has an icon of this name.
        hasIcon: name => {
            const theme = new imports.gi.Gtk.IconTheme();
            theme.set_custom_theme(St.Settings.get().gtk_icon_theme);
            return theme.has_icon(name);
        },
        quiet: () => Main.messageTray.getSources().forEach(source => source.destroy()),
    };
    return true;
})()
"""



class Session(DesktopSession):
    """A GNOME Shell session of the test's own: gnome-shell headless on a virtual monitor, on the
    session's buses, with the package's files in its data folders."""

    def begin_desktop(self):
        self.shell = self.shell_log = None
        self.provider_calls = []
        self.watch_provider_calls()
        self.shell_log = open(os.path.join(self.root, "gnome-shell.log"), "w")
        # The package's programs on PATH, as installed: the shell takes the app's desktop entry only
        # when its TryExec program is found.
        self.shell = self.start(["gnome-shell", "--headless", "--wayland", "--no-x11", "--unsafe-mode",
                                 "--virtual-monitor", "%dx%d" % SCREEN],
                                dict(self.env, PATH=os.path.join(USR, "bin") + ":" + os.environ["PATH"]),
                                stdout=self.shell_log, stderr=subprocess.STDOUT)
        wait_for("the shell on the bus", lambda: self.eval_quietly("!Main.layoutManager._startingUp"),
                 self.shell_output)
        self.eval(SHELL_HELPERS % {"desktop_id": json.dumps(DESKTOP_ID)})
        self.eval("global._sorvaneTest.quiet()")

    def watch_provider_calls(self):
        """Records the name of each call anyone makes on the search provider's interface."""
        def seen(connection, message, incoming):
            if message.get_message_type() == Gio.DBusMessageType.METHOD_CALL and \
                    message.get_interface() == "org.gnome.Shell.SearchProvider2":
                self.provider_calls.append(message.get_member())
                # Overheard, not ours to answer: GDBus would reply to the shell before the service.
                return None
            return message

        self.bus.add_filter(seen)
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
                           GLib.Variant("(s)", ("eavesdrop=true,type='method_call',"
                                                "interface='org.gnome.Shell.SearchProvider2'",)), None,
                           Gio.DBusCallFlags.NONE, -1, None)

    def shell_output(self):
        self.shell_log.flush()
        with open(self.shell_log.name, errors="replace") as log:
            return "; the shell said:\n" + log.read()[-4000:]

    def eval_quietly(self, code):
        """The shell's answer to `code`, or None while the shell cannot answer."""
        try:
            return self.eval(code)
        except GLib.Error:
            return None

    def eval(self, code):
        reply = self.bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                   GLib.Variant("(s)", (code,)), GLib.VariantType("(bs)"),
                                   Gio.DBusCallFlags.NO_AUTO_START, 30_000, None)
        ok, text = reply.unpack()
        if not ok:
            raise AssertionError("the shell refused %r: %s" % (code[:200], text))
        return json.loads(text) if text else None

    def state(self):
        return self.eval("global._sorvaneTest.state()")

    def gsettings(self, *args):
        """The search settings as the desktop's Settings writes them: through dconf on the session bus."""
        done = subprocess.run(["gsettings"] + list(args), env=dict(os.environ, **self.env), capture_output=True,
                              text=True, timeout=PATIENCE)
        if done.returncode != 0:
            raise AssertionError("gsettings %s: %s" % (" ".join(args), done.stderr))
        return done.stdout.strip()

    def search(self, words):
        """Opens the overview with the Super key as a user does (the session starts in it) and types
        `words`; returns once the overview has finished searching for them."""
        # Nothing may cover the overview: a notification can come late after the start.
        self.eval("global._sorvaneTest.quiet()")
        if not self.eval("Main.overview.visible"):
            self.eval("global._sorvaneTest.key('Super_L')")
        wait_for("the overview", lambda: self.state()["overview"], lambda: " (%s)" % self.state())
        return self.type(words)

    def type(self, words):
        """Types `words` after what the search field holds; returns once the overview has searched."""
        text = self.state()["text"] + words
        self.eval("global._sorvaneTest.type(%s)" % json.dumps(words))
        wait_for("the search for %r" % text,
                 lambda: (lambda s: s["text"] == text and not s["searching"])(self.state()),
                 lambda: " (%s; calls on the provider: %s; service running: %s)%s" % (
                     self.state(), self.provider_calls[-12:], self.service_running(), self.shell_output()))
        return self.state()

    def close_overview(self):
        if self.state()["overview"] or self.eval("Main.overview.visible"):
            self.eval("global._sorvaneTest.key('Escape'); global._sorvaneTest.key('Escape')")
            wait_for("the overview to close", lambda: not self.eval("Main.overview.visible"),
                     lambda: " (%s)" % self.state())

    def screenshot(self, name):
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name)
        self.bus.call_sync("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                           "Screenshot", GLib.Variant("(bbs)", (False, False, path)), None,
                           Gio.DBusCallFlags.NO_AUTO_START, 30_000, None)
        return path

    def click_until_the_overview_closes(self, what, click):
        """Clicks `what` with the shell code `click`, which answers whether it could; a click the
        overview took closes it at once (it stops being shown before its closing animation). The
        results can still be laid out again as the click arrives, so a click that did nothing is made
        again."""
        def clicked():
            if not self.eval(click):
                return False
            end = time.monotonic() + 5
            while time.monotonic() < end:
                if not self.eval("Main.overview._shown"):
                    return True
                time.sleep(0.1)
            return False

        wait_for("%s to take a click" % what, clicked, lambda: " (%s)" % self.state())
        wait_for("the overview to close after the click", lambda: not self.eval("Main.overview.visible"))

    def laid_out_rows(self):
        """The Sorvane rows once the overview has placed them all (a row just made has no place yet)."""
        def placed():
            rows = self.state()["rows"]
            return rows if rows and all(None not in (row["x"], row["y"], row["width"], row["height"]) and row["mapped"]
                                        for row in rows) else None

        return wait_for("the rows to be laid out", placed, lambda: " (%s)" % self.state())

    def end_desktop(self):
        if getattr(self, "shell", None):
            self.eval_quietly("global.context.terminate()")
            try:
                self.shell.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        if getattr(self, "shell_log", None):
            self.shell_log.close()


class SessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.addClassCleanup(cls.session.close)

    def tearDown(self):
        self.session.close_overview()


class OffByDefault(SessionTest):
    def test_the_overview_searches_without_sorvane_until_it_is_switched_on(self):
        session = self.session
        self.assertEqual(session.gsettings("get", "org.gnome.desktop.search-providers", "enabled"), "@as []")
        state = session.search(WORD)
        self.assertEqual(state["rows"], [])
        self.assertEqual(state["status"], "No results.")
        self.assertNotIn(DESKTOP_ID, session.eval("global._sorvaneTest.providers()"))
        self.assertFalse(session.service_running(), "the overview started the search service")
        self.assertEqual(session.provider_calls, [])


class SwitchedOn(SessionTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        session = cls.session
        session.gsettings("set", "org.gnome.desktop.search-providers", "enabled", json.dumps([DESKTOP_ID]))
        wait_for("the shell to take Sorvane on", lambda: DESKTOP_ID in session.eval("global._sorvaneTest.providers()"))

    def hits(self):
        """The overview's Sorvane rows for WORD once all five hits are there. The service lists the home
        folder while it answers, so its first answer may hold fewer: the words are typed again, as a
        user's next keystroke asks again."""
        session = self.session

        def listed():
            session.close_overview()
            rows = session.search(WORD)["rows"]
            return rows if len(rows) == 5 else None

        wait_for("the overview to list five Sorvane hits", listed, lambda: " (%s)" % self.session.state())
        return session.laid_out_rows()

    def click(self, name):
        """Clicks the listed row of `name` as a user does, once it is on the screen and uncovered."""
        self.session.click_until_the_overview_closes("the row %r" % name,
                                                     "global._sorvaneTest.clickRow(%s)" % json.dumps(name))

    def test_the_overview_lists_sorvanes_hits_with_their_looks(self):
        rows = self.hits()
        self.assertIn("GetInitialResultSet", self.session.provider_calls)
        self.assertIn("GetResultMetas", self.session.provider_calls)
        home = self.session.home.path
        expected = {
            WORD + "-2026.xlsx": (os.path.join(home, "Documents"), "x-office-spreadsheet"),
            WORD + ".txt": (os.path.join(home, "Archive", "2019"), "x-office-document"),
            "old " + WORD: (os.path.join(home, "Documents"), "folder"),
            "Family %s planner" % WORD: (self.session.home.page, "text-html"),
            WORD + "-draft.ods": ("Trash, from " + os.path.join(home, "Documents"), "user-trash"),
        }
        self.assertEqual({row["name"]: (row["description"], row["icon"]) for row in rows}, expected)
        self.assertEqual(rows[0]["name"], WORD + "-2026.xlsx")
        for name, (_where, icon) in expected.items():
            self.assertTrue(self.session.eval("global._sorvaneTest.hasIcon(%s)" % json.dumps(icon)),
                            "the shell's icon theme has no %s for %s" % (icon, name))
        for row in rows:
            # On the screen, where a user sees and clicks it.
            self.assertTrue(row["mapped"], row)
            self.assertTrue(0 <= row["x"] and row["x"] + row["width"] <= SCREEN[0], row)
            self.assertTrue(0 <= row["y"] and row["y"] + row["height"] <= SCREEN[1], row)
        self.session.screenshot("gnome-shell-overview.png")

    def test_typing_more_words_narrows_the_hits(self):
        # The shell asks the provider to narrow the hits it has (GetSubsearchResultSet).
        cases = [(" draft", [WORD + "-draft.ods"]), (" old", ["old " + WORD]), (" PLANNER", ["Family %s planner" % WORD]),
                 (" nowhere", [])]
        for more, names in cases:
            with self.subTest(more=more):
                self.hits()
                self.session.provider_calls.clear()
                self.session.type(more)
                self.assertIn("GetSubsearchResultSet", self.session.provider_calls)
                # The overview has its answer when it stops searching, and draws the rows once it
                # has their looks (GetResultMetas): a moment later, with no rows in between.
                def shown():
                    state = self.session.state()
                    rows = [row["name"] for row in state["rows"]]
                    return (rows == names and (names or state["status"] == "No results.")) and state
                wait_for("the rows %r" % names, shown, lambda: " (%s)" % self.session.state())

    def test_clicking_a_file_shows_it_in_the_file_manager(self):
        self.hits()
        self.click(WORD + "-2026.xlsx")
        wait_for("the file manager", lambda: self.session.file_manager_calls)
        self.assertEqual(self.session.file_manager_calls.pop(),
                         ("ShowItems", ["file://" + self.session.home.spreadsheet]))

    def test_clicking_a_trash_item_opens_the_bin(self):
        self.hits()
        self.click(WORD + "-draft.ods")
        wait_for("the file manager", lambda: self.session.file_manager_calls)
        self.assertEqual(self.session.file_manager_calls.pop(), ("ShowFolders", ["trash:///"]))

    def test_clicking_a_page_opens_it_in_the_browser(self):
        self.hits()
        self.click("Family %s planner" % WORD)
        self.assertEqual(wait_for("xdg-open", lambda: take_runs(self.session.xdg_open_runs)), [[self.session.home.page]])

    def test_clicking_a_program_opens_the_window_searching_for_its_name(self):
        session = self.session

        def listed():
            session.close_overview()
            rows = session.search(session.program)["rows"]
            return rows if rows else None

        wait_for("the program in the overview", listed, lambda: " (%s)" % session.state())
        [row] = session.laid_out_rows()
        self.assertEqual((row["name"], row["description"], row["icon"]),
                         ("%s \u00b7 pid %d" % (session.program, session.program_process.pid),
                          os.path.join(session.root, "programs", session.program), "application-x-executable"))
        self.assertTrue(session.eval("global._sorvaneTest.hasIcon('application-x-executable')"))
        self.click(row["name"])
        self.assertEqual(wait_for("the window", lambda: take_runs(session.window_runs)), [["--search=" + session.program]])

    def test_clicking_sorvanes_own_icon_opens_the_window_searching_for_the_words(self):
        self.hits()
        self.session.click_until_the_overview_closes("Sorvane's icon", "global._sorvaneTest.clickProviderIcon()")
        self.assertEqual(wait_for("the window", lambda: take_runs(self.session.window_runs)), [["--search=" + WORD]])


if __name__ == "__main__":
    run_tests()
