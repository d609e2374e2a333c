// Drives the real page in Debian's Chromium: one browser and one static server per test file.
"use strict";
const path = require("node:path");
const fs = require("node:fs");
const { chromium } = require("playwright-core");
const { serve } = require("./server");
const { attachCore, startCore } = require("./core_bridge");
const { DIST, pageVersion } = require("./page_files");

const ARTIFACTS = path.join(__dirname, "artifacts");
const CHROMIUM = process.env.SORVANE_CHROMIUM || "/usr/bin/chromium";
const FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run"
];

// Debian's Chromium as every page test and page benchmark runs it.
function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, args: FLAGS });
}

// A returning visitor's settings: the tour turned off at start and this version's notes already seen,
// so the start-up chain of tour and What's new stays out of a test's way. `firstVisit: true` opens the
// page with nothing stored but `stored`. In the desktop build without "sv.consent" the consent question
// for this computer still opens shortly after start; seed "sv.consent": "everywhere" to skip it.
const PAGE_VERSION = pageVersion();
const RETURNING_VISITOR = { "sv.welcomed": "1", "sv.welcomeNever": "1", "sv.seenVersion": PAGE_VERSION };

// The page links a web-app manifest that only the browser-only build ships; its absence is expected here.
// The page's network check asks its own origin for "__sv_probe__" at start; the policy refuses it, loudly.
const EXPECTED_NOISE = [/manifest\.webmanifest/, /Failed to load resource: the server responded with a status of 404/, /__sv_probe__/];

// `server` replaces the static server: a function of the page folder that resolves to `{url, close}`.
async function startSuite(suiteOptions = {}) {
  const server = await (suiteOptions.server || serve)(DIST);
  const browser = await launchChromium();
  const contexts = [];

  // Opens the page as a person would. `storage` "blocked" makes every storage access throw;
  // `stored` seeds settings (over those of a returning visitor unless `firstVisit`), once per tab,
  // so a reload keeps what the page stored; `demoExtra` adds items to the demo computer before the page reads it;
  // `core` (from core_bridge's startCore) makes it the desktop build on that real core;
  // `clock` installs Playwright's fake clock before the page loads (true, or install options).
  async function open(options = {}) {
    const { width = 1280, height = 900, theme = "light", storage = "ok", demoExtra = null, motion = "reduce", init = null, firstVisit = false, core = null, clock = null } = options;
    const stored = firstVisit ? options.stored || null : { ...RETURNING_VISITOR, ...options.stored };
    const context = await browser.newContext({
      viewport: { width, height },
      colorScheme: theme,
      reducedMotion: motion,
      locale: "en-US",
      timezoneId: "UTC"
    });
    contexts.push(context);
    if (stored) {
      await context.addInitScript((pairs) => {
        if (sessionStorage.getItem("__seeded")) return;
        sessionStorage.setItem("__seeded", "1");
        for (const [k, v] of Object.entries(pairs)) localStorage.setItem(k, v);
      }, stored);
    }
    if (storage === "blocked") {
      await context.addInitScript(() => {
        Object.defineProperty(window, "localStorage", {
          configurable: true,
          get() {
            throw new DOMException("The user blocked site data.", "SecurityError");
          }
        });
      });
    }
    if (demoExtra) {
      await context.addInitScript((extra) => {
        let demo;
        Object.defineProperty(window, "SV_DEMO", {
          configurable: true,
          get: () => demo,
          set(value) {
            value.items.push(...extra);
            demo = value;
          }
        });
      }, demoExtra);
    }
    if (core) await attachCore(context, core);
    if (init) await context.addInitScript(init.script, init.arg);
    if (clock) await context.clock.install(clock === true ? {} : clock);
    const page = await context.newPage();
    page.problems = [];
    page.on("pageerror", (error) => page.problems.push("page error: " + error.message));
    page.on("console", (message) => {
      if (message.type() !== "error" && message.type() !== "warning") return;
      const text = message.text();
      if (EXPECTED_NOISE.some((re) => re.test(text))) return;
      page.problems.push(message.type() + ": " + text);
    });
    await page.goto(server.url);
    await page.waitForFunction(() => document.readyState === "complete");
    return page;
  }

  async function close() {
    for (const context of contexts) await context.close().catch(() => {});
    await browser.close();
    await server.close();
  }

  // `stopServer` takes the static server away for the rest of the suite (the page must then live on
  // its offline cache).
  return { open, close, url: server.url, stopServer: server.stop };
}

// The status a stand-in for the window's script interface answers: a core with the files source alone,
// a Trash it can restore from, on Linux, of this version, without a shortcut or networking code.
// `changes` replaces any part of it.
function desktopStatus(changes = {}) {
  return {
    sources: [{ id: "files", label: "Files", mode: "locate", available: true, degraded: false, note: "", age_ms: 1000 }],
    bin: "Trash",
    can_restore: true,
    platform: "linux",
    version: PAGE_VERSION,
    hotkey: null,
    network_libraries: false,
    ...changes
  };
}

async function shot(page, name) {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, name + ".png"), fullPage: false });
}

// What a person reads off the list: each row's name, where line, icon and facts.
async function rows(page) {
  return page.$$eval("#results .row", (els) =>
    els.map((row) => ({
      id: row.id,
      name: row.querySelector(".rname").textContent,
      nameHtml: row.querySelector(".rname").innerHTML,
      where: row.querySelector(".rwhere").textContent,
      icon: row.querySelector(".kico").textContent,
      badge: row.querySelector(".badge").textContent,
      facts: Array.from(row.querySelectorAll(".fact")).map((f) => ({ text: f.textContent, title: f.title })),
      buttons: Array.from(row.querySelectorAll("button")).map((b) => b.textContent),
      selected: row.getAttribute("aria-selected") === "true"
    }))
  );
}

// Puts a whole query in the field at once, as a paste would: one input event, one search.
async function typeQuery(page, text) {
  await page.fill("#q", text);
}

// One page shared by every test of a file: opened before the first with `options`, handed to
// `opened`, and checked for console problems when the file is done.
function sharePage(opened, options = {}) {
  const { before, after } = require("node:test");
  const assert = require("node:assert/strict");
  let suite;
  let page;
  before(async () => {
    suite = await startSuite();
    page = await suite.open(options);
    opened(page);
  });
  after(async () => {
    assert.deepEqual(page.problems, []);
    await suite.close();
  });
}

// One desktop page on the real core, shared by every test of a file: `prepare()` makes the fixture
// before the first test and answers its home, the programs folder to put on PATH and the core's extra
// environment ({ home, bin, env }); the page opens with this computer's search allowed and is handed,
// with its core, to `opened`. When the file is done the page is checked for console problems, the core stopped and the
// home removed.
function shareDesktopPage(prepare, opened) {
  const { before, after } = require("node:test");
  const assert = require("node:assert/strict");
  let suite;
  let home;
  let core;
  let page;
  before(async () => {
    const fixture = prepare();
    home = fixture.home;
    const { bin, env } = fixture;
    core = await startCore({ fixture: home, bin: [bin], env });
    suite = await startSuite();
    page = await suite.open({ core, stored: { "sv.consent": "everywhere" } });
    await page.waitForFunction(() => document.documentElement.classList.contains("native"));
    opened(page, core);
  });
  after(async () => {
    assert.deepEqual(page.problems, []);
    await suite.close();
    await core.close();
    home.remove();
  });
}

// A suite for a test file that opens a fresh page per test: answers `open(options)`; every page opened
// is checked for console problems when the file is done.
function sharePages() {
  const { before, after } = require("node:test");
  const assert = require("node:assert/strict");
  let suite;
  const pages = [];
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    for (const page of pages) assert.deepEqual(page.problems, []);
    await suite.close();
  });
  return async function open(options) {
    const page = await suite.open(options);
    pages.push(page);
    return page;
  };
}

module.exports = { startSuite, sharePage, shareDesktopPage, shot, rows, typeQuery, ARTIFACTS, PAGE_VERSION, desktopStatus, sharePages, launchChromium };
