// Names that look like markup, quotes that would end an attribute, a path of over 200 characters and
// a name holding U+FFFD, in a real folder picked in the browser-only build: every area that shows a
// name (folder list, scope line and menu, results, the empty answer and its chips, recent searches,
// preview, map) shows it as the text it is, attributes hold it whole, and nothing it spells runs.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { startSuite, rows, typeQuery } = require("./harness");
const { writeTree } = require("./picked_fixture");

const ROOT = 'Odd "folder" <svg onload=window.__owned=1>';
const IMG = "<img src=x onerror=window.__owned=2>zqx.txt";
const QUOTES = "quote\"zqx'apos & amp.txt";
const REPLACED = "caf\uFFFD zqx.txt";
const DEEP_DIR = "Client projects 2026/Northwind Traders – quarterly reporting/Finance and planning (shared with the board)/Budget drafts and approved versions/Earlier rounds of review";
const DEEP = "zqx-deep-report.txt";
const FILES = { [IMG]: "one\n", [QUOTES]: "two\n", [REPLACED]: "three\n", [DEEP_DIR + "/" + DEEP]: "four\n" };
const NAMES = [IMG, QUOTES, REPLACED, DEEP].sort();

let suite;
let home;
let page;
before(async () => {
  home = fs.mkdtempSync(path.join(os.tmpdir(), "sv-hostile-"));
  writeTree(path.join(home, ROOT), FILES);
  suite = await startSuite();
  page = await suite.open();
  await page.setInputFiles("#dirInput", path.join(home, ROOT));
  await page.waitForFunction(() => document.querySelectorAll("#folderList .folder-row").length === 1);
});
after(async () => {
  assert.deepEqual(page.problems, []);
  await suite.close();
  fs.rmSync(home, { recursive: true, force: true });
});

// Nothing the names spell became an element or ran.
async function nothingRan() {
  const found = await page.evaluate(() => ({
    owned: window.__owned === undefined ? null : window.__owned,
    spelled: document.querySelectorAll('img[src="x"], [onerror], [onload]').length
  }));
  assert.deepEqual(found, { owned: null, spelled: 0 });
}

test("the folder list and the scope line show the folder's name as text, attributes whole", async () => {
  const row = await page.$eval("#folderList .folder-row", (el) => ({
    name: el.querySelector(".folder-name").textContent,
    title: el.querySelector(".folder-name").getAttribute("title"),
    remove: el.querySelector("[data-remove]").getAttribute("aria-label")
  }));
  assert.deepEqual(row, { name: "📁 " + ROOT, title: ROOT, remove: "Remove " + ROOT });
  assert.equal(await page.textContent("#scopeLine b"), ROOT);
  await page.click("#scopeBtn");
  const entries = await page.$$eval("#scopeMenu .menu-item", (els) => els.map((el) => el.querySelector(".mi-title").textContent));
  assert.ok(entries.includes(ROOT), entries.join(" | "));
  await page.keyboard.press("Escape");
  await nothingRan();
});

test("results show each name and where line as text; titles hold the whole path", async () => {
  await typeQuery(page, "zqx");
  await page.waitForFunction((n) => document.querySelectorAll("#results .row").length === n, NAMES.length);
  const found = await rows(page);
  assert.deepEqual(found.map((r) => r.name).sort(), NAMES);
  const where = Object.fromEntries(found.map((r) => [r.name, r.where]));
  assert.equal(where[IMG], ROOT);
  assert.equal(where[REPLACED], ROOT);
  assert.equal(where[DEEP], ROOT + "/" + DEEP_DIR);
  assert.ok(where[DEEP].length > 200, "the deep path is over 200 characters: " + where[DEEP].length);
  const titles = await page.$$eval("#results .row .rwhere", (els) => els.map((el) => el.getAttribute("title")));
  assert.deepEqual(titles.sort(), found.map((r) => r.where).sort(), "each where line's title is the whole line");
  assert.ok(found.every((r) => r.badge === "Your folder · " + ROOT), found.map((r) => r.badge).join(" | "));
  // The words a search marks are marked inside the text, and the text around them stays text.
  const marked = found.find((r) => r.name === IMG).nameHtml;
  assert.equal(marked, "&lt;img src=x onerror=window.__owned=2&gt;<mark>zqx</mark>.txt");
  await nothingRan();
});

test("the map names the hostile files and folder as text", async () => {
  await page.click("#tabMap");
  await page.waitForSelector("#mapSvg .m-leaf");
  const leaves = await page.$$eval("#mapSvg .m-leaf", (els) => els.map((el) => el.getAttribute("aria-label")));
  for (const name of [IMG, QUOTES, REPLACED]) assert.ok(leaves.includes("Preview " + name + " in " + ROOT + "/" + name), name);
  const lanes = await page.$$eval("#mapSvg .m-lane-title", (els) => els.map((el) => el.textContent));
  assert.ok(lanes.includes(("Your folder · " + ROOT).toUpperCase()), lanes.join(" | "));
  await page.click("#tabList");
  await nothingRan();
});

test("a hostile query: the empty answer, its chips and the recent list keep it as text", async () => {
  const query = "<img src=x onerror=window.__owned=3> nothing";
  await typeQuery(page, query);
  await page.waitForFunction(() => /^No matches for/.test(document.querySelector("#empty h2").textContent));
  assert.equal(await page.textContent("#empty h2"), "No matches for “" + query + "”");
  const chips = await page.$$eval('#empty [data-act="fill"]', (els) => els.map((el) => [el.textContent, el.dataset.value]));
  assert.deepEqual(chips, [
    ["<img", "<img"],
    ["src=x", "src=x"],
    ["onerror=window.__owned=3>", "onerror=window.__owned=3>"],
    ["nothing", "nothing"]
  ]);
  await nothingRan();

  // Previewing a result keeps its query among the recent searches.
  const recentQuery = "<img src=x";
  await typeQuery(page, recentQuery);
  await page.waitForFunction(() => document.querySelectorAll("#results .row").length === 1);
  await page.click("#results .row .rbtn[data-act=preview]");
  await page.waitForFunction(() => /one/.test(document.getElementById("pvBody").textContent));
  const meta = await page.$$eval("#pvMeta div", (els) => els.map((el) => [el.querySelector("dt").textContent, el.querySelector("dd").textContent]));
  assert.deepEqual(meta[1], ["Where", "Your folder · " + ROOT]);
  assert.equal(await page.textContent("#pvName"), IMG);
  const recent = await page.$$eval("#recentList [data-recent]", (els) => els.map((el) => [el.textContent, el.dataset.recent]));
  assert.deepEqual(recent, [[recentQuery, recentQuery]]);
  await page.click("#pvClose");
  await nothingRan();
});

test("a name holding U+FFFD previews as that very text", async () => {
  await typeQuery(page, "caf");
  await page.waitForFunction(() => document.querySelectorAll("#results .row").length === 1);
  const [row] = await rows(page);
  assert.equal(row.name, REPLACED);
  await page.click("#results .row .rbtn[data-act=preview]");
  await page.waitForFunction(() => /three/.test(document.getElementById("pvBody").textContent));
  assert.equal(await page.textContent("#pvName"), REPLACED);
  assert.equal(await page.textContent("#pvPath"), ROOT + "/" + REPLACED);
  await page.click("#pvClose");
  await nothingRan();
});
