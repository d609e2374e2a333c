"""The unpacked package in KDE's KRunner machinery: Plasma's RunnerManager (krunner_query, built from
krunner_query.cpp) reads the package's KRunner plugin file from the data folders and asks the search
service, which the session bus starts through the package's activation file, as KRunner does.
Checked: nothing is asked until Sorvane is switched on in krunnerrc (what Plasma Search's settings
write); then KRunner lists Sorvane's matches with their looks, and running one shows the file, opens
the page, the bin or the window, or copies the path.
Usage: krunner_test.py UNPACKED_ROOT ARTIFACTS_DIR KRUNNER_QUERY [TEST...]"""

import json
import os
import subprocess
import sys
import time
import unittest

from desktop_session import (APP_ID, PATIENCE, WORD, DesktopSession, GLib, Gio, run_tests, take_runs, wait_for,
                             write_file)

KRUNNER_QUERY = os.path.abspath(sys.argv.pop(3))

KLIPPER_XML = """<node><interface name="org.kde.klipper.klipper">
<method name="setClipboardContents"><arg type="s" direction="in"/></method>
</interface></node>"""


class Session(DesktopSession):
    """The session with Plasma's clipboard service (a fake that records what it is asked to hold)."""

    def begin_desktop(self):
        self.copied = []

        def called(connection, sender, path, interface, method, parameters, invocation):
            self.copied.append(parameters.unpack()[0])
            invocation.return_value(None)

        [interface] = Gio.DBusNodeInfo.new_for_xml(KLIPPER_XML).interfaces
        self.bus.register_object("/klipper", interface, called)
        self.own_name("org.kde.klipper")

    def query(self, words, match_text=None, action_text=None):
        """What KRunner lists for `words`: the runners it loaded and the matches, after running the
        match of `match_text` (with the action of `action_text`) when given."""
        args = [KRUNNER_QUERY, words] + [a for a in (match_text, action_text) if a is not None]
        process = subprocess.Popen(args, env=dict(os.environ, **self.env, QT_QPA_PLATFORM="offscreen"),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The fakes answer on this process's main loop while KRunner waits for them.
        deadline = time.monotonic() + PATIENCE
        while process.poll() is None and time.monotonic() < deadline:
            while GLib.MainContext.default().iteration(False):
                pass
            time.sleep(0.05)
        if process.poll() is None:
            process.kill()
        out, err = process.communicate()
        if process.returncode != 0:
            raise AssertionError("krunner_query %s: exit %s: %s" % (args[1:], process.returncode, err))
        lines = [json.loads(line) for line in out.splitlines()]
        return lines[0]["runners"], lines[1:]

    def switch_on(self, on):
        """What Plasma Search's settings write when the user ticks or unticks Sorvane."""
        write_file(os.path.join(self.env["XDG_CONFIG_HOME"], "krunnerrc"),
                   "[Plugins]\n%sEnabled=%s\n" % (APP_ID, "true" if on else "false"))


class SessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.addClassCleanup(cls.session.close)


class OffByDefault(SessionTest):
    def test_krunner_asks_sorvane_nothing_until_it_is_switched_on(self):
        session = self.session
        self.assertFalse(os.path.exists(os.path.join(session.env["XDG_CONFIG_HOME"], "krunnerrc")))
        runners, matches = session.query(WORD)
        self.assertNotIn(APP_ID, runners)
        self.assertEqual([match for match in matches if match["runner"] == APP_ID], [])
        session.switch_on(False)
        runners, matches = session.query(WORD)
        self.assertNotIn(APP_ID, runners)
        self.assertFalse(session.service_running(), "KRunner started the search service")


class SwitchedOn(SessionTest):
    def matches(self):
        """Sorvane's matches for WORD once all five are there: the service lists the home folder
        while it answers, so a first answer may hold fewer; KRunner asks again as the user types."""
        self.session.switch_on(True)

        def listed():
            runners, matches = self.session.query(WORD)
            ours = [match for match in matches if match["runner"] == APP_ID]
            return ours if len(ours) == 5 else None

        return wait_for("KRunner to list five Sorvane matches", listed)

    maxDiff = None

    def test_matches_with_their_looks_best_first(self):
        matches = self.matches()
        home = self.session.home.path
        documents = os.path.join(home, "Documents")
        spreadsheet = self.session.home.spreadsheet
        expected = {
            WORD + "-2026.xlsx": (documents, "x-office-spreadsheet", ["file://" + spreadsheet],
                                  ["Show in folder", "Copy path"]),
            WORD + ".txt": (os.path.join(home, "Archive", "2019"), "x-office-document",
                            ["file://" + os.path.join(home, "Archive", "2019", WORD + ".txt")],
                            ["Show in folder", "Copy path"]),
            "old " + WORD: (documents, "folder", ["file://" + os.path.join(documents, "old%20" + WORD)],
                            ["Show in folder", "Copy path"]),
            "Family %s planner" % WORD: (self.session.home.page, "text-html", [self.session.home.page], ["Copy path"]),
            WORD + "-draft.ods": ("Trash, from " + documents, "user-trash", [], ["Show in folder", "Copy path"]),
        }
        self.assertEqual({m["text"]: (m["subtext"], m["icon"], m["urls"], m["actions"]) for m in matches}, expected)
        self.assertEqual(matches[0]["text"], WORD + "-2026.xlsx")
        relevances = [match["relevance"] for match in matches]
        self.assertEqual(relevances, sorted(relevances, reverse=True))

    def test_running_a_match_shows_opens_or_copies(self):
        session = self.session
        self.matches()
        cases = [
            (WORD + "-2026.xlsx", None, lambda: session.file_manager_calls,
             [("ShowItems", ["file://" + session.home.spreadsheet])]),
            (WORD + ".txt", "Show in folder", lambda: session.file_manager_calls,
             [("ShowItems", ["file://" + os.path.join(session.home.path, "Archive", "2019", WORD + ".txt")])]),
            (WORD + "-draft.ods", None, lambda: session.file_manager_calls, [("ShowFolders", ["trash:///"])]),
            ("Family %s planner" % WORD, None, lambda: take_runs(session.xdg_open_runs), [[session.home.page]]),
            (WORD + "-2026.xlsx", "Copy path", lambda: session.copied, [session.home.spreadsheet]),
        ]
        for text, action, seen, expected in cases:
            with self.subTest(text=text, action=action):
                session.file_manager_calls.clear()
                session.copied.clear()
                session.query(WORD, text, action)
                self.assertEqual(wait_for("%s of %s" % (action or "running", text), seen), expected)

    def test_running_a_program_opens_the_window_searching_for_its_name(self):
        session = self.session
        session.switch_on(True)
        name = "%s \u00b7 pid %d" % (session.program, session.program_process.pid)
        wait_for("the program in KRunner", lambda: any(m["text"] == name for m in session.query(session.program)[1]))
        session.query(session.program, name)
        self.assertEqual(wait_for("the window", lambda: take_runs(session.window_runs)),
                         [["--search=" + session.program]])


if __name__ == "__main__":
    run_tests()
