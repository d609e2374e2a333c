// Wipe and the privacy checks with folders picked in the browser-only build: what is in memory is
// counted, and Wipe releases every folder, stopping a walk that is still listing.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startSuite, typeQuery } = require("./harness");
const { pickerInPage, pickHandles } = require("./picked_fixture");

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

async function inMemory(page) {
  await page.click("#trustVerify");
  await page.waitForFunction(() => document.querySelectorAll("#checkList li").length > 1);
  const text = await page.$$eval("#checkList li", (items) =>
    items.filter((li) => li.querySelector("b").textContent === "In memory right now").map((li) => li.querySelector(".check-text > span").textContent)[0]
  );
  await page.click("#verifyClose");
  return text;
}
const folderRows = (page) => page.$$eval("#folderList .folder-row", (els) => els.length);

test("Wipe releases a listed folder and stops one still listing, without its “Ready”", async () => {
  const page = await suite.open({ init: pickerInPage });
  await pickHandles(page, "done", { "budget-a.txt": "a", "sub/budget-b.txt": "b" });
  const growing = {};
  for (let i = 0; i < 40; i++) growing[`part-${i}/budget-${i}.txt`] = "x";
  await page.evaluate(() => window.__svTest.hold("walk", 5));
  await pickHandles(page, "growing", growing, { wait: false });
  await page.waitForFunction(() => window.__svTest.steps >= 5);
  assert.match(await inMemory(page), /^2,785 demo items \+ [1-9]\d* items from 2 folders\./);
  assert.equal(await page.textContent("#scopeName"), "growing");
  assert.equal(await folderRows(page), 2);

  await page.click("#menuBtn");
  await page.click("#wipeNow");
  const steps = await page.evaluate(() => window.__svTest.steps);
  await page.evaluate(() => window.__svTest.release("walk"));
  await page.waitForTimeout(400);
  assert.ok((await page.evaluate(() => window.__svTest.steps)) <= steps + 1, "the walk asked for no more entries");
  assert.equal(await page.textContent("#toast"), "Wiped. Folders released, searches and previews cleared 🧹");
  assert.equal(await folderRows(page), 0);
  assert.equal(await inMemory(page), "2,785 demo items + 0 items from 0 folders. Gone when you close the tab, press Wipe, or stay idle 5 minutes.");
  assert.equal(await page.textContent("#scopeName"), "Everything here");
  await typeQuery(page, "budget-a");
  assert.equal(await page.$$eval("#results .row", (r) => r.length), 0);
  assert.deepEqual(page.problems, []);
});
