// Clean up in the browser-only build: the demo computer's scan, the one-copy rule, the map's keys and
// the confirmation, driven on a fake clock so the timed texts are read exactly when they change.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startSuite, shot } = require("./harness");
const { readClean, setRow, readConfirm, audit } = require("./clean_screens");

let suite;
let page;

before(async () => {
  suite = await startSuite();
  page = await suite.open();
  // A paused fake clock: the demo scan's timed steps happen only when the test moves time on.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
});
after(async () => {
  assert.deepEqual(page.problems, []);
  await suite.close();
});

async function bothThemes(name) {
  for (const theme of ["light", "dark"]) {
    await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
    await page.waitForTimeout(100); // real time for the new palette to paint; the page's own clock stays paused
    await shot(page, "clean-web-" + name + "-" + theme);
  }
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
}

async function openCleanUp() {
  await page.click("#menuBtn");
  await page.clock.runFor(400);
  await page.click("#cleanSide");
  await page.waitForSelector("#clean[open]");
}

async function demoResult() {
  if (!(await page.isVisible("#clean"))) await openCleanUp();
  if (await page.isVisible("#clResults")) return;
  await page.click("#clPlaces [data-place=demo]");
  await page.clock.runFor(1400);
  await page.waitForSelector("#clResults:not([hidden])");
}

test("the demo scan: start step, timed busy texts, then the demo result", async () => {
  await openCleanUp();
  assert.match(await page.textContent("#clStart"), /Nothing is removed until you tick files and confirm, and removed files go to the Trash, so you can restore them\./);
  assert.equal(await page.textContent("#clStart b"), "Nothing is removed until you tick files and confirm");
  assert.equal(await page.isVisible("#clStart .web-only"), true);
  assert.deepEqual(await page.$$eval("#clPlaces .cl-place", (els) => els.map((b) => b.textContent)), ["🖥️Demo computerMade-up files: try it safely"]);
  await bothThemes("start");

  await page.click("#clPlaces [data-place=demo]");
  const busy = () => page.textContent("#clBusyText");
  assert.equal(await busy(), "Listing files… 18,402 so far");
  await bothThemes("busy");
  await page.clock.runFor(449);
  assert.equal(await busy(), "Listing files… 18,402 so far");
  await page.clock.runFor(1);
  assert.equal(await busy(), "Listing files… 48,213 so far");
  await page.clock.runFor(450);
  assert.equal(await busy(), "Comparing 211 of 486 files that share a size…");
  await page.clock.runFor(499);
  assert.equal(await page.isVisible("#clResults"), false);
  await page.clock.runFor(1);

  const view = await readClean(page);
  assert.deepEqual(view.summary, [
    "6 sets of duplicates in the demo computer: 1.9 GB can be freed by keeping one copy of each.",
    "48,213 files checked in 1.2 s."
  ]);
  assert.equal(view.tab, "Duplicates");
  assert.deepEqual(view.sets.map((s) => s.head), [
    "wedding-photos.zip2 copies · 1.4 GB eachfrees 1.4 GB",
    "project-atlas-demo.mp43 copies · 182 MB eachfrees 364 MB",
    "ZoomInstaller.pkg2 copies · 68 MB eachfrees 68 MB",
    "VID-20260314-WA0007.mp43 copies · 24 MB eachfrees 48 MB",
    "IMG_2041.jpg3 copies · 4.2 MB eachfrees 8.4 MB",
    "tax-return-2025.pdf3 copies · 1.1 MB eachfrees 2.2 MB"
  ]);
  // Every set's oldest copy stays; every copy lives in the home folder or on the backup volume.
  for (const set of view.sets) {
    assert.deepEqual(set.rows.map((r) => r.stays), set.rows.map((_, i) => i === 0));
    for (const r of set.rows) assert.match(r.path, /^\/(Users\/alex|Volumes\/Backup)\//);
  }
  assert.equal(view.sets[1].rows[1].path, "/Users/alex/Downloads/project-atlas-demo (1).mp4");
  assert.equal(view.selText, "Nothing ticked");
  assert.equal(view.moveDisabled, true);
  assert.equal(view.moveText, "Move to Trash");
  await bothThemes("results");

  await page.click("#clTabBig");
  const big = await readClean(page);
  assert.equal(big.bigRows.length, 12);
  assert.match(big.bigRows[0].path, /\.vdi$/);
  assert.match(big.bigRows[0].meta, /^22 GB · /);
  const sizes = await page.evaluate(() => Array.from(document.querySelectorAll("#clBig .cl-meta")).map((m) => m.textContent.split(" · ")[0]));
  assert.deepEqual(sizes.slice(0, 5), ["22 GB", "3.1 GB", "2.3 GB", "1.4 GB", "1.4 GB"]);
  await bothThemes("largest");
  await page.click("#clTabDup");
});

test("one copy always stays: the last copy cannot be ticked, and the stays badge moves", async () => {
  await demoResult();
  const wedding = await page.$$eval("#clDup .cl-set:nth-child(1) input", (els) => els.map((e) => e.dataset.path));
  await setRow(page, wedding[1], true);
  await setRow(page, wedding[0], true);
  let view = await readClean(page);
  assert.equal(await page.textContent("#toast"), "One copy always stays. Untick another copy first.");
  assert.deepEqual(view.sets[0].rows.map((r) => [r.ticked, r.stays]), [[false, true], [true, false]]);
  assert.equal(view.selText, "1 file ticked · 1.4 GB");

  // Ticking the oldest copy of a three-copy set hands the badge to the next unticked copy.
  const atlas = view.sets[1].rows.map((r) => r.path);
  await setRow(page, atlas[0], true);
  view = await readClean(page);
  assert.deepEqual(view.sets[1].rows.map((r) => [r.ticked, r.stays]), [[true, false], [false, true], [false, false]]);
  assert.equal(view.sets[1].rows[0].struck, true);
  await setRow(page, atlas[2], true);
  await setRow(page, atlas[1], true);
  assert.equal(await page.textContent("#toast"), "One copy always stays. Untick another copy first.");
  view = await readClean(page);
  assert.deepEqual(view.sets[1].rows.map((r) => [r.ticked, r.stays]), [[true, false], [false, true], [true, false]]);
  await bothThemes("ticked");
  await page.click("#clAgain");
});

test("Tick all extra copies unticks each oldest copy, ticks the rest, and says when nothing was left", async () => {
  await demoResult();
  const first = await page.$$eval("#clDup .cl-set:nth-child(2) input", (els) => els.map((e) => e.dataset.path));
  await setRow(page, first[0], true);
  await page.click("#clAuto");
  assert.equal(await page.textContent("#toast"), "Ticked 10 extra copies. The oldest copy of each file stays.");
  const view = await readClean(page);
  for (const set of view.sets) assert.deepEqual(set.rows.map((r) => r.ticked), set.rows.map((_, i) => i > 0));
  assert.equal(view.selText, "10 files ticked · 1.9 GB");
  assert.equal(view.moveDisabled, false);
  await page.click("#clAuto");
  assert.equal(await page.textContent("#toast"), "Every extra copy is already ticked.");
  await page.click("#clAgain");
  assert.equal(await page.isVisible("#clStart"), true);
});

test("nine ticked files: the confirmation lists eight and the rest, and the demo move drops them", async () => {
  await demoResult();
  await page.click("#clAuto");
  const wedding = await page.$$eval("#clDup .cl-set:nth-child(1) input", (els) => els.map((e) => e.dataset.path));
  await setRow(page, wedding[1], false);
  const ticked = await page.evaluate(() => Array.from(document.querySelectorAll("#clDup input:checked")).map((e) => e.dataset.path));
  assert.equal(ticked.length, 9);

  await page.click("#clMove");
  const confirm = await readConfirm(page);
  assert.equal(confirm.title, "Move 9 files to the Trash?");
  assert.equal(confirm.text, "This frees about 491 MB. Please check the list:");
  assert.deepEqual(confirm.items, ticked.slice(0, 8).concat(["…and 1 more"]));
  assert.equal(confirm.demoNote, true);
  assert.equal(confirm.yes, "Move to Trash");
  assert.equal(confirm.focused, "clConfirmNo");
  await bothThemes("confirm");
  await page.click("#clConfirmNo");
  assert.equal(await page.isVisible("#clConfirm"), false);
  assert.equal((await readClean(page)).selText, "9 files ticked · 491 MB");

  await page.click("#clMove");
  await page.click("#clConfirmYes");
  assert.equal(await page.textContent("#toast"), "Demo: in the desktop app, 9 files would now be in the Trash 🧹");
  const view = await readClean(page);
  assert.deepEqual(view.summary[0], "1 set of duplicates in the demo computer: 1.4 GB can be freed by keeping one copy of each. 491 MB freed so far.");
  assert.equal(view.sets.length, 1);
  assert.equal(view.selText, "Nothing ticked");
  await page.click("#clAuto");
  await page.click("#clMove");
  await page.click("#clConfirmYes");
  const done = await readClean(page);
  assert.equal(done.summary[0], "All duplicates cleaned up in the demo computer: 1.9 GB freed 🎉");
  assert.deepEqual(done.dupText, "No file is stored twice here.");
  assert.equal(done.autoHidden, true);
  await page.click("#clTabMap");
  assert.equal(await page.textContent("#clMapNote"), "No duplicates to map.");
  await page.click("#clAgain");
});

test("the map: one lane per set, and copies ticked from the keyboard under the same rule", async () => {
  await demoResult();
  await page.click("#clTabMap");
  const lanes = await page.$$eval("#clMapSvg .cm-title", (els) => els.map((t) => t.textContent));
  assert.equal(lanes.length, 6);
  assert.equal(lanes[0], "1. wedding-photos.zip  ·  2 copies, 1.4 GB each  ·  frees 1.4 GB");
  assert.match(await page.textContent("#clMapNote"), /^Each lane is one file stored more than once, branching to every folder that holds a copy\. Green stays; click a copy to tick or untick it\.$/);
  const copies = () => page.$$eval("#clMapSvg .cm-copy", (els) => els.map((g) => ({ path: g.dataset.path, label: g.getAttribute("aria-label"), checked: g.getAttribute("aria-checked"), cls: g.getAttribute("class") })));
  const before = await copies();
  assert.equal(before.length, 16);
  const [keep, extra] = before.filter((c) => /wedding-photos/.test(c.path));
  assert.equal(keep.label, "Stays: " + keep.path);
  assert.equal(extra.label, extra.path);

  await page.focus(`#clMapSvg .cm-copy[data-path="${extra.path}"]`);
  await page.keyboard.press(" ");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.path), extra.path);
  let now = await copies();
  assert.deepEqual(now.find((c) => c.path === extra.path), { path: extra.path, label: "Ticked: " + extra.path, checked: "true", cls: "cm-copy ticked" });
  await bothThemes("map");

  await page.focus(`#clMapSvg .cm-copy[data-path="${keep.path}"]`);
  await page.keyboard.press("Enter");
  assert.equal(await page.textContent("#toast"), "One copy always stays. Untick another copy first.");
  now = await copies();
  assert.equal(now.find((c) => c.path === keep.path).checked, "false");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.path), keep.path);
  // Untick by mouse: the copy goes back to plain, and the Duplicates view agrees.
  await page.click(`#clMapSvg .cm-copy[data-path="${extra.path}"] .cm-ring`);
  assert.equal((await copies()).find((c) => c.path === extra.path).checked, "false");
  await page.click("#clTabDup");
  assert.equal((await readClean(page)).selText, "Nothing ticked");
});

test("closing keeps the result; Stop during the demo scan returns to the start step without a toast", async () => {
  await demoResult();
  await page.click("#cleanClose");
  await openCleanUp();
  assert.equal(await page.isVisible("#clResults"), true);
  await page.click("#clAgain");
  const toastBefore = await page.textContent("#toast");
  await page.click("#clPlaces [data-place=demo]");
  await page.clock.runFor(500);
  await page.click("#clStop");
  assert.equal(await page.isVisible("#clStart"), true);
  await page.clock.runFor(2000);
  assert.equal(await page.isVisible("#clStart"), true, "the stopped scan's later steps are ignored");
  assert.equal(await page.textContent("#toast"), toastBefore);
});

test("the view tabs follow the arrow keys", async () => {
  await demoResult();
  await page.focus("#clTabDup");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.evaluate(() => document.activeElement.id), "clTabMap");
  assert.equal(await page.isVisible("#clMap"), true);
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  assert.equal(await page.evaluate(() => document.activeElement.id), "clTabBig");
  assert.equal(await page.isVisible("#clBig"), true);
});

test("Wipe forgets the result on hand and a demo scan still running", async () => {
  await demoResult();
  await page.click("#clAuto");
  await page.click("#cleanClose");
  const wipe = async () => {
    await page.click("#menuBtn");
    await page.clock.runFor(400);
    await page.click("#wipeNow");
    await page.clock.runFor(400);
  };
  await wipe();
  await openCleanUp();
  assert.equal(await page.isVisible("#clStart"), true);
  assert.equal(await page.isVisible("#clResults"), false);

  await page.click("#clPlaces [data-place=demo]");
  await page.clock.runFor(500);
  await page.click("#cleanClose");
  await wipe();
  await page.clock.runFor(2000);
  await openCleanUp();
  assert.equal(await page.isVisible("#clStart"), true, "the wiped scan's result never arrives");
  await page.click("#cleanClose");
});

for (const theme of ["light", "dark"]) {
  test(`${theme} theme: the clean-up steps pass the audit`, async () => {
    const other = await suite.open({ theme });
    try {
      await other.click("#menuBtn");
      await other.waitForSelector("#sidebar.open");
      await other.click("#cleanSide");
      assert.deepEqual(await audit(other), [], "start");
      await other.click("#clPlaces [data-place=demo]");
      assert.deepEqual(await audit(other), [], "busy");
      await other.waitForSelector("#clResults:not([hidden])");
      await other.click("#clAuto");
      assert.deepEqual(await audit(other), [], "duplicates");
      await other.click("#clTabMap");
      assert.deepEqual(await audit(other), [], "map");
      await other.click("#clTabBig");
      assert.deepEqual(await audit(other), [], "largest");
      await other.click("#clMove");
      assert.deepEqual(await audit(other), [], "confirm");
      assert.deepEqual(other.problems, []);
    } finally {
      await other.context().close();
    }
  });
}
