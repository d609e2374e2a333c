// The window opened by the desktop's search box (GNOME Shell, KRunner) with the user's words: the
// page searches them at once, and still asks before it searches this computer the first time.
"use strict";
const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { startSuite } = require("./harness");
const { makeFixture, startCore } = require("./core_bridge");

const home = makeFixture();
fs.mkdirSync(path.join(home.home, "Documents"), { recursive: true });
fs.writeFileSync(path.join(home.home, "Documents", "budget-2026.ods"), "numbers");
let suite;
const cores = [];

after(async () => {
  if (suite) await suite.close();
  for (const core of cores) await core.close();
  home.remove();
});

async function openLaunched(words, stored) {
  const core = await startCore({ fixture: home });
  cores.push(core);
  core.launchSearch = words;
  suite = suite || (await startSuite());
  const page = await suite.open({ core, stored, firstVisit: true });
  return { core, page };
}

function view(page) {
  return page.evaluate(() => ({
    field: document.getElementById("q").value,
    focused: document.activeElement && document.activeElement.id,
    tour: document.getElementById("welcome").open,
    consent: document.getElementById("consent").open
  }));
}

test("without consent the words stand in the field and the question for this computer comes first", async () => {
  const { core, page } = await openLaunched("budget 2026", {});
  await page.waitForFunction(() => document.getElementById("consent").open);
  const shown = await view(page);
  assert.equal(shown.field, "budget 2026");
  assert.equal(shown.tour, false, "the tour waits for another start");
  assert.equal(core.callsOf("locate").length, 0, "nothing searched before the answer");
  await page.click("#consentYes");
  await page.waitForFunction(() => document.body.textContent.includes("budget-2026.ods"));
  assert.equal(core.callsOf("locate")[0].args.query, "budget 2026");
  assert.deepEqual(page.problems, []);
});

test("with consent kept from before, the window searches the words at once", async () => {
  const { core, page } = await openLaunched("budget", { "sv.consent": "everywhere", "sv.welcomed": "1" });
  await page.waitForFunction(() => document.body.textContent.includes("budget-2026.ods"));
  const shown = await view(page);
  assert.deepEqual([shown.field, shown.focused, shown.tour, shown.consent], ["budget", "q", false, false]);
  assert.equal(core.callsOf("locate")[0].args.query, "budget");
  assert.deepEqual(page.problems, []);
});

test("words handed over while the home folder is still being listed are searched again as the listing grows", async () => {
  const core = await startCore({ fixture: home });
  cores.push(core);
  core.launchSearch = "budget";
  // The first answers are those of a core whose listing has only just begun; later ones are the core's own.
  const listed = await core.request("status");
  const walking = { ...listed, sources: listed.sources.map((src) => (src.id === "files" ? { ...src, walking: true } : src)) };
  core.answer = (cmd) => {
    if (cmd === "status" && core.callsOf("status").length <= 2) return { ok: walking };
    if (cmd === "locate" && core.callsOf("locate").length === 1) return { ok: { hits: [], errors: [], ms: 0 } };
    return undefined;
  };
  suite = suite || (await startSuite());
  const page = await suite.open({ core, stored: { "sv.consent": "everywhere", "sv.welcomed": "1" }, firstVisit: true });
  await page.waitForFunction(() => document.body.textContent.includes("budget-2026.ods"));
  assert.equal((await view(page)).field, "budget");
  assert.ok(core.callsOf("locate").length >= 2, "asked again while the listing ran");
  // Once the core reports the listing finished, the page stops asking.
  await page.waitForTimeout(1000);
  const asked = core.callsOf("status").length;
  await page.waitForTimeout(2000);
  assert.equal(core.callsOf("status").length, asked);
  assert.deepEqual(page.problems, []);
});

test("opened without words, the window starts as ever with the tour", async () => {
  const { page } = await openLaunched(null, {});
  await page.waitForFunction(() => document.getElementById("welcome").open);
  assert.equal((await view(page)).field, "");
});
