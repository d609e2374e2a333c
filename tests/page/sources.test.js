// The desktop build on a real plocate index: the sidebar's source switches drawn from the status, what
// switching one off changes, and the drawing of everywhere a search without matches looked.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { shot } = require("./harness");
const { shareComputer } = require("./computer_fixture");
const { editInPage, until, locates, untilLocates, untilRows, settle } = require("./desktop_search");

let suite;
let home;
let core;
let computer;
let page;

shareComputer(
  (shared) => {
    ({ suite, home, core, computer, page } = shared);
    return page.waitForSelector("#nativeSources:not([hidden])", { state: "attached", timeout: 90000 });
  },
  { index: true, open: { stored: { "sv.consent": "everywhere" } } }
);

function switches(page) {
  return page.$$eval("#nativeSources .src-row", (els) =>
    els.map((row) => {
      const box = row.querySelector("input");
      const notes = Array.from(row.querySelectorAll(".sw-note"), (n) => n.textContent);
      return { id: box.dataset.src, checked: box.checked, disabled: box.disabled, title: row.querySelector(".sw-title").textContent, mode: notes[0], note: notes[1] };
    })
  );
}

test("source switches: one per status source; switching history off asks the core without it", async () => {
  const status = await core.request("status", {});
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  const shown = await switches(page);
  assert.deepEqual(shown.map((s) => s.id), ["files", "tabs", "history", "proc"]);
  const [files, tabs, history, proc] = shown;
  assert.equal(files.title, "Files on this computer");
  // The database's age, in words relative to when the status came (a busy machine may take minutes).
  assert.match(files.mode, /^system index \(plocate\) · updated (now|\d+ (seconds?|minutes?) ago)$/);
  assert.equal(files.note, status.sources[0].note);
  assert.deepEqual([files.checked, files.disabled], [true, false]);
  assert.deepEqual([tabs.checked, tabs.disabled, tabs.mode], [false, true, "not yet available on Linux"]);
  assert.equal(await page.$("#setupTabs"), null, "no set-up while open tabs are unavailable");
  assert.deepEqual([history.title, history.checked, history.mode], ["Browser history", true, "read-only from Chrome"]);
  assert.deepEqual([proc.checked, proc.disabled], [true, false]);
  assert.equal(await page.$$eval("#nativeSources .limited", (els) => els.length), 0);
  await shot(page, "sources-1280-switches");
  await page.click("#sideClose");

  await editInPage(page, ["budget"]);
  await untilRows(page, (names) => names.includes(computer.historyTitle) && names.includes("budget-2026.xlsx"), "files and history from the index");
  const before = locates(core).length;
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#nativeSources .src-row:has(input[data-src=history]) .switch");
  await untilLocates(core, before + 1);
  assert.deepEqual(locates(core)[before].args.sources, ["files", "tabs", "proc"]);
  await untilRows(page, (names) => !names.includes(computer.historyTitle) && names.includes("budget-2026.xlsx"), "the list without history");
  assert.equal(await page.textContent("#scopeLine"), "Searching this computer + running apps");
  await page.click("#nativeSources .src-row:has(input[data-src=history]) .switch");
  await untilRows(page, (names) => names.includes(computer.historyTitle), "history back");
  await page.click("#sideClose");
});

async function coverage(page) {
  await page.waitForSelector("#mapPanel:not([hidden])");
  return page.evaluate(() => ({
    lanes: Array.from(document.querySelectorAll("#mapSvg text.m-leaf-name"), (t) => t.textContent),
    misses: document.querySelectorAll("#mapSvg .m-miss-ring").length,
    note: document.getElementById("mapNote").textContent
  }));
}

test("a search without matches draws every place it looked, each a miss", async () => {
  await editInPage(page, ["zzqxv"]);
  await page.waitForFunction(() => /no matches/.test(document.getElementById("stat").textContent));
  await page.click("#tabMap");
  assert.deepEqual(await coverage(page), {
    lanes: ["This computer", "Browser history", "Running processes", "“zzqxv”"],
    misses: 3,
    note: "Searched 3 places for “zzqxv”. None of them has a match. The Locations tab has suggestions for what to try next."
  });
  await shot(page, "sources-1280-coverage");

  // Only the places searched: with history off it is two; in the Trash it is the Trash alone.
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#nativeSources .src-row:has(input[data-src=history]) .switch");
  await page.click("#sideClose");
  await settle(page);
  assert.deepEqual((await coverage(page)).lanes, ["This computer", "Running processes", "“zzqxv”"]);

  await page.click("#scopeBtn");
  await page.waitForSelector("#scopeMenu:not([hidden])");
  await page.click(`#scopeMenu .menu-item:has-text("Deleted files")`);
  await page.waitForSelector("#consent[open]");
  await page.click("#consentYes");
  await until(() => locates(core).some((c) => c.args.sources.length === 1 && c.args.sources[0] === "trash"), "the Trash search");
  await settle(page);
  const bin = await coverage(page);
  assert.deepEqual(bin.lanes, ["Trash", "“zzqxv”"]);
  assert.match(bin.note, /^Searched 1 place for “zzqxv”\./);
});
