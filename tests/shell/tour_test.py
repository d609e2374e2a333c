"""The real window's first start: the welcome tour greets the user, the consent question for this
computer follows a moment after the tour closes, and the About line names the core's version.
Usage: tour_test.py BUILD_DIR ARTIFACTS_DIR [TEST...]"""

import base64
import os
import sys
import unittest

from deadline import TimedTest
from project import VERSION
from window_test import Desktop, Driver, wait_for

ARTIFACTS = sys.argv[2]


class FirstStart(TimedTest):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.driver = Driver(self.desktop, "tour.log")
        self.addCleanup(self.driver.close)

    def screenshot(self, name):
        png = base64.b64decode(self.driver.request("GET", self.driver.session + "/screenshot"))
        os.makedirs(ARTIFACTS, exist_ok=True)
        with open(os.path.join(ARTIFACTS, name), "wb") as out:
            out.write(png)

    def is_open(self, dialog):
        return self.driver.run("return document.getElementById(arguments[0]).open", dialog)

    def test_the_tour_then_the_consent_question(self):
        wait_for("the tour", lambda: self.is_open("welcome"))
        self.assertFalse(self.is_open("consent"))
        wait_for("the core's version in the About line",
                 lambda: self.driver.run("return document.getElementById('aboutLine').textContent") ==
                 f"Sorvane {VERSION} · desktop app")
        self.screenshot("first-start-tour.png")
        self.driver.run("document.getElementById('wSkip').click(); return null;")
        wait_for("the consent question", lambda: self.is_open("consent"))
        self.assertFalse(self.is_open("welcome"))
        self.assertEqual(self.driver.run("return document.getElementById('consentTitle').textContent"),
                         "Allow Sorvane to search this computer?")
        self.assertEqual(self.driver.run("return localStorage.getItem('sv.welcomed')"), "1")
        self.screenshot("first-start-consent.png")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
