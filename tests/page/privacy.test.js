// The session's privacy in the browser-only build: the live network check and the privacy checks,
// with and without the page's policy; recent searches; Wipe; and the idle wipe on a fake clock.
"use strict";
const { test, describe, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { startSuite, typeQuery } = require("./harness");
const { servePolicyFree } = require("./policy_free_server");

const MIN = 60 * 1000;
// Where the build ships an offline worker, the page registers it at start and it fills its cache.
const WORKER = fs.existsSync(path.join(__dirname, "../../dist/sw.js"));

// Waits for the offline worker, if the build has one, and answers how many entries its cache holds.
async function offlineCacheFilled(page) {
  if (!WORKER) return 0;
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    let entries = 0;
    for (const name of await caches.keys()) entries += (await (await caches.open(name)).keys()).length;
    return entries;
  });
}

async function netSettled(page) {
  await page.waitForFunction(() => document.getElementById("tNetState").textContent !== "checking…");
}
async function strip(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    return {
      net: text("tNetState"), netShort: text("tNetShort"), netDot: document.getElementById("tNetDot").className,
      idle: text("tIdleLong"), idleShort: text("tIdleShort")
    };
  });
}
// Opens the checks from the strip and reads the rows once they are drawn.
async function runChecks(page) {
  await page.click("#trustVerify");
  await page.waitForFunction(() => {
    const list = document.querySelectorAll("#checkList li");
    return list.length > 1;
  });
  return page.$$eval("#checkList li", (items) =>
    items.map((li) => ({ mark: li.querySelector(".mark").textContent, title: li.querySelector("b").textContent, detail: li.querySelector(".check-text > span").textContent }))
  );
}
async function closeChecks(page) {
  await page.click("#verifyClose");
}
function row(checks, title) {
  return checks.find((c) => c.title === title);
}
async function previewFirst(page, query) {
  await typeQuery(page, query);
  await page.click("#results .row button[data-act=preview]");
  await page.waitForSelector("#preview:not([hidden])");
}
async function recentList(page) {
  return page.$$eval("#recentList button", (els) => els.map((b) => b.textContent));
}
async function toastText(page) {
  return page.textContent("#toast");
}

describe("with the page's policy", () => {
  let suite;
  before(async () => {
    suite = await startSuite();
  });
  after(() => suite.close());

  test("the probe is blocked, and every check passes with the texts of a fresh session", async () => {
    const page = await suite.open();
    await netSettled(page);
    const cached = await offlineCacheFilled(page);
    assert.deepEqual(await strip(page), {
      net: "internet blocked", netShort: "Nothing sent", netDot: "dot dot-ok",
      idle: "Searches clear after 5 min idle", idleShort: "Clears in 5 min"
    });
    const checks = await runChecks(page);
    assert.deepEqual(checks.map((c) => c.mark + " " + c.title), [
      "✓ Network requests are blocked",
      "✓ No cookies",
      "✓ Saved on this device: settings only",
      "✓ Offline cache holds the app only",
      "i In memory right now",
      "i Files read this session"
    ]);
    // One probe at start, one for this run: both refused by the policy and counted.
    assert.equal(row(checks, "Network requests are blocked").detail,
      "A test request just failed because this page's policy says connect-src 'none'. 2 blocked attempts this session, all of them the test.");
    assert.equal(row(checks, "No cookies").detail, "This page has set no cookies and can read none.");
    assert.equal(row(checks, "Saved on this device: settings only").detail,
      "Stored: sv.seenVersion, sv.welcomeNever, sv.welcomed. Your theme, whether you've seen the tour, the last version you used (so What's new shows once), and whether you allowed searching this computer. No searches, no paths.");
    assert.equal(row(checks, "Offline cache holds the app only").detail,
      cached ? `${cached} app files, so it works without internet. No results or file data.` : "No offline cache yet (it fills on the next visit).");
    assert.equal(row(checks, "In memory right now").detail, "2,785 demo items + 0 items from 0 folders. Gone when you close the tab, press Wipe, or stay idle 5 minutes.");
    assert.equal(row(checks, "Files read this session").detail, "None. Sorvane has only looked at names and dates.");
    // The steps to check it without this page: the browser-only step shows, the desktop one does not.
    const steps = await page.$$eval("#diySteps li", (els) => els.filter((li) => li.offsetParent !== null || getComputedStyle(li).display !== "none").map((li) => li.textContent));
    assert.equal(steps.length, 3);
    assert.match(steps[0], /^Open your browser's developer tools, choose the Network tab/);
    assert.match(steps[2], /ordinary request to the web host/);
    // A click on the backdrop closes the dialog.
    await page.mouse.click(5, 5);
    assert.equal(await page.$eval("#verify", (d) => d.open), false);
    assert.deepEqual(page.problems, []);
  });

  test("the strip: long texts on wide screens, short ones at 720 px and under, a tooltip on every item", async () => {
    const read = (page) =>
      page.$$eval("#trust .trust-item", (items) =>
        items.map((item) => {
          const shown = Array.from(item.querySelectorAll(".long, .short")).filter((el) => getComputedStyle(el).display !== "none");
          return [shown.map((el) => el.textContent).join("|"), item.title];
        })
      );
    const tooltips = [
      "This app is blocked from the internet. The check runs live when the page loads.",
      "Searches, results and previews are never written to disk.",
      "Sorvane never changes your files. Clean up moves a file to the bin only after you tick it and confirm.",
      "After 5 minutes without use, your searches, results, previews and added folders are cleared from memory."
    ];
    const wide = await suite.open({ width: 1280 });
    await netSettled(wide);
    assert.deepEqual(await read(wide), [
      ["Nothing sent: internet blocked", tooltips[0]],
      ["Searches never saved", tooltips[1]],
      ["Files changed only with your OK", tooltips[2]],
      ["Searches clear after 5 min idle", tooltips[3]]
    ]);
    assert.equal(await wide.isVisible("#trust .trust-links"), true);
    const narrow = await suite.open({ width: 720, height: 800 });
    await netSettled(narrow);
    assert.deepEqual((await read(narrow)).map((r) => r[0]), ["Nothing sent", "Never saved", "Your OK first", "Clears in 5 min"]);
    assert.equal(await narrow.isVisible("#trust .trust-links"), false);
    assert.equal(await narrow.isVisible("#trustVerify"), true);
  });

  test("unreadable storage counts as empty: nothing at all is stored", async () => {
    const page = await suite.open({ storage: "blocked" });
    // Without storage the tour opens at every start.
    await page.waitForSelector("#welcome[open]");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.getElementById("welcome").open);
    const checks = await runChecks(page);
    assert.deepEqual(row(checks, "Saved on this device: settings only"), { mark: "✓", title: "Saved on this device: settings only", detail: "Nothing at all." });
  });

  test("settings keys pass, any other stored key fails, and the stored keys are named", async () => {
    const page = await suite.open({ stored: { "sv.theme": "dark", "sv.consent": "everywhere" } });
    await typeQuery(page, "budget");
    await page.click("#groupSeg button[data-group=kind]");
    await page.keyboard.press("Escape");
    let checks = await runChecks(page);
    const settings = row(checks, "Saved on this device: settings only");
    assert.equal(settings.mark, "✓");
    assert.match(settings.detail, /^Stored: (sv\.[a-zA-Z]+, )+sv\.[a-zA-Z]+\. Your theme, whether you've seen the tour/);
    for (const key of ["sv.theme", "sv.consent", "sv.group"]) assert.ok(settings.detail.includes(key), key);
    await closeChecks(page);
    await page.evaluate(() => localStorage.setItem("sv.lastQuery", "budget"));
    checks = await runChecks(page);
    assert.equal(row(checks, "Saved on this device: settings only").mark, "!");
    assert.match(row(checks, "Saved on this device: settings only").detail, /sv\.lastQuery/);
  });

  test("the offline-cache row counts app files and fails on anything else in a cache", async () => {
    const page = await suite.open();
    const cached = await offlineCacheFilled(page);
    await page.evaluate(async () => {
      const cache = await caches.open("sorvane-test");
      for (const path of ["./", "./index.html", "./app.js", "./app.css", "./icon.svg", "./manifest.webmanifest"]) await cache.put(path, new Response("x"));
    });
    let checks = await runChecks(page);
    assert.deepEqual(row(checks, "Offline cache holds the app only"), {
      mark: "✓", title: "Offline cache holds the app only", detail: `${cached + 6} app files, so it works without internet. No results or file data.`
    });
    await closeChecks(page);
    await page.evaluate(async () => (await caches.open("other")).put("./results.json?q=budget", new Response("[]")));
    checks = await runChecks(page);
    assert.equal(row(checks, "Offline cache holds the app only").mark, "!");
  });

  test("recent searches: a preview records the query, typing alone does not; 8 at most, newest first", async () => {
    const page = await suite.open();
    assert.equal(await page.textContent("#recentList"), "Nothing yet.");
    await typeQuery(page, "invoice");
    assert.deepEqual(await recentList(page), []);
    const queries = ["budget", "invoice", "roadmap", "contract", "tax", "meeting", "atlas", "notes", "Spreadsheet"];
    for (const q of queries) await previewFirst(page, q);
    assert.deepEqual(await recentList(page), queries.slice(1).reverse());
    // Repeating an older query moves it to the front; surrounding spaces are not part of it.
    await previewFirst(page, "  contract ");
    assert.deepEqual(await recentList(page), ["contract", "Spreadsheet", "notes", "atlas", "meeting", "tax", "roadmap", "invoice"]);
    // A recent query is searched again from the sidebar, which closes, leaving the focus in the field.
    await page.keyboard.press("Escape");
    await page.click("#menuBtn");
    await page.click('#recentList button[data-recent="roadmap"]');
    assert.equal(await page.inputValue("#q"), "roadmap");
    assert.equal(await page.evaluate(() => document.activeElement.id), "q");
    assert.ok((await page.$$("#results .row")).length > 0);
    await page.waitForSelector("#sidebar", { state: "hidden" });
    // Wipe empties the list and everything else the session gathered, and says so.
    await page.click("#results .row button[data-act=preview]");
    await page.click("#menuBtn");
    await page.click("#wipeNow");
    assert.equal(await toastText(page), "Wiped. Folders released, searches and previews cleared 🧹");
    assert.equal(await page.textContent("#recentList"), "Nothing yet.");
    assert.equal(await page.inputValue("#q"), "");
    assert.equal(await page.$eval("#preview", (el) => el.hidden), true);
    assert.equal(await page.$eval("body", (b) => b.classList.contains("has-query")), false);
    await page.waitForSelector("#sidebar", { state: "hidden" });
    assert.deepEqual(page.problems, []);
  });

  test("Wipe returns the scope to the default; settings and the theme stay", async () => {
    const page = await suite.open({ stored: { "sv.theme": "dark", "sv.group": "kind" } });
    await page.click("#scopeBtn");
    await page.click('#scopeMenu .mi-title >> text="Demo computer"');
    assert.equal(await page.textContent("#scopeName"), "Demo computer");
    await page.click("#menuBtn");
    await page.click("#wipeNow");
    assert.equal(await page.textContent("#scopeName"), "Everything here");
    assert.deepEqual(await page.evaluate(() => [localStorage.getItem("sv.theme"), localStorage.getItem("sv.group")]), ["dark", "kind"]);
    assert.equal(await page.getAttribute("html", "data-theme"), "dark");
  });
});

describe("served without the page's policy", () => {
  let suite;
  let server;
  before(async () => {
    suite = await startSuite({ server: async (root) => (server = await servePolicyFree(root)) });
  });
  after(() => suite.close());

  test("the probe goes through to the page's own host, carrying nothing, and the first check fails", async () => {
    const page = await suite.open();
    await netSettled(page);
    assert.deepEqual(await strip(page), {
      net: "internet NOT blocked", netShort: "Network open!", netDot: "dot dot-bad",
      idle: "Searches clear after 5 min idle", idleShort: "Clears in 5 min"
    });
    const probes = server.requests.filter((r) => r.url.startsWith("/__sv_probe__"));
    assert.equal(probes.length, 1);
    assert.match(probes[0].url, /^\/__sv_probe__\?\d+$/);
    assert.equal(probes[0].method, "GET");
    assert.equal(probes[0].body, "");
    assert.equal(probes[0].headers.cookie, undefined);
    assert.equal(probes[0].headers.referer, undefined);
    const checks = await runChecks(page);
    assert.deepEqual(row(checks, "Network requests are blocked"), {
      mark: "!", title: "Network requests are blocked",
      detail: "The test request went through, so the security policy is not active here. Do not search anything private on this copy."
    });
    assert.equal(server.requests.filter((r) => r.url.startsWith("/__sv_probe__")).length, 2);
    assert.equal(await page.$eval("#verify .mark-fail", (m) => getComputedStyle(m).backgroundColor), await page.$eval("#tNetDot", (d) => getComputedStyle(d).backgroundColor));
  });
});

describe("the idle wipe, on a fake clock", () => {
  let suite;
  before(async () => {
    suite = await startSuite();
  });
  after(() => suite.close());

  test("without session data it never wipes; with a query it counts down and wipes after 5 minutes", async () => {
    const page = await suite.open({ clock: true });
    await page.clock.runFor(20 * MIN);
    assert.equal((await strip(page)).idle, "Searches clear after 5 min idle");
    assert.equal(await toastText(page), "");

    await typeQuery(page, "budget");
    await page.clock.runFor(3 * MIN + 15000);
    assert.deepEqual([(await strip(page)).idle, (await strip(page)).idleShort], ["Searches clear in 2 min if idle", "Clears in 2 min"]);
    assert.equal(await page.inputValue("#q"), "budget");
    // Any activity starts the five minutes again.
    await page.keyboard.press("Shift");
    await page.clock.runFor(15000);
    assert.equal((await strip(page)).idle, "Searches clear in 5 min if idle");
    await page.clock.runFor(4 * MIN + 30000);
    assert.equal(await page.inputValue("#q"), "budget");
    await page.clock.runFor(45000);
    assert.equal(await page.inputValue("#q"), "");
    assert.equal(await toastText(page), "Your searches were cleared after 5 idle minutes, as promised 🧹 Add a folder again whenever you like.");
    assert.equal((await strip(page)).idle, "Searches clear after 5 min idle");
    assert.equal(await page.$eval("body", (b) => b.classList.contains("has-query")), false);
    assert.deepEqual(page.problems, []);
  });

  test("an open preview and recent searches are session data too", async () => {
    const page = await suite.open({ clock: true });
    await previewFirst(page, "budget");
    await page.fill("#q", "");
    await page.clock.runFor(5 * MIN + 15000);
    assert.equal(await page.$eval("#preview", (el) => el.hidden), true);
    assert.equal(await page.textContent("#recentList"), "Nothing yet.");
  });
});
