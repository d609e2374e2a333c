"""What the desktop-search tests of the unpacked package share: a session of their own (a private
session bus whose service folders hold the package's activation file, pointed at the unpacked program,
and the system's; an empty private system bus; a fresh home about one word; fake xdg-open, window and
file manager that record what they are asked), and the clean-up when a test is stopped.
The tests take the same arguments: UNPACKED_ROOT ARTIFACTS_DIR [TEST...]"""

import glob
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
PATIENCE = 90  # seconds for anything the desktop or the service does, on a loaded shared machine
# The word the home is about. Running programs are searched machine-wide: no other process may
# hold it.
WORD = "ledger%d" % os.getpid()

BUS_CONFIG = """<busconfig><type>%s</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>%s
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>"""

FILE_MANAGER_XML = """<node><interface name="org.freedesktop.FileManager1">
<method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
<method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
<method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""

def wait_for(what, check, context=None):
    """Polls `check` until it gives a true value, turning the test's own main loop meanwhile (the fakes
    on the bus answer there); fails after PATIENCE seconds."""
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
    """`timeout` ends a test with SIGTERM: take the desktop, the buses and their services along, as
    each leads a process group of its own."""
    for group in list(LIVE_GROUPS):
        try:
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for folder in list(LIVE_FOLDERS):
        shutil.rmtree(folder, ignore_errors=True)
    os._exit(128 + signum)


class DesktopSession:
    """The session a desktop's search box lives in, without the desktop: `begin_desktop` starts it.
    The test's connection to the session bus serves a fake file manager."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="sorvane-desktop-")
        LIVE_FOLDERS.add(self.root)
        self.processes = []
        self.bus = None
        try:
            self.begin()
            self.begin_desktop()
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
        # The bus starts only the package's service and dconf (for the settings): no accessibility
        # bus, calendar or other desktop services whose start-up could hold the desktop's up.
        services = self.folder("services")
        with open(os.path.join(USR, "share", "dbus-1", "services", BUS_NAME + ".service")) as installed:
            write_file(os.path.join(services, BUS_NAME + ".service"),
                       installed.read().replace("Exec=/usr/", "Exec=" + USR + "/"))
        shutil.copy("/usr/share/dbus-1/services/ca.desrt.dconf.service", services)
        self.env = {
            "HOME": self.home.path, "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home.path, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home.path, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home.path, ".cache"),
            # The desktop reads the provider files and the app's desktop entry from the package.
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
            "session", "<servicedir>%s</servicedir>" % services,
            PATH=self.bin)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.file_manager_calls = []
        self.serve_file_manager()

    def begin_desktop(self):
        pass

    def end_desktop(self):
        pass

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
        self.own_name("org.freedesktop.FileManager1")

    def own_name(self, name):
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           GLib.Variant("(su)", (name, 4)), None, Gio.DBusCallFlags.NONE, -1, None)

    def service_running(self):
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", GLib.Variant("(s)", (BUS_NAME,)), None,
                                   Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    def close(self):
        self.end_desktop()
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
        shutil.rmtree(self.root, ignore_errors=True)
        LIVE_FOLDERS.discard(self.root)


def run_tests():
    signal.signal(signal.SIGTERM, end_on_termination)
    unittest.main(module="__main__", argv=[sys.argv[0], "-v"] + sys.argv[3:])
