// The session's privacy in the desktop build, on the real core: the network check and the privacy
// checks with the core's own row, Wipe sending `forget` so the core drops what it listed, consents
// after Wipe, and the files-read row after a real preview.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { typeQuery } = require("./harness");
const { shareComputer } = require("./computer_fixture");
const { until, untilRows, settle } = require("./desktop_search");

let suite;
let home;
let computer;
let core;

shareComputer((shared) => ({ suite, home, core, computer } = shared), { open: null });

const ALLOWED = { stored: { "sv.consent": "everywhere" } };

async function runChecks(page) {
  await page.click("#trustVerify");
  await page.waitForFunction(() => document.querySelectorAll("#checkList li").length > 1);
  return page.$$eval("#checkList li", (items) =>
    items.map((li) => ({ mark: li.querySelector(".mark").textContent, title: li.querySelector("b").textContent, detail: li.querySelector(".check-text > span").textContent }))
  );
}
function row(checks, title) {
  return checks.find((c) => c.title === title);
}
async function wipeFromSidebar(page) {
  await page.click("#menuBtn");
  await page.click("#wipeNow");
  await page.waitForSelector("#sidebar", { state: "hidden" });
}

test("the probe is blocked; the checks show the core's row from a fresh status and no offline-cache row", async () => {
  const page = await suite.open({ core, ...ALLOWED });
  await page.waitForFunction(() => document.getElementById("tNetState").textContent === "internet blocked");
  const before = core.callsOf("status").length;
  const checks = await runChecks(page);
  assert.equal(core.callsOf("status").length, before + 1, "each run asks for a fresh status");
  assert.deepEqual(checks.map((c) => c.mark + " " + c.title), [
    "✓ Network requests are blocked",
    "✓ No cookies",
    "✓ Saved on this device: settings only",
    "i In memory right now",
    "✓ Desktop core has no networking code",
    "i Files read this session"
  ]);
  assert.match(row(checks, "Network requests are blocked").detail, /connect-src 'none'\. 2 blocked attempts this session, all of them the test\.$/);
  assert.equal(row(checks, "In memory right now").detail,
    "0 results from this computer + 0 demo items + 0 items from 0 folders. Gone when you close the tab, press Wipe, or stay idle 5 minutes.");
  const status = await core.request("status", {});
  const sources = status.sources.map((s) => `${s.label} (${s.mode})`).join(", ");
  assert.equal(status.network_libraries, false);
  assert.ok(row(checks, "Desktop core has no networking code").detail.endsWith(
    "It talks to the tabs extension only through a private local socket that only you can open. Sources: " + sources + "."));
  assert.match(sources, /^Files on this computer \(walking your home folder, in memory\), Open tabs \(not yet available on Linux\)/);
  const steps = await page.$$eval("#diySteps li", (els) => els.filter((li) => getComputedStyle(li).display !== "none").map((li) => li.textContent));
  assert.equal(steps.length, 3);
  assert.match(steps[2], /scripts\/check_network_libraries\.sh/);
  assert.deepEqual(page.problems, []);
});

test("a failed status during the checks leaves out the core row", async () => {
  const page = await suite.open({ core, ...ALLOWED });
  await settle(page);
  core.answer = (cmd) => (cmd === "status" ? { err: "the core is busy" } : undefined);
  try {
    const checks = await runChecks(page);
    assert.equal(row(checks, "Desktop core has no networking code"), undefined);
    assert.equal(checks.length, 5);
  } finally {
    core.answer = () => undefined;
  }
});

test("a real preview is counted, in memory are the core's results, and Wipe clears both", async () => {
  const page = await suite.open({ core, ...ALLOWED });
  await typeQuery(page, "budgets-overview");
  await untilRows(page, (names) => names[0] === "budgets-overview.txt", "the fixture's text file");
  await page.click("#results .row button[data-act=preview]");
  await page.waitForFunction(() => document.getElementById("pvFoot").textContent !== "");
  await page.click("#pvClose");
  let checks = await runChecks(page);
  const size = Buffer.byteLength("Every budget in one place.\n");
  assert.equal(row(checks, "Files read this session").detail, `1 preview, ${size} B in total. Only when you pressed Preview.`);
  assert.match(row(checks, "In memory right now").detail, /^[1-9]\d* results from this computer \+ 0 demo items/);
  await page.click("#verifyClose");
  await wipeFromSidebar(page);
  checks = await runChecks(page);
  assert.equal(row(checks, "Files read this session").detail, "None. Sorvane has only looked at names and dates.");
  assert.match(row(checks, "In memory right now").detail, /^0 results from this computer/);
});

test("Wipe sends forget: the core drops its folder listings, and a stored consent stays while the bin's is asked again", async () => {
  const page = await suite.open({ core, ...ALLOWED });
  await settle(page);
  // The bin, allowed for this session only.
  await page.click("#scopeBtn");
  await page.click('#scopeMenu .mi-title >> text="Trash"');
  await page.waitForSelector("#consent[open]");
  await page.click("#consentYes");
  await page.waitForFunction(() => document.getElementById("scopeName").textContent === "Trash");
  await untilRows(page, (names) => names.includes(computer.trashed), "the trashed file");

  const documents = home.home + "/Documents";
  await core.request("locate", { query: "budget", sources: ["files"], limit: 400, scope: { path: documents, indexed: false } });
  await until(async () => (await core.request("place_progress", { path: documents }))[1], "the walk of Documents");
  assert.notDeepEqual(await core.request("place_progress", { path: home.home }), [0, false]);

  const forgets = core.callsOf("forget").length;
  await wipeFromSidebar(page);
  assert.equal(await page.textContent("#toast"), "Wiped. Folders released, searches and previews cleared 🧹");
  await until(() => core.callsOf("forget").length === forgets + 1, "forget");
  assert.deepEqual(await core.request("place_progress", { path: documents }), [0, false]);
  assert.deepEqual(await core.request("place_progress", { path: home.home }), [0, false]);
  assert.equal(await page.textContent("#scopeName"), "Everywhere");

  // The stored consent to search this computer stays: no question.
  await typeQuery(page, "budget");
  await untilRows(page, (names) => names.length > 0, "results after Wipe");
  assert.equal(await page.evaluate(() => document.getElementById("consent").open), false);
  assert.equal(await page.evaluate(() => localStorage.getItem("sv.consent")), "everywhere");
  // The session's consent for the bin is gone: it is asked again.
  await page.click("#scopeBtn");
  await page.click('#scopeMenu .mi-title >> text="Trash"');
  await page.waitForSelector("#consent[open]");
  assert.match(await page.textContent("#consentTitle"), /Trash/);
  await page.click("#consentNo");
  assert.deepEqual(page.problems, []);
});

test("Wipe during a clean-up scan stops its polling, sends forget, and its late answer is ignored", async () => {
  const page = await suite.open({ core, ...ALLOWED });
  await settle(page);
  let release;
  const held = new Promise((resolve) => (release = resolve));
  core.delay = (cmd) => (cmd === "cleanup_scan" ? held : 0);
  try {
    await page.click("#menuBtn");
    await page.click("#cleanSide");
    await page.waitForSelector("#clean[open]");
    await page.locator("#clPlaces .cl-place", { hasText: "Your home folder" }).first().click();
    await page.waitForSelector("#consent[open]");
    await page.click("#consentYes");
    await page.waitForSelector("#clBusy:not([hidden])");
    await until(() => core.callsOf("cleanup_progress").length > 0, "the progress polling");
    // The scan goes on behind the closed dialog until Wipe.
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.getElementById("clean").open);
    const forgets = core.callsOf("forget").length;
    await wipeFromSidebar(page);
    await until(() => core.callsOf("forget").length === forgets + 1, "forget");
    const polls = core.callsOf("cleanup_progress").length;
    release();
    await settle(page, 900);
    assert.equal(core.callsOf("cleanup_progress").length, polls, "no poll after Wipe");
    await page.click("#menuBtn");
    await page.click("#cleanSide");
    await page.waitForSelector("#clean[open]");
    assert.deepEqual(await page.evaluate(() => ["clStart", "clBusy", "clResults"].map((id) => document.getElementById(id).hidden)), [false, true, true]);
    assert.deepEqual(page.problems, []);
  } finally {
    core.delay = () => 0;
    release();
  }
});
