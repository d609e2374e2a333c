"""The Debian package and the install rules, checked as a distribution and a new user would: the
validators, the package's fields, and the programs and manual pages run from the unpacked package.
Usage: installed_test.py BUILD_DIR UNPACKED_ROOT [TEST...]
BUILD_DIR is a build made without the test packages, holding the package `make package` built;
UNPACKED_ROOT is that package unpacked with dpkg-deb -x."""

import configparser
import glob
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD, ROOT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
USR = os.path.join(ROOT, "usr")


def cache_value(name):
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    raise KeyError(name)


def run(args, **options):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **options)


def without_display():
    env = dict(os.environ, LC_ALL="C.UTF-8")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


VERSION = cache_value("CMAKE_PROJECT_VERSION")
ARCH = run(["dpkg", "--print-architecture"]).stdout.strip()
DEB = os.path.join(BUILD, "sorvane_%s_%s.deb" % (VERSION, ARCH))


def desktop_entry():
    [path] = glob.glob(os.path.join(USR, "share", "applications", "*.desktop"))
    with open(path) as entry:
        return path, dict(line.rstrip("\n").split("=", 1) for line in entry if "=" in line)


APP_ID = os.path.basename(desktop_entry()[0])[: -len(".desktop")]


def control_fields():
    text = run(["dpkg-deb", "-f", DEB]).stdout
    return dict(re.findall(r"^([\w-]+): (.*(?:\n .*)*)", text, re.MULTILINE))


def whats_new(version):
    """The page's What's new items of one release, as the page writes them."""
    for path in sorted(glob.glob(os.path.join(SOURCE, "dist", "*.js"))):
        with open(path, encoding="utf-8") as script:
            found = re.search(r"var CHANGES = (\[.*?\n\s*\]);", script.read(), re.DOTALL)
        if found:
            # The release list is a plain literal: Node reads it as the page would.
            releases = json.loads(run(["node", "-e", "process.stdout.write(JSON.stringify(%s))" % found.group(1)],
                                      check=True).stdout)
            [release] = [r for r in releases if r["version"] == version]
            return release
    raise AssertionError("no What's new list in dist/")


class Package(unittest.TestCase):
    def test_the_fresh_machine_build_has_both_programs_and_no_tests(self):
        self.assertEqual(cache_value("SORVANE_TESTS"), "OFF")
        self.assertFalse(os.path.exists(os.path.join(BUILD, "tests")))
        for program in ("sorvane", "sorvane-core"):
            self.assertTrue(os.access(os.path.join(BUILD, program), os.X_OK), program)

    def test_lintian_finds_no_error_and_no_warning(self):
        checked = run(["lintian", "--fail-on", "error,warning", "--no-tag-display-limit", DEB])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertEqual([l for l in checked.stdout.splitlines() if l[:2] in ("E:", "W:")], [])

    def test_fields_name_the_package_its_libraries_and_the_fast_index(self):
        fields = control_fields()
        self.assertEqual((fields["Package"], fields["Version"], fields["Architecture"]), ("sorvane", VERSION, ARCH))
        depends = [d.strip() for d in fields["Depends"].split(",")]
        # Computed from what the programs link, with the versions the libraries ask for.
        for library in ("libc6 (>= ", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libkeybinder-3.0-0", "libsqlite3-0",
                        "libbrotli1", "libsystemd0"):
            self.assertTrue(any(d.startswith(library) for d in depends), (library, depends))
        self.assertIn("plocate", [r.strip() for r in fields["Recommends"].split(",")])
        for field in ("Depends", "Recommends", "Suggests", "Pre-Depends"):
            self.assertNotIn("trash-cli", fields.get(field, ""), field)
        self.assertTrue(fields["Description"].startswith("private, offline, read-only file locator\n "))

    def test_cmake_install_places_what_the_package_holds(self):
        installed = tempfile.mkdtemp(prefix="sorvane-install-")
        try:
            done = run(["cmake", "--install", BUILD, "--prefix", "/usr", "--strip"],
                       env=dict(os.environ, DESTDIR=installed))
            self.assertEqual(done.returncode, 0, done.stderr)

            def files(root):
                return sorted(os.path.relpath(os.path.join(folder, name), root)
                              for folder, _, names in os.walk(root) for name in names)

            self.assertEqual(files(installed), files(ROOT))
            for name in files(ROOT):
                if not name.startswith(("usr/bin/", "usr/libexec/")):
                    with open(os.path.join(installed, name), "rb") as a, open(os.path.join(ROOT, name), "rb") as b:
                        self.assertEqual(a.read(), b.read(), name)
        finally:
            shutil.rmtree(installed)

    def test_nothing_installed_points_back_at_the_source_or_build_tree(self):
        for folder, _, names in os.walk(ROOT):
            for name in names:
                with open(os.path.join(folder, name), "rb") as installed_file:
                    data = installed_file.read()
                for tree in (SOURCE, BUILD):
                    self.assertNotIn(tree.encode(), data, os.path.join(folder, name))

    def test_desktop_entry_validates_and_names_the_app(self):
        path, entry = desktop_entry()
        checked = run(["desktop-file-validate", path])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        self.assertTrue(re.fullmatch(r"org\.sorvane\.[A-Za-z]+", APP_ID), APP_ID)
        help_text = run([os.path.join(USR, "bin", "sorvane"), "--help"], env=without_display()).stdout
        self.assertEqual(entry["Name"], "Sorvane")
        self.assertEqual(entry["Comment"], help_text.split("\n")[2])  # the product's description
        self.assertEqual((entry["Icon"], entry["StartupWMClass"]), (APP_ID, APP_ID))
        self.assertEqual((entry["Exec"], entry["StartupNotify"], entry["Terminal"]), ("sorvane", "true", "false"))
        self.assertTrue(os.access(os.path.join(USR, "bin", entry["Exec"]), os.X_OK))
        for word in ("find", "search", "locate", "files", "duplicates", "trash"):
            self.assertIn(word, entry["Keywords"].split(";"))

    def test_appstream_metadata_validates_with_no_warning(self):
        path = os.path.join(USR, "share", "metainfo", APP_ID + ".metainfo.xml")
        for check in (["validate", "--no-net", path], ["validate-tree", "--no-net", ROOT]):
            checked = run(["appstreamcli"] + check)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
            issues = [l for l in checked.stdout.splitlines() if re.match(r"\s*[EW]:", l)]
            self.assertEqual(issues, [], check)

    def test_appstream_metadata_names_the_entry_the_programs_and_this_release(self):
        component = ElementTree.parse(os.path.join(USR, "share", "metainfo", APP_ID + ".metainfo.xml")).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), APP_ID + ".desktop")
        self.assertEqual(component.findtext("name"), "Sorvane")
        binaries = [b.text for b in component.findall("provides/binary")]
        self.assertEqual(binaries, ["sorvane", "sorvane-core"])
        for binary in binaries:
            self.assertTrue(os.access(os.path.join(USR, "bin", binary), os.X_OK), binary)
        self.assertEqual([r.get("version") for r in component.findall("releases/release")], [VERSION])
        description = " ".join(" ".join(p.itertext()) for p in component.findall("description/p"))
        for never in ("never uploads", "never deletes", "keeps no index"):
            self.assertIn(never, description)

    def test_release_notes_are_the_whats_new_items_of_the_page(self):
        release = whats_new(VERSION)

        def as_page_writes(element):
            text = (element.text or "") + "".join(
                {"em": "**%s**", "code": "`%s`"}[child.tag] % child.text + (child.tail or "") for child in element)
            return " ".join(text.split())

        def plain(item):
            return item.replace("**", "").replace("`", "")

        # The page names the bin by the platform; on Linux it is the Trash.
        items = [item.replace("{bin}", "Trash") for item in release["items"]]
        notes = ElementTree.parse(os.path.join(USR, "share", "metainfo", APP_ID + ".metainfo.xml")).getroot()
        [notes] = notes.findall("releases/release/description")
        self.assertEqual(notes.findtext("p"), release["title"])
        self.assertEqual([as_page_writes(li) for li in notes.findall("ul/li")], items)

        with gzip.open(os.path.join(USR, "share", "doc", "sorvane", "changelog.gz"), "rt", encoding="utf-8") as log:
            changelog = log.read()
        self.assertTrue(changelog.startswith("sorvane (%s) unstable; urgency=medium\n" % VERSION), changelog)
        bullets = [" ".join(b.split()) for b in re.findall(r"^  \* (.*?(?:\n    .*)*)$", changelog, re.MULTILINE)]
        self.assertEqual(bullets, [release["title"] + "."] + [plain(item) for item in items])

    def test_icons_are_the_page_icon_at_each_size(self):
        icons = os.path.join(USR, "share", "icons", "hicolor")
        with open(os.path.join(SOURCE, "dist", "icon.svg"), "rb") as page_icon, \
                open(os.path.join(icons, "scalable", "apps", APP_ID + ".svg"), "rb") as scalable:
            self.assertEqual(scalable.read(), page_icon.read())
        sizes = sorted(int(folder.split("x")[0]) for folder in os.listdir(icons) if folder != "scalable")
        for size in (16, 24, 32, 48, 64, 128, 256):
            self.assertIn(size, sizes)
        for size in sizes:
            with open(os.path.join(icons, "%dx%d" % (size, size), "apps", APP_ID + ".png"), "rb") as png:
                header = png.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", header[16:24]), (size, size))

    def test_copyright_is_machine_readable(self):
        with open(os.path.join(USR, "share", "doc", "sorvane", "copyright")) as copyright_file:
            text = copyright_file.read()
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertRegex(text, r"\nFiles: \*\nCopyright: .+\nLicense: \S+\n")


class Programs(unittest.TestCase):
    """The unpacked programs, run from the package's files with no display."""

    def test_both_programs_answer_version_and_help(self):
        for program in ("sorvane", "sorvane-core"):
            path = os.path.join(USR, "bin", program)
            version = run([path, "--version"], env=without_display())
            self.assertEqual((version.returncode, version.stdout, version.stderr), (0, "Sorvane %s\n" % VERSION, ""))
            usage = run([path, "--help"], env=without_display())
            self.assertEqual(usage.returncode, 0)
            self.assertTrue(usage.stdout.startswith("Usage: %s [--help | --version]\n" % program), usage.stdout)
            self.assertIn("man " + program, usage.stdout)

    def test_core_answers_status_on_standard_input(self):
        home = tempfile.mkdtemp(prefix="sorvane-home-")
        try:
            env = dict(without_display(), HOME=home)
            answered = run([os.path.join(USR, "bin", "sorvane-core")], input='{"id":1,"cmd":"status"}\n', env=env)
            self.assertEqual(answered.returncode, 0, answered.stderr)
            [line] = answered.stdout.splitlines()
            status = json.loads(line)["ok"]
            self.assertEqual((status["version"], status["platform"], status["network_libraries"]),
                             (VERSION, "linux", False))
        finally:
            shutil.rmtree(home)

    def manual(self, program):
        """The manual page as man shows it, failing on any warning groff or man gives."""
        page = os.path.join(USR, "share", "man", "man1", program + ".1.gz")
        shown = run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=dict(without_display(), MANWIDTH="80"))
        self.assertEqual((shown.returncode, shown.stderr), (0, ""), program)
        return re.sub(".\b", "", shown.stdout)  # bold and underline, as a terminal overstrikes them

    def test_manual_pages_render_without_warnings(self):
        for program, sections in (("sorvane", ("OPTIONS", "ENVIRONMENT", "FILES")),
                                  ("sorvane-core", ("COMMANDS", "FIND", "OPTIONS", "EXAMPLES")),
                                  ("sorvane-search-provider", ("DESCRIPTION", "OPTIONS"))):
            shown = self.manual(program)
            self.assertRegex(shown, r"\nNAME\n +%s +- " % re.escape(program))
            self.assertIn("Sorvane %s" % VERSION, shown)
            for section in sections:
                self.assertIn("\n%s\n" % section, shown)

    def test_core_manual_lists_every_command_and_its_example_session_is_true(self):
        shown = self.manual("sorvane-core")
        with open(os.path.join(SOURCE, "src", "lib", "command_table.cpp")) as table:
            commands = re.findall(r'\{"(\w+)", Thread::', table.read())
        self.assertGreater(len(commands), 10)
        for command in commands:
            self.assertIn("\n       %s" % command, shown, command)
        # The example: each request the page types, then the answer it shows.
        example = shown.split("\nEXAMPLES\n")[1]
        lines = [l.strip() for l in example.splitlines() if l.strip().startswith("{")]
        requests = [l for l in lines if l.startswith('{"id": ')]
        answers = [l for l in lines if l.startswith('{"id":') and not l.startswith('{"id": ')]
        self.assertEqual(len(requests), len(answers))
        home = tempfile.mkdtemp(prefix="sorvane-home-")
        try:
            answered = run([os.path.join(USR, "bin", "sorvane-core")], input="\n".join(requests) + "\n",
                           env=dict(without_display(), HOME=home))
        finally:
            shutil.rmtree(home)
        real = {json.loads(line)["id"]: line for line in answered.stdout.splitlines()}
        for request, answer in zip(requests, answers):
            shown_id = json.loads(request)["id"]
            if "..." in answer:  # shortened in the page: its start must still be true
                self.assertTrue(real[shown_id].startswith(answer.split("[...]")[0]), (answer, real[shown_id]))
            else:
                self.assertEqual(real[shown_id], answer)


class DesktopSearch(unittest.TestCase):
    """The search service for GNOME Shell and KRunner, and the files that tell the desktops of it."""

    BUS_NAME = APP_ID + ".SearchProvider"
    APP_PATH = "/" + APP_ID.replace(".", "/")

    def read_ini(self, path, section):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        self.assertEqual(parser.read(path), [path])
        return dict(parser[section])

    def service_file(self):
        return os.path.join(USR, "share", "dbus-1", "services", self.BUS_NAME + ".service")

    def test_gnome_shell_provider_file_has_the_keys_the_shell_reads_and_is_off_by_default(self):
        path = os.path.join(USR, "share", "gnome-shell", "search-providers", APP_ID + ".search-provider.ini")
        provider = self.read_ini(path, "Shell Search Provider")
        self.assertEqual(provider, {
            "DesktopId": APP_ID + ".desktop",
            "BusName": self.BUS_NAME,
            "ObjectPath": self.APP_PATH + "/SearchProvider",
            "Version": "2",
            "DefaultDisabled": "true",
        })
        self.assertTrue(os.path.isfile(os.path.join(USR, "share", "applications", provider["DesktopId"])))

    def test_krunner_plugin_validates_and_is_off_by_default(self):
        path = os.path.join(USR, "share", "krunner", "dbusplugins", APP_ID + ".desktop")
        checked = run(["desktop-file-validate", path])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        plugin = self.read_ini(path, "Desktop Entry")
        self.assertEqual(plugin["X-KDE-PluginInfo-EnabledByDefault"], "false")
        self.assertEqual(plugin["X-Plasma-API"], "DBus")
        self.assertEqual(plugin["X-Plasma-DBusRunner-Service"], self.BUS_NAME)
        self.assertEqual(plugin["X-Plasma-DBusRunner-Path"], self.APP_PATH + "/KRunner")
        self.assertEqual(plugin["Icon"], APP_ID)

    def test_bus_activation_file_names_the_installed_service(self):
        service = self.read_ini(self.service_file(), "D-BUS Service")
        self.assertEqual(service, {"Name": self.BUS_NAME, "Exec": "/usr/libexec/sorvane-search-provider"})
        program = ROOT + service["Exec"]
        version = run([program, "--version"], env=without_display())
        self.assertEqual((version.returncode, version.stdout), (0, "Sorvane %s\n" % VERSION))

    def test_the_unpacked_service_answers_gnome_shell_on_a_session_bus_that_starts_it(self):
        scratch = tempfile.mkdtemp(prefix="sorvane-bus-")
        try:
            os.makedirs(os.path.join(scratch, "services"))
            os.makedirs(os.path.join(scratch, "home", "Documents"))
            with open(os.path.join(scratch, "home", "Documents", "budget-2026.ods"), "w") as found:
                found.write("numbers")
            with open(self.service_file()) as installed, \
                    open(os.path.join(scratch, "services", self.BUS_NAME + ".service"), "w") as copy:
                copy.write(installed.read().replace("Exec=/usr/", "Exec=" + USR + "/"))
            with open(os.path.join(scratch, "bus.conf"), "w") as config:
                config.write("<busconfig><type>session</type><listen>unix:tmpdir=%s</listen>"
                             "<auth>EXTERNAL</auth><servicedir>%s</servicedir><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>" % (scratch, os.path.join(scratch, "services")))
            call = ("gdbus call --session --dest %s --object-path %s/SearchProvider "
                    "--method org.gnome.Shell.SearchProvider2.GetInitialResultSet \"['budget']\"")
            # Only the tools the call needs are on PATH, no locate program: the home folder is walked.
            tools = os.path.join(scratch, "bin")
            os.makedirs(tools)
            for tool in ("sh", "gdbus", "grep", "seq", "sleep", "dbus-daemon"):
                os.symlink(shutil.which(tool), os.path.join(tools, tool))
            env = dict(without_display(), HOME=os.path.join(scratch, "home"), PATH=tools)
            # The home folder is listed while the service answers: ask until the file is there.
            script = "for i in $(seq 100); do %s | grep -q budget-2026 && exit 0; sleep 0.1; done; exit 1" % (
                call % (self.BUS_NAME, self.APP_PATH))
            answered = run([shutil.which("dbus-run-session"), "--config-file", os.path.join(scratch, "bus.conf"), "--",
                            "sh", "-c", script], env=env)
            self.assertEqual(answered.returncode, 0, answered.stdout + answered.stderr)
        finally:
            shutil.rmtree(scratch)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
