// The desktop build asks the real core while a person types: one request per pause, only the latest
// answer counts, and the core's files, history, processes and Trash items show in the list.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { rows, shot } = require("./harness");
const { shareComputer } = require("./computer_fixture");
const { editInPage, keystrokes, until, locates, untilLocates, rowNames, untilRows, settle, gate } = require("./desktop_search");

let suite;
let home;
let core;
let computer;
let page;

shareComputer(
  (shared) => {
    ({ suite, home, core, computer, page } = shared);
    return until(() => core.callsOf("status").length, "the status request");
  },
  { open: { stored: { "sv.consent": "everywhere" } } }
);

test("typing quickly sends one locate after the pause, and the core's files, history and processes show", async () => {
  const before = locates(core).length;
  const lastKey = await editInPage(page, keystrokes("budget"), 20);
  await untilRows(page, (names) => names.includes("budget-2026.xlsx"), "the core's files");
  const sent = locates(core).slice(before);
  assert.equal(sent.length, 1, "one request for the whole burst");
  assert.deepEqual(sent[0].args, { query: "budget", sources: ["files", "tabs", "history", "proc"], limit: 400, scope: null });
  assert.ok(sent[0].time - lastKey >= 59, "sent " + (sent[0].time - lastKey) + " ms after the last key");

  const list = await untilRows(page, (names) => names.some((n) => n.startsWith(computer.program.name)), "the running program");
  assert.ok(list.includes("budgets-overview.txt") && list.includes("budget-notes.md"));
  const shown = await rows(page);
  const byName = (name) => shown.find((r) => r.name === name);
  assert.equal(byName("budget-2026.xlsx").badge, "This computer");
  assert.equal(byName("budget-2026.xlsx").where, home.home + "/Documents");
  assert.deepEqual(byName("budget-2026.xlsx").buttons, ["Preview", "Show in folder", "Copy"]);
  const history = byName(computer.historyTitle);
  assert.equal(history.badge, "Browser history");
  assert.equal(history.where, "https://planner.example/budget", "addresses are shown without their query");
  assert.deepEqual(history.buttons, ["Open", "Copy"]);
  const program = shown.find((r) => r.name.startsWith(computer.program.name));
  assert.equal(program.badge, "Running processes");
  assert.equal(program.icon, "PROC");
  assert.ok(!list.includes("holiday.jpg") && !list.includes(computer.trashed), "only matches, and no bin items outside the bin");
  assert.match(await page.textContent("#stat"), /Search complete · \d+ locations/);
  await shot(page, "requests-1280-core-hits");

  // Without a system index the files come from a walk of the home folder: its switch says so.
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  assert.equal(await page.textContent("#nativeSources .src-row:has(input[data-src=files]) .limited"), "limited");
  assert.equal(await page.textContent("#nativeSources .src-row:has(input[data-src=files]) .sw-note"), "walking your home folder, in memory");
  await page.click("#sideClose");
});

test("an answer that arrives after a newer request was sent is dropped", async () => {
  const slow = gate();
  core.delay = (cmd, args) => (cmd === "locate" && args.query === "holiday" ? slow.held : 0);
  try {
    const start = locates(core).length;
    await editInPage(page, ["holiday"]);
    await untilLocates(core, start + 1);
    await editInPage(page, ["budget-2026"]);
    await untilRows(page, (names) => names.length === 1 && names[0] === "budget-2026.xlsx", "the newer answer");
    slow.open();
    await settle(page);
    assert.deepEqual(await rowNames(page), ["budget-2026.xlsx"]);
    assert.deepEqual(locates(core).slice(start).map((c) => c.args.query), ["holiday", "budget-2026"], "the stale answer caused no new request");
  } finally {
    core.delay = () => 0;
  }
});

test("a letter typed and deleted within the pause: its request still goes out, then the page asks again", async () => {
  await editInPage(page, ["budget"]);
  await untilRows(page, (names) => names.includes("budget-2026.xlsx") && names.includes("budgets-overview.txt"), "the answer for budget");
  await settle(page, 100);
  const plural = gate();
  const again = gate();
  core.delay = (cmd, args) => (cmd !== "locate" ? 0 : args.query === "budgets" ? plural.held : args.query === "budget" ? again.held : 0);
  try {
    const start = locates(core).length;
    await editInPage(page, ["budgets", "budget"], 20);
    await untilLocates(core, start + 1);
    assert.equal(locates(core)[start].args.query, "budgets");
    assert.ok((await rowNames(page)).includes("budget-2026.xlsx"), "earlier hits stay while the request is out");

    plural.open();
    // The answer for budgets lands, filtered by what the field holds now.
    await untilRows(page, (names) => names.includes("budgets-overview.txt") && !names.includes("budget-2026.xlsx"), "the hits for budgets");
    await untilLocates(core, start + 2);
    assert.equal(locates(core)[start + 1].args.query, "budget");
    again.open();
    await untilRows(page, (names) => names.includes("budget-2026.xlsx"), "the answer for budget again");
    await settle(page);
    assert.deepEqual(locates(core).slice(start).map((c) => c.args.query), ["budgets", "budget"]);
  } finally {
    core.delay = () => 0;
  }
});

test("Search now asks again for unchanged text; a blank query sends nothing", async () => {
  const start = locates(core).length;
  await page.click("#goBtn");
  await untilLocates(core, start + 1);
  assert.deepEqual(locates(core).slice(start).map((c) => c.args.query), ["budget"]);
  await page.waitForFunction(() => document.getElementById("stat").dataset.tone === "ok");

  await editInPage(page, ["budge", "budg", "bud", "bu", "b", ""], 10);
  await settle(page);
  assert.deepEqual(locates(core).slice(start).map((c) => c.args.query), ["budget"], "clearing the field asks nothing");
  assert.equal(await page.isVisible("#resultsWrap"), false);
});

test("a failed search keeps the hits on screen and says so", async () => {
  await editInPage(page, ["budget-2026"]);
  await untilRows(page, (names) => names.includes("budget-2026.xlsx"), "the answer");
  core.answer = (cmd) => (cmd === "locate" ? { err: "the index is busy" } : undefined);
  try {
    await editInPage(page, ["budget-202"]);
    await page.waitForFunction(() => /Searching this computer failed: the index is busy/.test(document.getElementById("toast").textContent));
    assert.deepEqual(await rowNames(page), ["budget-2026.xlsx"]);
    assert.match(await page.textContent("#stat"), /Search complete/);
  } finally {
    core.answer = () => undefined;
  }
  // Nothing was held as answered, so the next search asks again.
  const start = locates(core).length;
  await page.click("#goBtn");
  await untilLocates(core, start + 1);
});
