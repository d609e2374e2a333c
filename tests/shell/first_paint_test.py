"""The window's first paint: from the first state the parser builds to the loaded page, nothing of
the browser build shows, because the page knows it is the desktop build before it paints. A user
script that runs before every script of the page notes each state (tests/shell/first_paint_probe.js),
inside the app's own page view (the probe program). Usage: first_paint_test.py BUILD_DIR ARTIFACTS_DIR"""

import json
import os
import subprocess
import sys
import unittest

from deadline import TimedTest
from window_test import Desktop

BUILD = sys.argv[1]
PROBE = os.path.join(BUILD, "tests", "first_paint_probe")
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "first_paint_probe.js")

# Texts that only the browser build shows (its hero line, web note, safety line, download links).
BROWSER_TEXTS = ["Private, offline, read-only.", "download the desktop app", "Download for Windows",
                 "Browser version", "Try a demo search", "Nothing is uploaded"]


class FirstPaint(TimedTest):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def states(self):
        run = subprocess.run([PROBE, SCRIPT], env=self.desktop.env, capture_output=True, text=True, timeout=90)
        self.assertEqual(run.returncode, 0, run.stderr)
        report = json.loads(run.stdout.strip().splitlines()[-1])
        self.assertTrue(report["shellAtStart"], "the shell's interface exists at document start")
        return report["states"]

    def test_no_state_before_or_after_the_page_script_shows_the_browser_build(self):
        states = self.states()
        # The probe saw the page before its body's scripts ran: the hero was there, they not yet.
        early = [s for s in states if s["hero"] and not s["pageScript"]]
        self.assertTrue(early, "no state between the hero and the page script was seen")
        self.assertTrue(any("Where does it live?" in s["text"] for s in early))
        for state in states:
            where = "%s state (page script %s)" % (state["when"], "run" if state["pageScript"] else "not yet run")
            if state["hero"]:
                self.assertTrue(state["native"], where + ": the root is not marked as the desktop build")
            self.assertEqual(state["webOnlyShown"], [], where)
            for text in BROWSER_TEXTS:
                self.assertNotIn(text, state["text"], where)
        self.assertIn("Searches this computer, drives, cloud folders and browsers.", states[-1]["text"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
