"""The session's privacy in the real window under Xvfb: WebKitGTK refuses the page's network probe,
the privacy checks show the core's row, Wipe makes the core drop its folder listings, and a session of
searches and previews leaves nothing on disk but the page's settings in local storage.
Usage: privacy_test.py BUILD_DIR ARTIFACTS_DIR [TEST...]"""

import os
import sys
import unittest
import urllib.error

from deadline import TimedTest
from project import VERSION
from window_test import Desktop, Driver, wait_for

QUERY = "zqprivacyword"  # a word found nowhere but in this test's files
RETURNING = {"sv.welcomed": "1", "sv.welcomeNever": "1", "sv.seenVersion": VERSION, "sv.consent": "everywhere"}


def without_index(root):
    """The machine's programs minus the locate family, so the core walks the test's home instead of
    reading the machine's own index."""
    folder = os.path.join(root, "sysbin")
    os.makedirs(folder)
    for source in os.environ.get("PATH", "/usr/bin:/bin").split(":"):
        try:
            names = os.listdir(source)
        except OSError:
            continue
        for name in names:
            target = os.path.join(folder, name)
            if name not in ("plocate", "mlocate", "locate") and not os.path.lexists(target):
                os.symlink(os.path.join(source, name), target)
    return folder


def contents(folder):
    """Every file below the folder with its bytes."""
    found = {}
    for path in snapshot(folder):
        try:
            with open(path, "rb") as stored:
                found[path] = stored.read()
        except FileNotFoundError:
            continue
    return found


def snapshot(*folders):
    """Every file below the folders, with its size and change time."""
    found = {}
    for top in folders:
        for folder, _, names in os.walk(top):
            for name in names:
                path = os.path.join(folder, name)
                try:
                    info = os.lstat(path)
                except FileNotFoundError:
                    continue
                found[path] = (info.st_size, info.st_mtime_ns)
    return found


class Session(TimedTest):
    """Each test on its own fresh desktop and copy of the app, so any one runs alone, in any order."""

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.desktop.env["PATH"] = without_index(self.desktop.root)
        self.documents = os.path.join(self.desktop.home, "Documents")
        os.makedirs(self.documents)
        for name, text in (("%s-notes.txt" % QUERY, "Notes for the %s test.\n" % QUERY),
                           ("%s-plan.md" % QUERY, "# Plan\n"), ("other.txt", "nothing\n")):
            with open(os.path.join(self.documents, name), "w") as out:
                out.write(text)
        self.driver = Driver(self.desktop, "privacy.log")
        self.addCleanup(self.driver.close)
        # A returning visitor who allowed searching this computer: no tour, no question at start.
        self.driver.run("""for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);
            window.oldDocument = true; location.reload(); return null;""", RETURNING)
        # A reload on a loaded machine can take many seconds; the bound only stops a hang.
        wait_for("the page after reload", self.reloaded_page_ready, timeout=90)

    def reloaded_page_ready(self):
        # A script sent while the old document is being torn down fails in the driver; that is
        # "not yet", not a failure. The old document is marked, so its finished state never counts.
        try:
            return self.driver.run(
                "return !window.oldDocument && document.readyState === 'complete'"
                " && !!document.getElementById('tNetState')"
                " && document.getElementById('tNetState').textContent !== 'checking…'")
        except urllib.error.HTTPError:
            return False

    def page(self, script, *args):
        return self.driver.run(script, *args)

    def search(self, text):
        self.page("""const field = document.getElementById('q'); field.value = arguments[0];
            field.dispatchEvent(new Event('input', {bubbles: true})); return null;""", text)

    def rows(self):
        return self.page("return Array.from(document.querySelectorAll('#results .row .rname'), n => n.textContent)")

    def checks(self):
        self.page("document.getElementById('trustVerify').click(); return null;")
        wait_for("the checks", lambda: self.page("return document.querySelectorAll('#checkList li').length > 1"))
        rows = self.page("""return Array.from(document.querySelectorAll('#checkList li'), li =>
            [li.querySelector('.mark').textContent, li.querySelector('b').textContent,
             li.querySelector('.check-text > span').textContent]);""")
        self.page("document.getElementById('verify').close(); return null;")
        return rows

    def local_storage_holds(self, value):
        """Whether the page's local storage on disk holds `value` (the engine stores text as UTF-16)."""
        folder = os.path.join(self.desktop.home, ".local/share/sorvane/localstorage")
        return any(value.encode("utf-16-le") in stored for stored in contents(folder).values())

    def wipe(self):
        self.page("document.getElementById('menuBtn').click(); document.getElementById('wipeNow').click(); return null;")
        wait_for("the wipe", lambda: self.page("return document.getElementById('toast').textContent").startswith("Wiped."))

    def test_webkit_blocks_the_probe_and_the_checks_show_the_core_row(self):
        strip = self.page("return [document.getElementById('tNetState').textContent,"
                          " document.getElementById('tNetDot').className]")
        self.assertEqual(strip, ["internet blocked", "dot dot-ok"])
        checks = self.checks()
        self.assertEqual([c[0] + " " + c[1] for c in checks], [
            "✓ Network requests are blocked", "✓ No cookies", "✓ Saved on this device: settings only",
            "i In memory right now", "✓ Desktop core has no networking code", "i Files read this session"])
        # Refused by the policy, not merely unanswered: every probe so far was counted as a violation.
        self.assertRegex(checks[0][2], r"connect-src 'none'\. [1-9]\d* blocked attempts? this session")
        self.assertIn("Sources: Files on this computer (walking your home folder, in memory), "
                      "Open tabs (not yet available on Linux)", checks[4][2])
        status = self.driver.invoke("status")
        self.assertEqual((status[0], status[1]["network_libraries"]), ("ok", False))

    def test_wipe_makes_the_core_drop_a_walked_folder(self):
        scope = {"path": self.documents, "indexed": False}
        answer = self.driver.invoke("locate", {"query": QUERY, "sources": ["files"], "limit": 400, "scope": scope})
        self.assertEqual(answer[0], "ok")
        progress = wait_for("the walk of Documents", lambda: (lambda p: p[1] if p[1][1] else None)(
            self.driver.invoke("place_progress", {"path": self.documents})))
        self.assertEqual(progress, [3, True])
        self.wipe()
        self.assertEqual(self.driver.invoke("place_progress", {"path": self.documents}), ["ok", [0, False]])

    def test_a_session_of_searches_and_previews_leaves_only_local_storage(self):
        home = self.desktop.home
        watched = [os.path.join(home, ".local"), os.path.join(home, ".cache"), os.path.join(home, ".config"),
                   self.desktop.tmp, self.desktop.runtime]
        self.driver.invoke("status")
        wait_for("the home walk", lambda: self.driver.invoke("place_progress", {"path": home})[1][1])
        # Local storage is written lazily: the set-up's settings land before the session starts.
        wait_for("the returning visitor's settings on disk", lambda: self.local_storage_holds(RETURNING["sv.consent"]))
        before = snapshot(*watched)
        for word in (QUERY, QUERY + "-notes", QUERY + "-plan"):
            self.search(word)
            wait_for("results for " + word, lambda: any(n.startswith(word) for n in self.rows()))
            self.page("document.querySelector('#results .row button[data-act=preview]').click(); return null;")
            wait_for("the preview of " + word, lambda: self.page("return document.getElementById('pvFoot').textContent"))
        checks = self.checks()
        self.assertRegex(checks[-1][2], r"^3 previews, ")
        self.search("")
        self.assertFalse(self.local_storage_holds("dark"))
        self.page("localStorage.setItem('sv.theme', 'dark'); return null;")
        wait_for("the stored theme on disk", lambda: self.local_storage_holds("dark"))
        after = snapshot(*watched)
        changed = sorted(os.path.relpath(p, self.desktop.root) for p in after if before.get(p) != after[p])
        self.assertTrue(changed, "the stored theme should reach local storage")
        for path in changed:
            self.assertTrue(path.startswith("home/.local/share/sorvane/localstorage/"), changed)
        # Nothing the person typed or previewed is in any file the app keeps, in either encoding.
        for path in after:
            with open(path, "rb") as stored:
                data = stored.read()
            for encoding in ("utf-8", "utf-16-le"):
                self.assertFalse(QUERY.encode(encoding) in data, "%s holds the query in %s" % (path, encoding))
        self.wipe()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
