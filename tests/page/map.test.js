// The Map: lanes per place, folders folded for large answers, opened from the keyboard.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePage, typeQuery } = require("./harness");

let page;
sharePage((opened) => { page = opened; });

async function showMap(query) {
  await typeQuery(page, query);
  await page.click("#tabMap");
  return readMap();
}
function readMap() {
  return page.evaluate(() => ({
    lanes: Array.from(document.querySelectorAll("#mapSvg .m-lane-title")).map((t) => t.textContent),
    laneCounts: Array.from(document.querySelectorAll("#mapSvg .m-lane-count")).map((t) => t.textContent),
    plusses: Array.from(document.querySelectorAll("#mapSvg .m-plus")).length,
    insides: Array.from(document.querySelectorAll("#mapSvg .m-inside")).map((t) => t.textContent),
    leaves: Array.from(document.querySelectorAll("#mapSvg .m-leaf")).map((g) => g.getAttribute("aria-label")),
    folders: Array.from(document.querySelectorAll("#mapSvg .m-folder")).map((g) => ({
      key: g.dataset.key,
      open: g.getAttribute("aria-expanded") === "true",
      label: g.getAttribute("aria-label")
    })),
    note: document.getElementById("mapNote").textContent
  }));
}

test("budg: one lane per place, every result drawn, folders folded unless they hold a top result", async () => {
  const map = await showMap("budg");
  assert.deepEqual(map.lanes.slice().sort(), ["BROWSER HISTORY", "CLOUD SYNC", "EXTERNAL DRIVE", "LOCAL DISK", "NETWORK SHARE", "OPEN TABS", "PROCESSES"]);
  const drawnCount = map.laneCounts.reduce((sum, text) => sum + parseInt(text, 10), 0);
  assert.equal(drawnCount, 132);
  assert.ok(map.leaves.length < 132, "closed folders hide their files");
  const closed = map.folders.filter((f) => !f.open);
  const open = map.folders.filter((f) => f.open);
  assert.ok(closed.length > 0 && open.length > 0);
  for (const f of closed) assert.match(f.label, /^Open .+, \d+ matches$/);
  assert.equal(map.plusses, closed.length, "every closed folder shows a plus");
  assert.deepEqual(map.insides.map((t) => t.replace(/\d+/, "N")), closed.map(() => "N inside"));
  assert.deepEqual(map.insides.map((t) => parseInt(t, 10)), closed.map((f) => parseInt(f.label.match(/, (\d+) matches$/)[1], 10)));
  // Folding joins single-child chains: Users, alex and Documents appear as one label.
  assert.ok(map.folders.some((f) => f.key.endsWith("Users/alex")), JSON.stringify(map.folders.map((f) => f.key)));
  assert.match(map.note, /^One lane per place things live\./);
});

test("a folder opens from the keyboard, keeps the focus, and closes again when the query changes", async () => {
  await showMap("budg");
  const closedKey = await page.$eval("#mapSvg .m-folder[aria-expanded=false]", (g) => g.dataset.key);
  await page.focus(`#mapSvg .m-folder[data-key="${closedKey}"]`);
  const scrollBefore = await page.evaluate(() => window.scrollY);
  await page.keyboard.press("Enter");
  const after = await readMap();
  assert.equal(after.folders.find((f) => f.key === closedKey).open, true);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.key), closedKey);
  assert.equal(await page.evaluate(() => window.scrollY), scrollBefore, "Enter does not scroll the page");
  await page.keyboard.press(" ");
  assert.equal((await readMap()).folders.find((f) => f.key === closedKey).open, false);
  await page.keyboard.press(" ");
  await typeQuery(page, "budge");
  await typeQuery(page, "budg");
  assert.equal((await readMap()).folders.find((f) => f.key === closedKey).open, false, "toggles belong to one query");
});

test("small answers open fully; large answers draw the top 150 and say so", async () => {
  const small = await showMap("budget_2026");
  assert.ok(small.folders.length > 0 && small.folders.every((f) => f.open));
  const count = parseInt((await page.textContent("#stat")).match(/(\d+) locations/)[1], 10);
  assert.ok(count <= 40);
  assert.equal(small.leaves.length, count, "every result is drawn");
  const large = await showMap("a");
  assert.match(large.note, /^Showing the top 150 of [\d,]+ matches\. One lane per place/);
  const drawn = large.laneCounts.reduce((sum, text) => sum + parseInt(text, 10), 0);
  assert.equal(drawn, 150);
});

test("a leaf opens the preview of its file; Escape closes it", async () => {
  await showMap("budget_2026.xlsx");
  await page.focus("#mapSvg .m-leaf");
  const label = await page.$eval("#mapSvg .m-leaf", (g) => g.getAttribute("aria-label"));
  assert.equal(label, "Preview Budget_2026.xlsx in Users/alex/Documents/Finance/Budget_2026.xlsx");
  await page.keyboard.press("Enter");
  assert.equal(await page.isVisible("#preview"), true);
  assert.equal(await page.textContent("#pvName"), "Budget_2026.xlsx");
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#preview"), false);
  await page.click("#tabList");
});
