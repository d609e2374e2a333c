// Clean up in the desktop build on the real core: a fixture home with real duplicates and a fixture
// Trash, a scan watched through its progress, Stop, a move that the core checks copy by copy (and that
// trash-list then sees), and the failures the screens must survive.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { startSuite, shot } = require("./harness");
const { makeFixture, startCore } = require("./core_bridge");
const { readClean, setRow, readConfirm } = require("./clean_screens");

const KB = 1024;
const DAY_S = 86400;
let suite;
let dupes; // home with duplicates: { home, core, page, files }
let big; // home with a tree large enough to watch and stop: { home, core, page }

// Writes copies of one content, oldest first, so the set's order (and its copy that stays) is known.
function writeSet(home, size, relatives, daysAgo) {
  const content = crypto.randomBytes(size);
  return relatives.map((relative, i) => {
    const full = home.write(relative, content);
    const when = Date.now() / 1000 - (daysAgo - i) * DAY_S;
    fs.utimesSync(full, when, when);
    return full;
  });
}

function bigTree(home) {
  // Sparse files in pairs of equal size: nothing on disk, yet every one is sampled.
  for (let d = 0; d < 20; d++) {
    const dir = path.join(home.home, "Archive", "part" + d);
    fs.mkdirSync(dir, { recursive: true });
    for (let i = 0; i < 1000; i++) {
      const fd = fs.openSync(path.join(dir, "f" + i + ".bin"), "w");
      fs.ftruncateSync(fd, 256 * KB + Math.floor((d * 1000 + i) / 2));
      fs.closeSync(fd);
    }
  }
}

async function openWith(setup) {
  const home = makeFixture();
  const files = setup(home);
  const core = await startCore({ fixture: home });
  const page = await suite.open({ core, stored: { "sv.consent": "everywhere" } });
  await page.waitForFunction(() => document.documentElement.classList.contains("native"));
  return { home, core, page, files };
}

before(async () => {
  suite = await startSuite();
  dupes = await openWith((home) => ({
    photo: writeSet(home, 300 * KB, ["Photos/a.jpg", "Backup/a.jpg", "Old/a copy.jpg"], 30),
    report: writeSet(home, 512 * KB, ["Docs/report.pdf", "Backup/report.pdf"], 20),
    song: writeSet(home, 400 * KB, ["Music/song.mp3", "Backup/song.mp3"], 10),
    solo: writeSet(home, 700 * KB, ["Videos/solo.mkv"], 5)[0],
    small: writeSet(home, 10 * KB, ["notes.txt", "Backup/notes.txt"], 3)
  }));
  big = await openWith((home) => bigTree(home));
});
after(async () => {
  for (const side of [dupes, big]) {
    if (!side) continue;
    assert.deepEqual(side.page.problems, []);
  }
  await suite.close();
  for (const side of [dupes, big]) {
    if (!side) continue;
    await side.core.close();
    side.home.remove();
  }
});

async function bothThemes(page, name) {
  for (const theme of ["light", "dark"]) {
    await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
    await shot(page, "clean-desktop-" + name + "-" + theme);
  }
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
}

async function openCleanUp(page) {
  if (await page.isVisible("#clean")) return;
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#cleanSide");
  await page.waitForSelector("#clean[open]");
}
function placeTexts(page) {
  return page.$$eval("#clPlaces .cl-place", (els) => els.map((b) => b.textContent));
}
async function choosePlace(page, label) {
  await page.locator("#clPlaces .cl-place", { hasText: label }).first().click();
}
async function allowLooking(page) {
  await page.waitForSelector("#consent[open]");
  await page.click("#consentYes");
}
async function toastIs(page, text) {
  await page.waitForFunction((t) => document.getElementById("toast").textContent === t, text, { timeout: 5000 }).catch(() => {});
  assert.equal(await page.textContent("#toast"), text);
}

test("desktop: the home place, its consent, a watched scan and the result of the real core", async () => {
  const { page, core, home } = dupes;
  await openCleanUp(page);
  await page.waitForFunction(() => !/Finding your places/.test(document.getElementById("clPlaces").textContent));
  const places = await placeTexts(page);
  assert.equal(places[0], "🏠Your home folder" + home.home);
  assert.equal(places[places.length - 1], "📂Choose a folder…Your system's folder picker");
  await bothThemes(page, "start");

  // Hold the scan's answer back a second, so the page polls the real progress meanwhile.
  core.delay = (cmd) => (cmd === "cleanup_scan" ? 1000 : 0);
  await choosePlace(page, "Your home folder");
  await page.waitForSelector("#consent[open]");
  const consent = await page.evaluate(() => ({
    icon: document.getElementById("consentIcon").textContent,
    title: document.getElementById("consentTitle").textContent,
    where: document.getElementById("consentWhere").textContent,
    reads: Array.from(document.querySelectorAll("#consentReads li")).map((li) => [li.textContent, li.querySelector("b").textContent]),
    promises: document.getElementById("consentPromises").hidden,
    remember: document.getElementById("consentRememberRow").hidden,
    allow: document.getElementById("consentYes").textContent
  }));
  assert.deepEqual(consent, {
    icon: "🏠",
    title: "Look for duplicates in “Your home folder”?",
    where: home.home,
    reads: [
      ["File names, sizes and dates in this place, listed into memory only. System and app folders are skipped", "File names, sizes and dates"],
      ["For files of the same size, three small samples of each (48 KB in all), read in memory to compare them", "For files of the same size, three small samples of each"],
      ["Nothing is changed. Files move to the Trash only after you tick them and confirm", "Nothing is changed."]
    ],
    promises: true,
    remember: true,
    allow: "Allow and look"
  });
  await bothThemes(page, "consent");
  await page.click("#consentYes");
  await page.waitForSelector("#clBusy:not([hidden])");
  await page.waitForFunction(() => /^Listing files… \d+ so far$/.test(document.getElementById("clBusyText").textContent));
  await bothThemes(page, "busy");
  await page.waitForSelector("#clResults:not([hidden])");
  core.delay = () => 0;

  assert.deepEqual(core.callsOf("cleanup_scan").map((c) => c.args), [{ path: home.home }]);
  const polls = core.callsOf("cleanup_progress").map((c) => c.at);
  // Every 300 ms while the answer was held for a second: about three polls (ticks may drift under load).
  assert.ok(polls.length >= 2 && polls.length <= 4, "polls: " + polls.join(", "));
  await new Promise((resolve) => setTimeout(resolve, 700));
  assert.equal(core.callsOf("cleanup_progress").length, polls.length, "the poll stops with the answer");

  const view = await readClean(page);
  assert.deepEqual(view.summary, ["3 sets of duplicates in Your home folder: 1.5 MB can be freed by keeping one copy of each.", view.summary[1]]);
  assert.match(view.summary[1], /^10 files checked in \d+\.\d s\.$/);
  const f = dupes.files;
  assert.deepEqual(view.sets.map((s) => s.rows.map((r) => r.path)), [f.photo, f.report, f.song]);
  assert.deepEqual(view.sets.map((s) => s.head), [
    "a.jpg3 copies · 300 KB eachfrees 600 KB",
    "report.pdf2 copies · 512 KB eachfrees 512 KB",
    "song.mp32 copies · 400 KB eachfrees 400 KB"
  ]);
  await bothThemes(page, "results");
});

test("desktop: a move checks every copy; an edited copy stays unticked and is named, the rest land in the Trash", async () => {
  const { page, core, home } = dupes;
  const f = dupes.files;
  // The oldest photo is ticked, so the middle one becomes the copy that stays and is sent as the keeper.
  await setRow(page, f.photo[0], true);
  await setRow(page, f.photo[2], true);
  await setRow(page, f.report[1], true);
  await setRow(page, f.song[1], true);
  await page.click("#clTabBig");
  await setRow(page, f.solo, true);
  await page.click("#clTabDup");
  assert.deepEqual((await readClean(page)).sets[0].rows.map((r) => [r.ticked, r.stays]), [[true, false], [false, true], [true, false]]);

  // Edited after the scan, same size, outside the three sampled windows: only the full check sees it.
  const fd = fs.openSync(f.report[1], "r+");
  fs.writeSync(fd, Buffer.from("edited"), 0, 6, 100000);
  fs.closeSync(fd);

  await page.click("#clMove");
  const confirm = await readConfirm(page);
  assert.equal(confirm.title, "Move 5 files to the Trash?");
  assert.equal(confirm.text, "This frees about 2.2 MB. Please check the list:");
  assert.deepEqual(confirm.items, [f.photo[0], f.photo[2], f.report[1], f.song[1], f.solo]);
  assert.equal(await page.isVisible("#clConfirm .web-only"), false);
  await bothThemes(page, "confirm");

  core.delay = (cmd) => (cmd === "cleanup_trash" ? 600 : 0);
  await page.click("#clConfirmYes");
  await page.waitForFunction(() => document.getElementById("clMove").textContent === "Checking and moving…");
  assert.equal(await page.isDisabled("#clMove"), true);
  await page.waitForFunction(() => document.getElementById("clMove").textContent === "Move to Trash");
  core.delay = () => 0;

  assert.deepEqual(core.callsOf("cleanup_trash").map((c) => c.args.items), [[
    { path: f.photo[0], keep: f.photo[1] },
    { path: f.photo[2], keep: f.photo[1] },
    { path: f.report[1], keep: f.report[0] },
    { path: f.song[1], keep: f.song[0] },
    { path: f.solo, keep: null }
  ]]);
  await toastIs(page, "Moved 4 files to the Trash · 1.7 MB freed 🧹");
  const view = await readClean(page);
  assert.equal(view.summary[0], "1 set of duplicates in Your home folder: 512 KB can be freed by keeping one copy of each. 1.7 MB freed so far.");
  assert.equal(view.warn, "1 not moved: report.pdf (no longer an exact copy of the file being kept)");
  assert.deepEqual(view.sets.map((s) => s.rows.map((r) => [r.path, r.ticked, r.stays])), [[[f.report[0], false, true], [f.report[1], false, false]]]);
  assert.equal(view.selText, "Nothing ticked");
  assert.equal(view.moveDisabled, true);
  await page.click("#clTabBig");
  const largest = (await readClean(page)).bigRows.map((r) => r.path);
  for (const gone of [f.photo[0], f.photo[2], f.song[1], f.solo]) assert.ok(!largest.includes(gone), gone + " left the largest files");
  await page.click("#clTabDup");
  await bothThemes(page, "moved");

  const moved = [f.photo[0], f.photo[2], f.song[1], f.solo];
  for (const p of moved) assert.equal(fs.existsSync(p), false, p);
  for (const p of [f.photo[1], f.report[0], f.report[1], f.song[0]]) assert.equal(fs.existsSync(p), true, p);
  const listed = execFileSync("trash-list", [], { env: { PATH: process.env.PATH, HOME: home.home, XDG_DATA_HOME: home.data }, encoding: "utf8" });
  const inTrash = listed.split("\n").filter(Boolean).map((line) => line.replace(/^\S+ \S+ /, "")).sort();
  assert.deepEqual(inTrash, moved.slice().sort());
});

test("desktop: Stop during a real scan returns to the place buttons, and the stopped answer brings no toast", async () => {
  const { page, core, home } = big;
  await openCleanUp(page);
  await page.waitForSelector("#clPlaces .cl-place");
  await choosePlace(page, "Your home folder");
  await allowLooking(page);
  await page.waitForFunction(() => /^Comparing [\d,]+ of 20,000 files that share a size…$/.test(document.getElementById("clBusyText").textContent), null, { timeout: 20000 });
  await bothThemes(page, "comparing");
  await page.click("#clStop");
  assert.equal(await page.isVisible("#clStart"), true);
  assert.equal(core.callsOf("cleanup_stop").length, 1);

  // The core ends the scan with "stopped"; the page, whose scan is forgotten, says nothing.
  for (let i = 0; i < 100 && (await core.request("cleanup_progress")).phase !== 3; i++) await new Promise((r) => setTimeout(r, 50));
  assert.equal((await core.request("cleanup_progress")).phase, 3);
  await new Promise((resolve) => setTimeout(resolve, 400));
  assert.equal(await page.isVisible("#clStart"), true);
  assert.equal(await page.textContent("#toast"), "");
  await page.waitForSelector("#clPlaces .cl-place");
  assert.equal((await placeTexts(page))[0], "🏠Your home folder" + home.home);
});

test("desktop: every failure leaves the screens usable and says what happened", async () => {
  const { page, core, home } = big;
  const gone = path.join(home.home, "Gone");
  const lone = { label: "Gone", kind: "folder", path: gone, indexed: false };

  // places fails: only the folder picker is offered; the picker itself fails in the core host.
  core.answer = (cmd) => (cmd === "places" ? { err: "no places today" } : undefined);
  await page.click("#cleanClose");
  await openCleanUp(page);
  await page.waitForFunction(() => !/Finding your places/.test(document.getElementById("clPlaces").textContent));
  assert.deepEqual(await placeTexts(page), ["📂Choose a folder…Your system's folder picker"]);
  core.answer = () => undefined;
  await choosePlace(page, "Choose a folder…");
  await toastIs(page, "Could not open the folder picker: No window is open, so there is no folder picker to show.");

  // A cancelled picker does nothing; a picked folder that is gone fails in the real core.
  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: null } : undefined);
  await choosePlace(page, "Choose a folder…");
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await page.isVisible("#consent"), false);
  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: lone } : undefined);
  await choosePlace(page, "Choose a folder…");
  await allowLooking(page);
  await toastIs(page, "Could not look there: that folder is no longer there");
  assert.equal(await page.isVisible("#clStart"), true);

  // Consent is kept for the session: the same place scans at once. A "stopped" answer says so.
  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: lone } : cmd === "cleanup_scan" ? { err: "stopped" } : undefined);
  await choosePlace(page, "Choose a folder…");
  await toastIs(page, "Stopped.");
  assert.equal(await page.isVisible("#consent"), false);

  // Failed progress polls are ignored; 250 sets list 200 and map 40, each with its note.
  const sets = Array.from({ length: 250 }, (_, i) => {
    const size = (1000 - i) * KB;
    const files = ["a", "b"].map((side) => ({ path: `/data/${side}/set${i}.bin`, name: `set${i}.bin`, size, t: 1700000000000 + i }));
    return { size, wasted: size, files };
  });
  const many = { root: gone, files: 500, groups: sets, wasted: sets.reduce((s, g) => s + g.wasted, 0), largest: sets.slice(0, 50).map((g) => g.files[0]), ms: 12.5, truncated: true };
  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: lone } : cmd === "cleanup_scan" ? { ok: many } : cmd === "cleanup_progress" ? { err: "no progress" } : undefined);
  core.delay = (cmd) => (cmd === "cleanup_scan" ? 800 : 0);
  await choosePlace(page, "Choose a folder…");
  await page.waitForFunction(() => document.getElementById("clBusyText").textContent === "Listing files…");
  await page.waitForSelector("#clResults:not([hidden])");
  assert.ok(core.callsOf("cleanup_progress").length >= 2);
  core.delay = () => 0;
  let view = await readClean(page);
  assert.equal(view.sets.length, 200);
  assert.equal(await page.textContent("#clDup > p:last-child"), "Showing the 200 sets that free the most space.");
  assert.match(view.summary[1], /^500 files checked in 0\.0 s, stopping at 2 million\.$/);
  await page.click("#clTabMap");
  assert.equal(await page.$$eval("#clMapSvg .cm-title", (els) => els.length), 40);
  assert.match(await page.textContent("#clMapNote"), / Showing the 40 sets that free the most space\.$/);
  await page.click("#clTabDup");

  // A failed move changes nothing: the ticks stay and the button comes back.
  await setRow(page, sets[0].files[1].path, true);
  core.answer = (cmd) => (cmd === "cleanup_trash" ? { err: "the worker died" } : undefined);
  await page.click("#clMove");
  await page.click("#clConfirmYes");
  await toastIs(page, "Could not move files: the worker died");
  view = await readClean(page);
  assert.equal(view.selText, "1 file ticked · 1000 KB");
  assert.equal(view.moveDisabled, false);
  assert.equal(view.moveText, "Move to Trash");
  assert.equal(view.sets.length, 200);
  core.answer = () => undefined;
});
