"""The unpacked package in a real GNOME Shell: the shell runs headless on a session bus of its own
that starts the package's search service through the package's activation file, reads the package's
search-provider file, and is driven the way a user drives it: Super opens the overview, the words are
typed on a keyboard, a hit is clicked. Checked: Sorvane answers nothing until it is switched on in
the search settings; then the overview lists its hits with their looks, and clicking one shows the file
in the file manager, opens the page in the browser or opens the bin.
Usage: gnome_shell_test.py UNPACKED_ROOT ARTIFACTS_DIR [TEST...]"""

import glob
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ROOT, ARTIFACTS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
USR = os.path.join(ROOT, "usr")
[DESKTOP_FILE] = glob.glob(os.path.join(USR, "share", "applications", "*.desktop"))
DESKTOP_ID = os.path.basename(DESKTOP_FILE)
APP_ID = DESKTOP_ID[: -len(".desktop")]
BUS_NAME = APP_ID + ".SearchProvider"
PATIENCE = 90  # seconds for anything the shell or the service does, on a loaded shared machine
WORD = "budget"
SCREEN = (1280, 800)

BUS_CONFIG = """<busconfig><type>%s</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>%s
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>"""

FILE_MANAGER_XML = """<node><interface name="org.freedesktop.FileManager1">
<method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
<method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
<method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""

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
        click: (x, y) => {
            const now = GLib.get_monotonic_time();
            pointer.notify_absolute_motion(now, x, y);
            pointer.notify_button(now, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
            pointer.notify_button(now, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
        },
        providerIcon: () => {
            const info = ours().display.providerInfo;
            const [x, y] = info.get_transformed_position();
            const [width, height] = info.get_transformed_size();
            return { x, y, width, height };
        },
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


def wait_for(what, check, context=None):
    """Polls `check` until it gives a true value, turning the test's own main loop meanwhile (the fake
    file manager answers there); fails after PATIENCE seconds."""
    deadline = time.monotonic() + PATIENCE
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited %d s for %s%s" % (PATIENCE, what, context() if context else ""))
        time.sleep(0.1)


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def write_fake_program(path, runs):
    """A program that records each start in a file of its own in the folder `runs`: its arguments, one
    a line. The file appears whole (renamed into place), so a reader never sees half a record."""
    os.makedirs(runs)
    # Started with the services' PATH, which holds only the fakes: mv by its full path.
    write_file(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\"; done > '%s/$$.tmp'\n"
               "%s '%s/$$.tmp' '%s/$$.run'\n" % (runs, shutil.which("mv"), runs, runs))
    os.chmod(path, 0o755)


def take_runs(runs):
    """The argument lists a fake program was started with since the last look, oldest first."""
    found = sorted(glob.glob(os.path.join(runs, "*.run")), key=os.path.getmtime)
    taken = []
    for path in found:
        with open(path) as run:
            taken.append(run.read().split("\n")[:-1])
        os.remove(path)
    return taken


class Home:
    """A user's home with things about `WORD`: two files and a folder in it, a page in Chromium's
    history, a draft in the Trash."""

    def __init__(self, root):
        self.path = os.path.join(root, "home")
        documents = os.path.join(self.path, "Documents")
        self.spreadsheet = os.path.join(documents, WORD + "-2026.xlsx")
        write_file(self.spreadsheet, "numbers")
        os.makedirs(os.path.join(documents, "old " + WORD))
        write_file(os.path.join(self.path, "Archive", "2019", WORD + ".txt"), "old")
        self.page = "https://example.com/family-" + WORD + "?year=2026"
        self.write_history(os.path.join(self.path, ".config", "chromium", "Default", "History"))
        trash = os.path.join(self.path, ".local", "share", "Trash")
        write_file(os.path.join(trash, "files", WORD + "-draft.ods"), "draft")
        write_file(os.path.join(trash, "info", WORD + "-draft.ods.trashinfo"),
                   "[Trash Info]\nPath=%s\nDeletionDate=2026-10-01T10:00:00\n" % os.path.join(documents, WORD + "-draft.ods"))

    def write_history(self, path):
        os.makedirs(os.path.dirname(path))
        # Chromium's tables as far as a reader of its history needs them; times in microseconds
        # since 1601.
        visited = int((time.time() - 3600) * 1_000_000) + 11_644_473_600_000_000
        with sqlite3.connect(path) as db:
            db.executescript(
                "CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);"
                "INSERT INTO meta VALUES('version', '70');"
                "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, title LONGVARCHAR,"
                " visit_count INTEGER DEFAULT 0 NOT NULL, typed_count INTEGER DEFAULT 0 NOT NULL,"
                " last_visit_time INTEGER NOT NULL, hidden INTEGER DEFAULT 0 NOT NULL);"
                "CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT, url INTEGER NOT NULL,"
                " visit_time INTEGER NOT NULL, from_visit INTEGER, transition INTEGER DEFAULT 0 NOT NULL,"
                " segment_id INTEGER, visit_duration INTEGER DEFAULT 0 NOT NULL);")
            db.execute("INSERT INTO urls(url, title, visit_count, last_visit_time) VALUES (?, ?, 1, ?)",
                       (self.page, "Family %s planner" % WORD, visited))
            db.execute("INSERT INTO visits(url, visit_time) SELECT id, last_visit_time FROM urls")
        db.close()


LIVE_GROUPS = set()  # the process groups this test started and has not ended yet
LIVE_FOLDERS = set()  # the scratch folders it has not removed yet


def end_on_termination(signum, frame):
    """`timeout` ends the test with SIGTERM: take the shell, the buses and their services along, as
    each leads a process group of its own."""
    for group in list(LIVE_GROUPS):
        try:
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for folder in list(LIVE_FOLDERS):
        shutil.rmtree(folder, ignore_errors=True)
    os._exit(128 + signum)


class Session:
    """A GNOME Shell session of the test's own: a session bus whose service folders are the unpacked
    package's activation file (pointed at the unpacked program) and the system's, an empty system bus,
    a fresh home, and gnome-shell headless on a virtual monitor. The test's connection to the session
    bus serves a fake file manager."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="sorvane-gnome-shell-")
        LIVE_FOLDERS.add(self.root)
        self.processes = []
        self.bus = self.shell_log = self.shell = None
        try:
            self.begin()
        except BaseException:
            self.close()
            raise

    def begin(self):
        self.home = Home(self.root)
        self.runtime = self.folder("run", 0o700)
        self.bin = self.folder("bin")
        self.xdg_open_runs = os.path.join(self.root, "xdg-open-runs")
        self.window_runs = os.path.join(self.root, "sorvane-runs")
        write_fake_program(os.path.join(self.bin, "xdg-open"), self.xdg_open_runs)
        write_fake_program(os.path.join(self.bin, "sorvane"), self.window_runs)
        services = self.folder("services")
        with open(os.path.join(USR, "share", "dbus-1", "services", BUS_NAME + ".service")) as installed:
            write_file(os.path.join(services, BUS_NAME + ".service"),
                       installed.read().replace("Exec=/usr/", "Exec=" + USR + "/"))
        self.env = {
            "HOME": self.home.path, "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home.path, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home.path, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home.path, ".cache"),
            # The shell reads the provider file and the app's desktop entry from the package.
            "XDG_DATA_DIRS": os.path.join(USR, "share") + ":/usr/local/share:/usr/share",
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
        }
        # A running program whose name no other process on the machine has.
        self.program = "svwatch%d" % os.getpid()
        program_file = os.path.join(self.folder("programs"), self.program)
        shutil.copy(shutil.which("sleep"), program_file)
        self.program_process = self.start([program_file, "600"], None)
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.start_bus("system", "")
        # Services the session bus starts see the fake xdg-open and window, and no locate program:
        # the service walks the home folder.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.start_bus(
            "session", "<servicedir>%s</servicedir><servicedir>/usr/share/dbus-1/services</servicedir>" % services,
            PATH=self.bin)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.file_manager_calls = []
        self.serve_file_manager()
        self.provider_calls = []
        self.watch_provider_calls()
        self.shell_log = open(os.path.join(self.root, "gnome-shell.log"), "w")
        self.shell = self.start(["gnome-shell", "--headless", "--wayland", "--no-x11", "--unsafe-mode",
                                 "--virtual-monitor", "%dx%d" % SCREEN], dict(self.env, PATH=os.path.join(USR, "bin") + ":" + os.environ["PATH"]),
                                stdout=self.shell_log, stderr=subprocess.STDOUT)
        wait_for("the shell on the bus", lambda: self.eval_quietly("!Main.layoutManager._startingUp"),
                 self.shell_output)
        self.eval(SHELL_HELPERS % {"desktop_id": json.dumps(DESKTOP_ID)})
        self.eval("global._sorvaneTest.quiet()")

    def folder(self, name, mode=0o755):
        path = os.path.join(self.root, name)
        os.makedirs(path, mode)
        return path

    def start(self, args, env, **options):
        process = subprocess.Popen(args, env=env, start_new_session=True, **options)
        self.processes.append(process)
        LIVE_GROUPS.add(process.pid)
        return process

    def start_bus(self, kind, servicedirs, **env):
        config = os.path.join(self.root, kind + ".conf")
        write_file(config, BUS_CONFIG % (kind, self.folder(kind + "-bus"), servicedirs))
        daemon = self.start([shutil.which("dbus-daemon"), "--config-file=" + config, "--nofork", "--print-address=1"],
                            dict(os.environ, **self.env, **env), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
        return daemon.stdout.readline().strip()

    def serve_file_manager(self):
        def called(connection, sender, path, interface, method, parameters, invocation):
            uris, _startup = parameters.unpack()
            self.file_manager_calls.append((method, uris))
            invocation.return_value(None)

        [interface] = Gio.DBusNodeInfo.new_for_xml(FILE_MANAGER_XML).interfaces
        self.bus.register_object("/org/freedesktop/FileManager1", interface, called)
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           GLib.Variant("(su)", ("org.freedesktop.FileManager1", 4)), None,
                           Gio.DBusCallFlags.NONE, -1, None)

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

    def service_running(self):
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", GLib.Variant("(s)", (BUS_NAME,)), None,
                                   Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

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
                 lambda: " (%s)" % self.state())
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

    def close(self):
        if self.shell:
            self.eval_quietly("global.context.terminate()")
            try:
                self.shell.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        # Each process leads a group of its own: the buses take the services they started with them.
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            LIVE_GROUPS.discard(process.pid)
            if process.stdout:
                process.stdout.close()
        if self.bus and not self.bus.is_closed():
            self.bus.close_sync(None)
        if self.shell_log:
            self.shell_log.close()
        shutil.rmtree(self.root, ignore_errors=True)
        LIVE_FOLDERS.discard(self.root)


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

        return wait_for("the overview to list five Sorvane hits", listed, lambda: " (%s)" % self.session.state())

    def click(self, name):
        [row] = [row for row in self.hits() if row["name"] == name]
        self.session.eval("global._sorvaneTest.click(%d, %d)" % (row["x"] + row["width"] / 2, row["y"] + row["height"] / 2))
        wait_for("the overview to close after the click", lambda: not self.session.eval("Main.overview.visible"))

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
                state = self.session.type(more)
                self.assertIn("GetSubsearchResultSet", self.session.provider_calls)
                self.assertEqual([row["name"] for row in state["rows"]], names)
                if not names:
                    self.assertEqual(state["status"], "No results.")

    def test_clicking_a_file_shows_it_in_the_file_manager(self):
        self.click(WORD + "-2026.xlsx")
        wait_for("the file manager", lambda: self.session.file_manager_calls)
        self.assertEqual(self.session.file_manager_calls.pop(),
                         ("ShowItems", ["file://" + self.session.home.spreadsheet]))

    def test_clicking_a_trash_item_opens_the_bin(self):
        self.click(WORD + "-draft.ods")
        wait_for("the file manager", lambda: self.session.file_manager_calls)
        self.assertEqual(self.session.file_manager_calls.pop(), ("ShowFolders", ["trash:///"]))

    def test_clicking_a_page_opens_it_in_the_browser(self):
        self.click("Family %s planner" % WORD)
        self.assertEqual(wait_for("xdg-open", lambda: take_runs(self.session.xdg_open_runs)), [[self.session.home.page]])

    def test_clicking_a_program_opens_the_window_searching_for_its_name(self):
        session = self.session

        def listed():
            session.close_overview()
            rows = session.search(session.program)["rows"]
            return rows if rows else None

        [row] = wait_for("the program in the overview", listed, lambda: " (%s)" % session.state())
        self.assertEqual((row["name"], row["description"], row["icon"]),
                         ("%s \u00b7 pid %d" % (session.program, session.program_process.pid),
                          os.path.join(session.root, "programs", session.program), "application-x-executable"))
        self.assertTrue(session.eval("global._sorvaneTest.hasIcon('application-x-executable')"))
        session.eval("global._sorvaneTest.click(%d, %d)" % (row["x"] + row["width"] / 2, row["y"] + row["height"] / 2))
        self.assertEqual(wait_for("the window", lambda: take_runs(session.window_runs)), [["--search=" + session.program]])

    def test_clicking_sorvanes_own_icon_opens_the_window_searching_for_the_words(self):
        self.hits()
        icon = self.session.eval("global._sorvaneTest.providerIcon()")
        self.session.eval("global._sorvaneTest.click(%d, %d)" % (icon["x"] + icon["width"] / 2, icon["y"] + icon["height"] / 2))
        self.assertEqual(wait_for("the window", lambda: take_runs(self.session.window_runs)), [["--search=" + WORD]])


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, end_on_termination)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
