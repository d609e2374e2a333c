// Promises of the trust strip and the privacy checks in the browser-only build: every key a person
// presses counts as use, so the idle wipe never clears a session in use (on a fake clock), and the
// network check tells the page's own probes apart from attempts made by other code.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startSuite, typeQuery } = require("./harness");

const MIN = 60 * 1000;
let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// Keys the page handles from its shortcut table, each pressed where it acts.
const KEYS = [
  ["↓ in the search field", "#q", "ArrowDown"],
  ["↑ in the search field", "#q", "ArrowUp"],
  ["→ on the result tabs", "#tabList", "ArrowRight"],
  ["← on the result tabs", "#tabMap", "ArrowLeft"]
];

test("a key handled by the shortcut table once a minute for ten minutes keeps the query", async () => {
  for (const [name, target, key] of KEYS) {
    const page = await suite.open({ clock: true });
    await typeQuery(page, "budget");
    await page.focus(target);
    for (let minute = 1; minute <= 10; minute++) {
      await page.clock.runFor(MIN);
      await page.focus(target);
      await page.keyboard.press(key);
    }
    await page.clock.runFor(15000);
    assert.equal(await page.inputValue("#q"), "budget", name);
    assert.equal(await page.textContent("#tIdleLong"), "Searches clear in 5 min if idle", name);
    assert.notEqual(await page.textContent("#toast"), "Your searches were cleared after 5 idle minutes, as promised 🧹 Add a folder again whenever you like.", name);
    // And without keys, five idle minutes later the query goes, as promised.
    await page.clock.runFor(5 * MIN);
    assert.equal(await page.inputValue("#q"), "", name);
    assert.deepEqual(page.problems, [], name);
    await page.close();
  }
});

async function networkRow(page) {
  await page.click("#trustVerify");
  await page.waitForFunction(() => document.querySelectorAll("#checkList li").length > 1);
  const detail = await page.$eval("#checkList li", (li) => li.querySelector(".check-text > span").textContent);
  await page.click("#verifyClose");
  return detail;
}

test("the network check counts the page's own probes apart from blocked attempts of other code", async () => {
  const page = await suite.open();
  await page.waitForFunction(() => document.getElementById("tNetState").textContent === "internet blocked");
  const lead = "A test request just failed because this page's policy says connect-src 'none'. ";
  assert.equal(await networkRow(page), lead + "2 blocked attempts this session, all of them the test.");
  // Seven requests of other code, one of them dressed as the probe: all refused by the policy.
  const refused = await page.evaluate(async () => {
    const addresses = ["https://example.invalid/a", "https://example.invalid/b", "http://127.0.0.1:9/c", "./elsewhere", "./__sv_probe__?1", "https://example.invalid/d", "https://example.invalid/e"];
    const results = [];
    for (const address of addresses) results.push(await fetch(address).then(() => "answered", () => "refused"));
    return results;
  });
  assert.deepEqual(refused, Array(7).fill("refused"));
  await page.waitForTimeout(200); // policy reports arrive after the refusals
  assert.equal(await networkRow(page), lead + "10 blocked attempts this session: 3 of them the test, 7 by other code on this page.");
  assert.deepEqual(page.problems.filter((p) => !/Content Security Policy|Refused to connect|Failed to fetch/.test(p)), []);
});

test("Wipe does not reset the count of blocked attempts: it is about the session's page, not its data", async () => {
  const page = await suite.open();
  await page.waitForFunction(() => document.getElementById("tNetState").textContent === "internet blocked");
  await page.evaluate(() => fetch("https://example.invalid/x").catch(() => {}));
  await page.waitForTimeout(200);
  await typeQuery(page, "budget");
  await page.click("#menuBtn");
  await page.click("#wipeNow");
  assert.match(await networkRow(page), /3 blocked attempts this session: 2 of them the test, 1 by other code on this page\.$/);
});
