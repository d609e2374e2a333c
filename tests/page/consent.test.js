// Consent in the desktop build on the real core: nothing is searched before the person allows it,
// "Not now" is respected until the next search, only the question for this computer can be remembered,
// and the Trash has a question of its own.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { rows, shot } = require("./harness");
const { shareComputer } = require("./computer_fixture");
const { editInPage, until, locates, untilLocates, untilRows, settle } = require("./desktop_search");

let suite;
let home;
let core;
let computer;
let page;

shareComputer((shared) => ({ suite, home, core, computer, page } = shared));

function question(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      open: $("consent").open,
      icon: $("consentIcon").textContent,
      title: $("consentTitle").textContent,
      where: $("consentWhere").hidden ? null : $("consentWhere").textContent,
      reads: Array.from($("consentReads").children, (li) => li.textContent),
      bold: Array.from($("consentReads").querySelectorAll("b"), (b) => b.textContent),
      remember: $("consentRememberRow").hidden ? null : $("consentRemember").checked,
      promises: !$("consentPromises").hidden,
      allow: $("consentYes").textContent
    };
  });
}

// The question for this computer comes at start (the intro asks it) or with the first search with words.
async function questionForThisComputer(page, words) {
  await page.waitForFunction(() => document.readyState === "complete");
  await settle(page, 500);
  if (!(await page.evaluate(() => document.getElementById("consent").open))) await editInPage(page, [words]);
  await page.waitForSelector("#consent[open]");
}

const THIS_COMPUTER = {
  open: true,
  icon: "💻",
  title: "Allow Sorvane to search this computer?",
  where: null,
  // As the status of this computer says: no system index (the home folder is walked), and no open tabs.
  reads: [
    "File and folder names, sizes and dates in your home folder: this computer keeps no search index, so Sorvane lists it into memory only, never written to disk",
    "Your browsers' history, read-only. Private windows keep none, so they are never seen",
    "Names of running apps, the way a task manager shows them"
  ],
  bold: ["File and folder names, sizes and dates", "Your browsers' history", "Names of running apps"],
  remember: true,
  promises: true,
  allow: "Allow and search"
};

test("searching this computer: Not now, asked again, remembered only with the box ticked", async () => {
  await questionForThisComputer(page, "budget");
  assert.deepEqual(await question(page), THIS_COMPUTER);
  await shot(page, "consent-1280-this-computer");
  assert.equal(locates(core).length, 0, "nothing is searched before the answer");

  await page.click("#consentNo");
  await page.waitForFunction(() => !document.getElementById("consent").open);
  assert.equal(await page.textContent("#scopeLine"), "Sorvane needs your OK before it searches this computer · Review and allow");
  assert.equal(locates(core).length, 0);

  // The next search with words asks again; the box unticked keeps the consent to this session.
  await editInPage(page, ["budgets"]);
  await page.waitForSelector("#consent[open]");
  assert.equal((await question(page)).remember, true, "the box is ticked every time");
  await page.uncheck("#consentRemember");
  await page.click("#consentYes");
  await untilLocates(core, 1);
  assert.equal(locates(core)[0].args.query, "budgets");
  await untilRows(page, (names) => names.includes("budgets-overview.txt"), "the answer after Allow");
  assert.match(await page.textContent("#toast"), /^Thanks 😊 Searching this computer now\.$/);
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");
  assert.equal(await page.textContent("#scopeLine"), "Searching this computer + browser history + running apps");
  assert.equal(await page.evaluate(() => localStorage.getItem("sv.consent")), null);

  // A new session asks again; this time the box stays ticked and the answer outlives the reload.
  await page.reload();
  await questionForThisComputer(page, "budget");
  assert.deepEqual(await question(page), THIS_COMPUTER);
  await page.click("#consentYes");
  await page.waitForFunction(() => !document.getElementById("consent").open);
  assert.equal(await page.evaluate(() => localStorage.getItem("sv.consent")), "everywhere");

  await page.reload();
  await page.waitForFunction(() => document.readyState === "complete");
  const before = locates(core).length;
  await settle(page, 500);
  await editInPage(page, ["budget"]);
  await untilLocates(core, before + 1);
  await untilRows(page, (names) => names.includes("budget-2026.xlsx"), "the answer without a question");
  assert.equal(await page.evaluate(() => document.getElementById("consent").open), false);
});

test("the Trash: chosen with the keyboard, its own question, then everything in it, newest first", async () => {
  await editInPage(page, [""]);
  await page.click("#scopeBtn");
  await page.waitForSelector("#scopeMenu:not([hidden])");
  const focused = () => page.evaluate(() => document.activeElement.querySelector(".mi-title") && document.activeElement.querySelector(".mi-title").textContent);
  assert.equal(await focused(), "Everywhere", "the current scope's entry takes the focus");
  await page.keyboard.press("ArrowUp");
  assert.equal(await focused(), "Trash", "up from the first entry wraps to the last");
  await page.keyboard.press("ArrowDown");
  assert.equal(await focused(), "Everywhere", "down from the last wraps to the first");
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#scopeMenu"), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), "scopeBtn");

  await page.keyboard.press("Enter");
  await page.waitForSelector("#scopeMenu:not([hidden])");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#consent[open]");
  assert.deepEqual(await question(page), {
    open: true,
    icon: "🗑️",
    title: "Allow Sorvane to look in your Trash?",
    where: null,
    reads: [
      "Names, original folders, sizes and deletion dates of what is in your Trash, read live and never copied",
      "Only your own Trash. Other accounts on this computer stay out of reach, and no administrator rights are asked for",
      "Nothing is restored until you press Restore and confirm, and nothing is ever overwritten",
      "It asks again the next time you open Sorvane"
    ],
    bold: ["Names, original folders, sizes and deletion dates", "Only your own Trash.", "Nothing is restored until you press Restore and confirm"],
    remember: null,
    promises: false,
    allow: "Allow and look"
  });
  await page.click("#consentNo");
  await settle(page, 100);
  assert.equal(await page.textContent("#scopeName"), "Everywhere");

  const before = locates(core).length;
  await page.click("#scopeBtn");
  await page.click("#scopeMenu .menu-item:last-child");
  await page.waitForSelector("#consent[open]");
  await page.click("#consentYes");
  await untilLocates(core, before + 1);
  assert.deepEqual(locates(core)[before].args, { query: "", sources: ["trash"], limit: 400, scope: null });
  await untilRows(page, (names) => names.includes(computer.trashed), "the Trash's items");
  const item = (await rows(page)).find((r) => r.name === computer.trashed);
  assert.equal(item.badge, "Trash");
  assert.equal(item.where, "from " + home.home + "/Documents");
  assert.equal(await page.textContent("#scopeName"), "Trash");
  assert.equal(await page.textContent("#scopeLine"), "Searching only your Trash, most recently deleted first · Open the Trash · Search everywhere");
  await shot(page, "consent-1280-trash");

  // Handing the Trash to the file manager fails here (the test answers for it): a toast says why.
  core.answer = (cmd) => (cmd === "open_bin" ? { err: "no file manager answered" } : undefined);
  try {
    await page.click("#scopeLine button:text('Open the Trash')");
    await page.waitForFunction(() => document.getElementById("toast").textContent === "no file manager answered");
  } finally {
    core.answer = () => undefined;
  }

  // A failing Trash is told under the scope line, without the source's label; the console gets it all.
  core.answer = (cmd) => (cmd === "locate" ? { ok: { hits: [], ms: 1, errors: ["bin:  the Trash folder could not be read"] } } : undefined);
  try {
    await editInPage(page, ["quarterly"]);
    await page.waitForSelector("#scopeLine .scope-warn");
    assert.equal(await page.textContent("#scopeLine .scope-warn"), "the Trash folder could not be read");
    assert.equal(await page.textContent("#scopeLine"), "Searching only your Trash · Open the Trash · Search everywherethe Trash folder could not be read");
    const warned = "warning: Sorvane sources: bin:  the Trash folder could not be read";
    assert.ok(page.problems.includes(warned));
    page.problems = page.problems.filter((p) => p !== warned);
  } finally {
    core.answer = () => undefined;
  }

  // Words narrow the bin; the consent holds for the session, so choosing it again asks nothing.
  await page.click("#goBtn");
  await untilLocates(core, before + 3);
  assert.deepEqual(locates(core)[before + 2].args, { query: "quarterly", sources: ["trash"], limit: 400, scope: null });
  await untilRows(page, (names) => names.includes(computer.trashed), "the Trash's matching item");
  assert.equal(await page.$("#scopeLine .scope-warn"), null);
  await page.click("#scopeLine button:text('Search everywhere')");
  assert.equal(await page.textContent("#scopeName"), "Everywhere");
  await page.click("#scopeBtn");
  await page.click("#scopeMenu .menu-item:last-child");
  await until(() => page.evaluate(() => document.getElementById("scopeName").textContent === "Trash"), "the bin scope");
  assert.equal(await page.evaluate(() => document.getElementById("consent").open), false);
});
