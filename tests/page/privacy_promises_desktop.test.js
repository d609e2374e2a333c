// Promises the desktop page makes about the session, held against the real core: typing never answers
// a consent question, the question says what this computer's status says, Wipe leaves nothing of the
// session anywhere in the page's markup, and a clean-up scan left open is idle-wiped and forgotten by
// the core too.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const { startSuite } = require("./harness");
const { makeFixture, startCore } = require("./core_bridge");
const { waitForHomeWalk, writeHistory, indexHome } = require("./computer_fixture");
const { until, untilRows, settle, gate } = require("./desktop_search");

const MIN = 60 * 1000;
const KEY_GAP_MS = 90;
// Names found nowhere but in this file's home folder: a folder, files, and the word typed.
const MARK = "zqvault";
const FILES = [`${MARK}/${MARK}-ledger.txt`, `${MARK}/Backup/${MARK}-ledger.txt`, `${MARK}/${MARK}-notes.md`];

let suite;
let home;
let core;
let paths;

before(async () => {
  home = makeFixture();
  const twin = crypto.randomBytes(300 * 1024); // big enough for the clean-up scan to compare
  paths = FILES.map((relative, i) => home.write(relative, i < 2 ? twin : "the notes of " + MARK + "\n"));
  writeHistory(home.config, [{ url: "https://news.example/today", title: "Morning news", t: Date.now() - 3600000 }]);
  core = await startCore({ fixture: home });
  await waitForHomeWalk(core, home.home);
  suite = await startSuite();
});
after(async () => {
  await suite.close();
  await core.close();
  home.remove();
});

const consentOpen = (page) => page.evaluate(() => document.getElementById("consent").open);
const stored = (page) => page.evaluate(() => localStorage.getItem("sv.consent"));

// Waits for the question for this computer that the start-up asks, and answers it "Not now".
async function notNowAtStart(page) {
  await page.waitForSelector("#consent[open]");
  await page.click("#consentNo");
  await page.waitForFunction(() => !document.getElementById("consent").open);
}

// Opens Clean up on the marked folder, picked in the system's picker (answered here) and allowed;
// `scanned` waits for the scan's results.
async function scanMarkedFolder(page, scanned) {
  await page.click("#menuBtn");
  await page.click("#cleanSide");
  await page.waitForSelector("#clean[open]");
  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: { kind: "folder", label: MARK, path: home.home + "/" + MARK, indexed: false } } : undefined);
  try {
    await page.locator("#clPlaces button", { hasText: "Choose a folder" }).click();
    await page.waitForSelector("#consent[open]");
    await page.click("#consentYes");
    await scanned();
  } finally {
    core.answer = () => undefined;
  }
}

// Types at a person's pace into whatever has the focus.
function typeSlowly(page, text) {
  return page.keyboard.type(text, { delay: KEY_GAP_MS });
}

test("typing through the consent question at 90 ms a key never grants it, after Not now or right at start", async () => {
  const cases = [
    // "Not now" at start, then a search: its first key raises the question again.
    ["after Not now, typing in the field", async (page, held) => {
      held.open();
      await notNowAtStart(page);
      assert.equal(await page.evaluate(() => document.activeElement.id), "q", "Not now gives the field back");
      await page.click("#q");
      await typeSlowly(page, "budget report");
      return "b";
    }],
    // At start the field has the focus and the question follows; here it opens in the middle of a word.
    ["right after start, the question opening mid-word", async (page, held) => {
      await page.click("#q");
      await typeSlowly(page, "budget");
      assert.equal(await consentOpen(page), false, "the question waits for the status");
      held.open();
      await page.waitForSelector("#consent[open]");
      await typeSlowly(page, " report");
      return "budget";
    }]
  ];
  for (const [name, typeThrough] of cases) {
    const held = gate();
    core.delay = (cmd) => (cmd === "status" ? held.held : 0);
    let page;
    try {
      page = await suite.open({ core });
      const locatesBefore = core.callsOf("locate").length;
      const typed = await typeThrough(page, held);
      await settle(page, 300);
      assert.equal(await stored(page), null, name + ": nothing stored");
      assert.equal(await consentOpen(page), true, name + ": the question is still waiting for an answer");
      assert.equal(core.callsOf("locate").length, locatesBefore, name + ": the core was not asked");
      assert.notEqual(await page.textContent("#toast"), "Thanks 😊 Searching this computer now.", name);
      // The focus is on no button the typing could press, and the text typed so far stays.
      assert.equal(await page.evaluate(() => document.activeElement.id), "consentTitle", name);
      assert.equal(await page.inputValue("#q"), typed, name);
      // A deliberate press still answers it, and the focus goes back to the field with the text intact.
      await page.click("#consentYes");
      await until(() => core.callsOf("locate").length > locatesBefore, name + ": the search after Allow");
      assert.equal(await page.evaluate(() => document.activeElement.id), "q", name);
      assert.equal(await page.inputValue("#q"), typed, name);
      assert.equal(await stored(page), "everywhere", name + ": the remembered answer is the deliberate one");
      assert.deepEqual(page.problems, [], name);
    } finally {
      held.open();
      core.delay = () => 0;
      if (page) await page.close();
    }
  }
});

test("the question for this computer says what the status says: the home folder walked in memory, no open tabs", async () => {
  const page = await suite.open({ core });
  await page.waitForSelector("#consent[open]");
  const status = await core.request("status", {});
  const byId = Object.fromEntries(status.sources.map((s) => [s.id, s]));
  assert.equal(byId.files.mode, "walking your home folder, in memory");
  assert.equal(byId.tabs.available, false);
  const reads = await page.$$eval("#consentReads li", (items) => items.map((li) => li.textContent));
  assert.deepEqual(reads, [
    "File and folder names, sizes and dates in your home folder: this computer keeps no search index, so Sorvane lists it into memory only, never written to disk",
    "Your browsers' history, read-only. Private windows keep none, so they are never seen",
    "Names of running apps, the way a task manager shows them"
  ]);
  assert.ok(!reads.some((line) => /Open tabs|search index your system already keeps/.test(line)));
  await page.click("#consentNo");
  assert.deepEqual(page.problems, []);
});

test("with a system index the question names it, and a failed status leaves out what only the status tells", async () => {
  const indexed = await startCore({ fixture: home, index: indexHome(home) });
  try {
    const page = await suite.open({ core: indexed });
    await page.waitForSelector("#consent[open]");
    assert.match((await indexed.request("status", {})).sources[0].mode, /^system index \(plocate\)$/);
    assert.equal(await page.textContent("#consentReads li:first-child"),
      "File and folder names, sizes and dates on this computer and connected drives, from the search index your system already keeps");
    await page.click("#consentNo");
    await page.close();
    // No status at all: nothing the status alone could tell is claimed.
    indexed.answer = (cmd) => (cmd === "status" ? { err: "the core is busy" } : undefined);
    const blind = await suite.open({ core: indexed });
    await blind.waitForSelector("#consent[open]");
    assert.deepEqual(await blind.$$eval("#consentReads li", (items) => items.map((li) => li.textContent)), [
      "File and folder names, sizes and dates on this computer",
      "Your browsers' history, read-only. Private windows keep none, so they are never seen",
      "Names of running apps, the way a task manager shows them"
    ]);
    await blind.click("#consentNo");
  } finally {
    await indexed.close();
  }
});

// Every text node, attribute and form value of the whole document that holds one of the markers.
function leftovers(page, markers) {
  return page.evaluate((marks) => {
    const found = [];
    const holds = (text) => marks.filter((m) => String(text).toLowerCase().includes(m.toLowerCase()));
    const where = (el) => el.tagName.toLowerCase() + (el.id ? "#" + el.id : "");
    const walk = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (let node = walk.currentNode; node; node = walk.nextNode()) {
      if (node.nodeType === Node.TEXT_NODE) {
        if (holds(node.data).length) found.push("text in " + where(node.parentElement) + ": " + node.data.slice(0, 120));
        continue;
      }
      for (const attr of node.attributes) {
        if (holds(attr.value).length) found.push("attribute " + attr.name + " of " + where(node) + ": " + attr.value.slice(0, 120));
      }
      if ("value" in node && typeof node.value === "string" && holds(node.value).length) found.push("value of " + where(node));
    }
    if (holds(document.title).length) found.push("the title");
    return found;
  }, markers);
}

test("after Wipe no element's text, attribute or value holds a path, file name or word of the session", async () => {
  const page = await suite.open({ core, stored: { "sv.consent": "everywhere" } });
  await settle(page);
  const names = FILES.map((f) => f.split("/").pop());
  const markers = [MARK, ...paths, ...names];

  // Search, list and map, preview a file, run the checks.
  await page.fill("#q", MARK);
  await untilRows(page, (found) => found.includes(`${MARK}-notes.md`), "the marked files");
  await page.click("#tabMap");
  await page.waitForFunction((mark) => document.getElementById("mapSvg").textContent.includes(mark), MARK);
  await page.click("#tabList");
  await page.locator("#results .row", { hasText: `${MARK}-notes.md` }).locator("button[data-act=preview]").click();
  await page.waitForFunction(() => document.getElementById("pvFoot").textContent !== "");
  await page.click("#pvClose");
  await page.click("#trustVerify");
  await page.waitForFunction(() => document.querySelectorAll("#checkList li").length > 1);
  await page.click("#verifyClose");

  // A clean-up scan of the marked folder with a tick and the move's confirmation, cancelled.
  await scanMarkedFolder(page, () => page.waitForSelector("#clResults:not([hidden])"));
  await page.click("#clAuto");
  await page.click("#clTabMap");
  await page.click("#clMove");
  await page.waitForSelector("#clConfirm[open]");
  await page.click("#clConfirmNo");
  await page.click("#cleanClose");
  assert.ok((await leftovers(page, markers)).length > 10, "the session's data is on the page before Wipe");

  await page.click("#menuBtn");
  await page.click("#wipeNow");
  await page.waitForSelector("#sidebar", { state: "hidden" });
  await settle(page);
  assert.deepEqual(await leftovers(page, markers), []);
  assert.deepEqual(page.problems, []);
});

test("a clean-up scan left open is session data: idle-wiped after five minutes, and the core then refuses its move", async () => {
  const page = await suite.open({ core, stored: { "sv.consent": "everywhere" }, clock: true });
  await page.clock.runFor(1000);
  // The page polls the scan on its own (fake) clock.
  await scanMarkedFolder(page, () =>
    until(async () => {
      await page.clock.runFor(300);
      return page.evaluate(() => !document.getElementById("clResults").hidden);
    }, "the scan's results")
  );
  await page.click("#clAuto");
  const move = [{ path: paths[1], keep: paths[0] }];
  const forgets = core.callsOf("forget").length;

  // The strip counts down for the held scan, and five idle minutes later it is gone, here and in the core.
  await page.clock.runFor(2 * MIN + 15000);
  assert.equal(await page.textContent("#tIdleLong"), "Searches clear in 3 min if idle");
  await page.clock.runFor(3 * MIN);
  await until(() => core.callsOf("forget").length === forgets + 1, "forget after the idle minutes");
  assert.equal(await page.evaluate(() => document.getElementById("clean").open), false);
  assert.equal(await page.textContent("#clSummary"), "");
  const answer = await core.request("cleanup_trash", { items: move });
  assert.deepEqual(answer.moved, []);
  assert.deepEqual(answer.skipped, [[paths[1], "not part of the latest scan"]]);
  assert.deepEqual(page.problems, []);
});
