// The page at every window width from a small phone to a wide monitor, in both themes and both builds,
// on ordinary long paths: in each state a person reaches (results, map, drawer, sidebar, menus, dialogs,
// the tour, every clean-up view) nothing scrolls sideways, every button and link is on screen and not
// covered, a raised toast can be read, map labels stay in their drawing and apart, and axe-core finds
// nothing. The desktop build runs on the real core over a fixture home; every state is photographed.
// One suite per build and theme (layout_sweep_*.test.js), each walking its widths on three pages at once.
"use strict";
const { describe, test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { startSuite, ARTIFACTS } = require("./harness");
const { makeFixture, startCore } = require("./core_bridge");
const { writeTree } = require("./picked_fixture");
const { layoutFaults, mapFaults } = require("./layout_probe");
const { audit } = require("./clean_screens");

const WIDTHS = [320, 390, 480, 720, 800, 960, 1024, 1280, 1920];
// While mending one case, SWEEP_WIDTHS=390,1280 narrows the sweep.
const SWEEP_WIDTHS = process.env.SWEEP_WIDTHS ? process.env.SWEEP_WIDTHS.split(",").map(Number) : WIDTHS;
const PAGES = 3; // pages walking the widths side by side
// axe-core reads the markup and the colours, which change at the layout's breakpoints but not between
// them: it runs in every state at one width of each layout (phone, compact, drawer over the list, drawer
// beside it, wide).
const AXE_WIDTHS = new Set([390, 720, 960, 1024, 1920]);
const heightFor = (width) => (width <= 480 ? 664 : width >= 1920 ? 1080 : 800);

// An ordinary home: a report filed deep under long folder names (a path of over 200 characters), a
// text file, a binary file, and copies of the report kept elsewhere for Clean up to find.
const DEEP =
  "Documents/Client projects 2026/Northwind Traders – quarterly reporting/Finance and planning (shared with the board)/" +
  "Budget drafts and approved versions/Earlier rounds/budget-2026-final-approved-by-the-board-v3.txt";
const REPORT = "Category,Q1,Q2,Q3,Q4\n" + "Rent,1200,1200,1250,1250\n".repeat(16000); // large enough for Clean up
const BINARY = Buffer.from(Array.from({ length: 700 }, (_, i) => (i * 37) % 256));
const TREE = {
  [DEEP]: REPORT,
  "Backup/Old laptop/budget-2026-final-approved-by-the-board-v3.txt": REPORT,
  "Desktop/budget-2026-final-approved-by-the-board-v3.txt": REPORT,
  "Documents/budget-notes.txt": "Budget notes\n\nAsk the board about Q3 travel.\n",
  "Documents/Exports/budget-export.bin": BINARY,
  "Pictures/Trips/2025/Lisbon/budget-receipt-scan.png": BINARY,
  "Music/budget playlist.m3u": "#EXTM3U\n"
};

// A page of one build and theme, ready to search the fixture.
async function openBuild(suite, core, webFolder, build, theme) {
  if (build === "desktop") {
    const page = await suite.open({ core, theme, stored: { "sv.consent": "everywhere" } });
    await page.waitForFunction(() => document.documentElement.classList.contains("native"));
    return page;
  }
  const page = await suite.open({ theme });
  await page.setInputFiles("#dirInput", webFolder);
  await page.waitForFunction(() => document.querySelectorAll("#folderList .folder-row").length === 1);
  // The picked folder and the demo computer together: many lanes, deep and shallow, on the map.
  await page.click("#scopeLine >> text=Search everywhere");
  return page;
}

async function searched(page) {
  if ((await page.inputValue("#q")) !== "budget") await page.fill("#q", "budget");
  await page.waitForFunction(() => /Search complete/.test(document.getElementById("stat").textContent));
  await page.waitForSelector("#results .row");
}
async function openSidebar(page) {
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
}
async function closeDialog(page, id, button) {
  await page.click("#" + button);
  await page.waitForFunction((d) => !document.getElementById(d).open, id);
}
async function preview(page, name, ready) {
  await page.locator("#results .row", { hasText: name }).first().locator(".rbtn[data-act=preview]").click();
  await page.waitForFunction(ready);
}
async function openClean(page, build) {
  await openSidebar(page);
  await page.click("#cleanSide");
  await page.waitForSelector("#clean[open]");
  if (await page.isVisible("#clResults")) await page.click("#clAgain");
  await page.waitForFunction(() => !/Finding your places/.test(document.getElementById("clPlaces").textContent));
  return build;
}
async function scanned(page, build) {
  if (build === "desktop") {
    await page.locator("#clPlaces .cl-place", { hasText: "Your home folder" }).first().click();
    await page.waitForFunction(() => document.getElementById("consent").open || !document.getElementById("clResults").hidden);
    if (await page.evaluate(() => document.getElementById("consent").open)) await page.click("#consentYes");
  } else {
    await page.click("#clPlaces [data-place=demo]");
  }
  await page.waitForSelector("#clResults:not([hidden])");
}

// The states, in the order a person might meet them; each leaves the page ready for the next.
// `map` names a drawing whose labels are checked; `toast` says a toast was just raised.
const STATES = [
  { name: "results", enter: searched },
  { name: "map", map: "mapSvg", enter: (page) => page.click("#tabMap"), leave: (page) => page.click("#tabList") },
  {
    name: "drawer-text",
    enter: (page) => preview(page, "budget-notes.txt", () => /Ask the board/.test(document.getElementById("pvBody").textContent)),
    leave: (page) => page.click("#pvClose")
  },
  {
    name: "drawer-hex",
    enter: (page) => preview(page, "budget-export.bin", () => /as hex/.test(document.getElementById("pvBody").textContent)),
    leave: (page) => page.click("#pvClose")
  },
  {
    name: "sidebar",
    enter: openSidebar,
    leave: async (page) => {
      await page.click("#sideClose");
      await page.waitForSelector("#sidebar", { state: "hidden" });
    }
  },
  { name: "scope-menu", enter: (page) => page.click("#scopeBtn"), leave: (page) => page.keyboard.press("Escape") },
  {
    name: "consent",
    enter: async (page) => {
      await openSidebar(page);
      await page.click("#addFolderSide");
      await page.waitForSelector("#consent[open]");
    },
    leave: (page) => closeDialog(page, "consent", "consentNo")
  },
  ...[0, 1, 2, 3, 4].map((slide) => ({
    name: "tour-" + slide,
    enter: async (page) => {
      if (slide === 0) await page.click("#helpBtn");
      else await page.click("#wNext");
      await page.waitForSelector(`#welcome[open] .slide[data-slide="${slide}"]:not([hidden])`);
    },
    leave: slide === 4 ? (page) => closeDialog(page, "welcome", "wSkip") : null
  })),
  {
    name: "whats-new",
    enter: async (page) => {
      await openSidebar(page);
      await page.click("#aboutNews");
      await page.waitForSelector("#whatsNew[open]");
    },
    leave: (page) => closeDialog(page, "whatsNew", "newOk")
  },
  { name: "clean-start", enter: (page, build) => openClean(page, build) },
  { name: "clean-duplicates", enter: scanned },
  { name: "clean-map", map: "clMapSvg", enter: (page) => page.click("#clTabMap") },
  { name: "clean-largest", enter: (page) => page.click("#clTabBig") },
  {
    name: "clean-toast",
    toast: true,
    enter: async (page) => {
      // Every other copy of the first set ticked, then the copy that stays: the page refuses in a toast.
      await page.click("#clTabDup");
      const set = page.locator("#clDup .cl-set").first();
      const unticked = set.locator(".cl-row:not(:has(.cl-stays)) input:not(:checked)");
      while ((await unticked.count()) > 0) await unticked.first().click();
      await set.locator(".cl-row:has(.cl-stays) input").click();
      await page.waitForFunction(() => document.getElementById("toast").classList.contains("show"));
    }
  },
  {
    name: "clean-confirm",
    enter: async (page) => {
      await page.click("#clMove");
      await page.waitForSelector("#clConfirm[open]");
    },
    leave: async (page) => {
      await closeDialog(page, "clConfirm", "clConfirmNo");
      await closeDialog(page, "clean", "cleanClose");
    }
  }
];

// One state as it stands: the layout probe, the maps, axe-core, and a photograph (JPEG: hundreds of
// them are taken, and PNG encoding would be most of the sweep's time).
async function check(page, label, state, width) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const faults = await page.evaluate(layoutFaults, !!state.toast);
  if (state.map) faults.push(...(await page.evaluate(mapFaults, state.map)));
  if (AXE_WIDTHS.has(width)) faults.push(...(await audit(page)).map((v) => "axe: " + v));
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, "sweep-" + label + ".jpg"), type: "jpeg", quality: 70 });
  return faults.map((fault) => label + ": " + fault);
}

// The sweep of one build and theme: the widths dealt out to PAGES pages, each resized through its
// widths in turn and walked through every state at each.
function sweep(build, theme) {
  let suite;
  let webFolder;
  let home;
  let core;
  before(async () => {
    assert.ok(DEEP.length >= 200, "the deep path has " + DEEP.length + " characters");
    if (build === "web") {
      webFolder = writeTree(path.join(fs.mkdtempSync(path.join(os.tmpdir(), "sv-sweep-")), "Home"), TREE);
    } else {
      home = makeFixture();
      for (const [relative, content] of Object.entries(TREE)) home.write(relative, content);
      core = await startCore({ fixture: home });
    }
    suite = await startSuite();
  });
  after(async () => {
    if (suite) await suite.close();
    if (core) await core.close();
    if (home) home.remove();
    if (webFolder) fs.rmSync(path.dirname(webFolder), { recursive: true, force: true });
  });
  describe(`${build} build, ${theme} theme`, { concurrency: PAGES }, () => {
    for (let p = 0; p < PAGES; p++) {
      const widths = SWEEP_WIDTHS.filter((_, i) => i % PAGES === p);
      if (!widths.length) continue;
      // Three widths of some twenty states each: longer than the page tests' usual deadline per test on
      // a busy machine, and still well within the suite's.
      test(`every state at ${widths.join(", ")} px`, { timeout: 800000 }, async () => {
        const page = await openBuild(suite, core, webFolder, build, theme);
        const faults = [];
        for (const width of widths) {
          await page.setViewportSize({ width, height: heightFor(width) });
          for (const state of STATES) {
            await state.enter(page, build);
            faults.push(...(await check(page, `${build}-${theme}-${width}-${state.name}`, state, width)));
            if (state.leave) await state.leave(page, build);
          }
        }
        assert.deepEqual(faults, []);
        assert.deepEqual(page.problems, []);
      });
    }
  });
}

module.exports = { sweep };
