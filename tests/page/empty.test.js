// Nothing found: the page says so plainly, says where it looked and offers the next step.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePage, rows, typeQuery } = require("./harness");

let page;
sharePage((opened) => { page = opened; });

async function tips() {
  return page.$$eval("#empty .tips li", (els) => els.map((li) => ({
    text: li.textContent.replace(/\s+/g, " ").trim(),
    chips: Array.from(li.querySelectorAll("button")).map((b) => b.textContent)
  })));
}

test("no matches: the heading, the time and the place, and tips in order", async () => {
  await typeQuery(page, "zzqx report");
  assert.match(await page.textContent("#stat"), /^✓ Search complete · no matches · \d+\.\d+ ms$/);
  assert.equal(await page.textContent("#empty h2"), "No matches for “zzqx report”");
  assert.match(await page.textContent("#empty > p"), /^The search finished in \d+\.\d+ ms and looked in Everything here\. There is nothing by that name there\.$/);
  const list = await tips();
  assert.deepEqual(list.map((t) => t.text.slice(0, 20)), [
    "Every word must matc",
    "Names don't need to ",
    "Deleted it by mistak",
    "Look somewhere else:"
  ]);
  assert.deepEqual(list[0].chips, ["zzqx", "report"]);
  assert.deepEqual(list[2].chips, ["🗑️ Search the Trash", "What else can I do?"]);
  assert.deepEqual(list[3].chips, ["Search in…", "Choose a folder"]);
  await page.click("#empty button:text('report')");
  assert.equal(await page.inputValue("#q"), "report");
  assert.ok((await rows(page)).length > 0);
});

test("fewer letters, filter tips, and clearing the filters", async () => {
  await typeQuery(page, "budgets");
  assert.deepEqual((await tips())[0].chips, ["budget", "budg"]);
  await typeQuery(page, "bxq");
  assert.deepEqual((await tips())[0].chips, ["bx"]);
  await typeQuery(page, "bx");
  assert.match((await tips())[0].text, /^Names don't need/, "two letters get no fewer-letters tip");

  await typeQuery(page, "zzqx ext:pdf size:>1mb");
  assert.ok((await tips()).some((t) => t.text === "Your search has filters (.pdf, over 1.0 MB). Try it without them."));

  await typeQuery(page, "budget");
  await page.click('#facetKinds [data-kind="proc"]');
  await page.selectOption("#facetAge", "1d");
  await typeQuery(page, "budget_2026");
  const list = await tips();
  const filterTip = list.find((t) => t.text.startsWith("Filters are on"));
  assert.equal(filterTip.text, "Filters are on (Apps, last 24 hours). Clear filters");
  await page.click("#empty button:text('Clear filters')");
  assert.ok((await rows(page)).length > 0);
  assert.equal(await page.inputValue("#facetAge"), "any");
  assert.equal(await page.getAttribute('#kindChips [data-kind="all"]', "aria-pressed"), "true");
});

test("the Map tab shows every place searched, each a miss", async () => {
  await typeQuery(page, "zzqx");
  await page.click("#tabMap");
  assert.equal(await page.isVisible("#empty"), false);
  assert.equal(await page.isVisible("#mapPanel"), true);
  assert.equal(
    await page.textContent("#mapNote"),
    "Searched 7 places for “zzqx”. None of them has a match. The Locations tab has suggestions for what to try next."
  );
  assert.equal(await page.$$eval("#mapSvg .m-miss", (els) => els.length), 7);
  await page.click("#tabList");
  assert.equal(await page.isVisible("#empty"), true);
});

test("Search now with an empty field asks for letters", async () => {
  await typeQuery(page, "   ");
  await page.click("#goBtn");
  assert.equal(await page.textContent("#toast"), "Type a few letters of a name first, for example “budg”.");
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");
  assert.equal(await page.isVisible("#resultsWrap"), false);
});

test("the demo bin: newest first with an empty query, from and deleted, Escape returns everywhere", async () => {
  await typeQuery(page, "zzqx");
  await page.click("#empty button:text('Search the Trash')");
  await typeQuery(page, "");
  assert.equal(await page.textContent("#scopeName"), "Trash");
  assert.match(await page.textContent("#scopeLine"), /^Searching a made-up Trash \(demo\)\./);
  const bin = await rows(page);
  assert.equal(bin.length, 8);
  assert.equal(bin[0].name, "Budget_2026 (final).xlsx");
  assert.equal(bin[bin.length - 1].name, "wedding-video-edit.mov");
  assert.equal(bin[0].where, "from /Users/alex/Documents/Finance");
  assert.match(bin[0].facts[bin[0].facts.length - 1].text, /^deleted 2 hours ago$/);
  assert.deepEqual(bin[0].buttons, ["Restore", "Copy"], "bin items restore instead of previewing");
  assert.equal(await page.$$eval("#results .row.bin", (els) => els.length), 8);
  await page.click("body", { position: { x: 5, y: 500 } });
  await page.keyboard.press("Escape");
  assert.equal(await page.textContent("#scopeName"), "Everything here");
  assert.equal(await page.isVisible("#resultsWrap"), false);
});

test("a second toast replaces the first and stays its full time", async () => {
  await typeQuery(page, "");
  // The page's own clock, paused: a toast's time passes only when the test moves the clock on.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
  await page.click("#goBtn");
  await page.clock.runFor(2000);
  await page.click("#menuBtn");
  await page.clock.runFor(50); // the sidebar opens in the next frame
  await page.waitForSelector("#sidebar.open");
  await page.click('[data-trick="type:image"]');
  const second = "Now type a few letters of the name too.";
  assert.equal(await page.textContent("#toast"), second);
  await page.clock.runFor(2400); // past the first toast's end
  assert.equal(await page.isVisible("#toast.show"), true);
  assert.equal(await page.textContent("#toast"), second);
  await page.clock.runFor(1399); // the second toast's full time, but for its last moment
  assert.equal(await page.isVisible("#toast.show"), true);
  await page.clock.runFor(1);
  assert.equal(await page.isVisible("#toast.show"), false);
});
