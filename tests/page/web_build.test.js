// The browser-only build as a visitor of a static web host meets it: what differs from the desktop
// build, its own texts, the demo bin, and working on from the offline cache once the host is gone.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startSuite, rows, typeQuery } = require("./harness");
const { distFiles, PROJECT_VERSION } = require("./page_files");

let suite;
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite.close();
});

const shown = (page, selector) => page.isVisible(selector);

test("what the browser build shows and leaves out, next to the desktop build", async () => {
  const page = await suite.open();
  assert.equal(await page.textContent("#scopeName"), "Everything here");
  assert.equal(await page.isChecked("#srcDemo"), true);
  await page.click("#menuBtn");
  assert.equal(await shown(page, "#srcDemo + .switch"), true);
  assert.equal(await shown(page, "#placeList"), false, "connected places are the desktop's");
  assert.equal(await shown(page, "#hotkeyRow"), false);
  assert.equal(await shown(page, "#downloadLink"), true);
  assert.equal(await page.getAttribute("#downloadLink", "href"), "download.html");
  await page.click("#sideClose");

  await typeQuery(page, "budget");
  const found = await rows(page);
  assert.ok(found.length >= 5);
  const handOffs = found.flatMap((r) => r.buttons).filter((b) => /Show in|^Open$/.test(b));
  assert.deepEqual(handOffs, [], "nothing is handed to the file manager or a browser");

  // The desktop build on a shell that never answers: no offline worker, none of the web texts.
  const desktop = await suite.open({ init: { script: () => (window.__SV_SHELL__ = { invoke: () => new Promise(() => {}) }) } });
  await desktop.waitForTimeout(500);
  assert.equal(await desktop.evaluate(() => navigator.serviceWorker.getRegistrations().then((r) => r.length)), 0);
  assert.equal(await shown(desktop, "#safetyLine"), false);
  assert.equal(await shown(desktop, "#webNote"), false);
  assert.deepEqual(page.problems, []);
});

test("the safety line and the web note before and after the first query; the demo search button", async () => {
  const page = await suite.open();
  assert.equal(
    await page.textContent("#safetyLine"),
    "🔒 Browser version: it searches only the demo computer or a folder you pick, after your browser asks you. It can't see the rest of your computer, can't change or delete anything, and nothing leaves this tab. Check it"
  );
  assert.deepEqual(await page.$$eval("#safetyLine b", (bs) => bs.map((b) => b.textContent)), ["Browser version:", "demo computer", "a folder you pick"]);
  assert.equal(await shown(page, "#webNote"), true);
  assert.match(await page.textContent("#webNote"), /Nothing is uploaded: this page is blocked from the internet, and Verify shows it live\./);

  await typeQuery(page, "inv");
  assert.equal(await page.textContent("#safetyLine"), "🔒 Browser version: only the demo computer or a folder you pick. Nothing leaves this tab. Check it");
  assert.equal(await shown(page, "#webNote"), false);
  await typeQuery(page, "");
  assert.equal(await shown(page, "#webNote"), false, "the note has done its job once a query was typed");

  await page.click("#safetyLine button");
  assert.equal(await page.evaluate(() => document.getElementById("verify").open), true);
  await page.keyboard.press("Escape");

  // "Try a demo search" turns demo data back on.
  const fresh = await suite.open();
  await fresh.evaluate(() => {
    const box = document.getElementById("srcDemo");
    box.checked = false;
    box.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await fresh.click("#tryDemo");
  assert.equal(await fresh.isChecked("#srcDemo"), true);
  assert.equal(await fresh.inputValue("#q"), "budget");
  assert.ok((await rows(fresh)).some((r) => r.name === "Budget_2026.xlsx"));
  assert.deepEqual(page.problems.concat(fresh.problems), []);
});

const BIN_ORDER = [
  "Budget_2026 (final).xlsx",
  "Q3 board deck.pptx",
  "IMG_2207.HEIC",
  "thesis-draft-v7.docx",
  "invoice-0042.pdf",
  "project-atlas",
  "passport-scan.pdf",
  "wedding-video-edit.mov"
];
async function openDemoBin(page) {
  await page.click("#scopeBtn");
  await page.click('#scopeMenu .menu-item:has-text("(demo)")');
  await page.waitForFunction(() => document.getElementById("scopeName").textContent === "Trash");
}

test("the demo bin: eight items newest first, Restore takes one out, a reload brings all eight back", async () => {
  const page = await suite.open();
  await openDemoBin(page);
  let found = await rows(page);
  assert.deepEqual(found.map((r) => r.name), BIN_ORDER);
  assert.deepEqual(found.map((r) => r.where), BIN_ORDER.map((n, i) => "from /Users/alex/" + ["Documents/Finance", "Documents/Work", "Pictures/2026/Goa", "Documents/University", "Downloads", "Projects", "Documents/Travel", "Movies"][i]));
  assert.ok(found.every((r) => r.badge === "Trash · demo" && r.buttons.includes("Restore")));

  await page.click('#r2 [data-act="restore"]');
  assert.equal(await page.textContent("#restoreTitle"), "Put “IMG_2207.HEIC” back?");
  await page.click("#restoreYes");
  await page.waitForFunction(() => document.querySelectorAll("#results .row").length === 7);
  assert.equal(await page.textContent("#toast"), "Demo: “IMG_2207.HEIC” is back in Goa ♻️ In the desktop app this puts the real file back.");
  found = await rows(page);
  assert.deepEqual(found.map((r) => r.name), BIN_ORDER.filter((n) => n !== "IMG_2207.HEIC"));

  await page.reload();
  await openDemoBin(page);
  assert.deepEqual((await rows(page)).map((r) => r.name), BIN_ORDER);
  assert.deepEqual(page.problems, []);
});

// Last: it takes the static server away for good.
test("offline: once loaded from the host, the page works from its worker's cache, which holds the app only", async () => {
  const page = await suite.open();
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 15000 });
  const cached = await page.evaluate(async () => {
    const paths = [];
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys()) paths.push(new URL(request.url).pathname);
    }
    return paths.sort();
  });
  // Every file of the page folder but the worker itself.
  const app = ["/"].concat(distFiles().filter((name) => name !== "sw.js").map((name) => "/" + name));
  assert.deepEqual(cached, app.slice().sort());
  // The worker is registered with the project's version and keeps one cache of that version.
  const worker = await page.evaluate(() => navigator.serviceWorker.controller.scriptURL);
  assert.equal(new URL(worker).search, "?v=" + PROJECT_VERSION);
  assert.deepEqual(await page.evaluate(() => caches.keys()), ["sorvane-app-" + PROJECT_VERSION]);

  // The privacy checks agree: every cached file is the app's own.
  await page.click("#trustVerify");
  await page.waitForFunction(() => document.querySelectorAll("#checkList li").length > 1);
  const cacheRow = await page.$eval("#checkList li:has-text('Offline cache')", (li) => li.textContent);
  assert.match(cacheRow, new RegExp("✓\\s*Offline cache holds the app only\\s*" + app.length + " app files, so it works without internet\\."));
  await page.click("#verifyClose");

  await suite.stopServer();
  await page.reload();
  await page.waitForFunction(() => document.readyState === "complete");
  await typeQuery(page, "budget");
  assert.ok((await rows(page)).some((r) => r.name === "Budget_2026.xlsx"), "the demo search works offline");
  assert.equal(await page.isVisible("#safetyLine"), true);

  await page.goto(suite.url + "privacy.html");
  assert.ok((await page.textContent("h1")).length > 0, "the privacy page opens offline too");
  await page.goto(suite.url + "download.html");
  assert.equal(await page.textContent("h1"), "Get the Sorvane desktop app", "so does the download page");
  assert.deepEqual(page.problems, []);
});

// dist/ is published on its own, so every link between the page files must stay inside it: each
// address on the page, the privacy page and the download page is served by a host of dist/ alone.
test("every link of the page files leads to a page file that the host serves", async (t) => {
  // A host of its own: the offline test above takes the suite's host away.
  const suite = await startSuite();
  t.after(() => suite.close());
  const page = await suite.open();
  const pages = ["", "privacy.html", "download.html"];
  const links = new Map();
  for (const name of pages) {
    await page.goto(suite.url + name);
    await page.waitForFunction(() => document.readyState === "complete");
    for (const href of await page.$$eval("a[href]", (as) => as.map((a) => a.href))) {
      if (!links.has(href)) links.set(href, name || "index.html");
    }
  }
  const own = [...links.keys()].filter((href) => href.startsWith(suite.url));
  assert.ok(own.some((href) => href.startsWith(suite.url + "download.html")), "the download page is linked");
  for (const href of own) {
    const answer = await page.request.get(href.replace(/#.*$/, ""));
    assert.equal(answer.status(), 200, href + " (linked from " + links.get(href) + ")");
  }
  const web = await page.goto(suite.url);
  assert.ok(web.ok());
  await page.waitForFunction(() => document.readyState === "complete");
  for (const [selector, target] of [["#downloadLink", "download.html"], ["#sourceLink", "download.html#source"], ["#webNote a", "download.html"], [".trust-links .web-only a", "download.html"]]) {
    assert.equal(await page.getAttribute(selector, "href"), target, selector);
  }
  // The download page says how to get the app and what it adds, with the source's address.
  await page.goto(suite.url + "download.html");
  const text = await page.textContent("main");
  for (const part of ["What the desktop app adds", "Install the Debian package", "sudo apt install ./build/sorvane_*.deb", "Build from source", "make run"]) {
    assert.ok(text.includes(part), "the download page holds " + part);
  }
  assert.equal(await page.getAttribute("#source + p a", "href"), "https://github.com/sorvane/sorvane");
  assert.deepEqual(page.problems, []);
});
