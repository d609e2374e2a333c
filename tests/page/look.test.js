// How the page looks and holds up: both themes, the compact layout, blocked storage, accessibility.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const { shot, rows, typeQuery, sharePages } = require("./harness");

const AXE = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

const open = sharePages();

// Serious and critical findings of axe-core on the page as it stands.
async function audit(page) {
  await page.evaluate(AXE);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => v.id + ": " + v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(" | "));
  });
  return violations;
}

for (const theme of ["light", "dark"]) {
  test(`${theme} theme: start, results, map, sidebar and preview pass the audit`, async () => {
    const page = await open({ theme });
    assert.equal(await page.getAttribute("html", "data-theme"), theme, "the theme follows the system");
    assert.equal(await page.getAttribute('meta[name="theme-color"]', "content"), theme === "dark" ? "#0b0d12" : "#f6f7fb");
    await shot(page, `${theme}-1280-start`);
    assert.deepEqual(await audit(page), [], "start");

    await typeQuery(page, "budg");
    await shot(page, `${theme}-1280-results`);
    assert.deepEqual(await audit(page), [], "results");

    await page.click('#groupSeg [data-group="place"]');
    await shot(page, `${theme}-1280-grouped`);
    await page.click('#groupSeg [data-group="none"]');

    await page.click("#tabMap");
    await shot(page, `${theme}-1280-map`);
    assert.deepEqual(await audit(page), [], "map");
    await page.click("#tabList");

    await typeQuery(page, "zzqx budget");
    await shot(page, `${theme}-1280-empty`);
    assert.deepEqual(await audit(page), [], "empty");

    await typeQuery(page, "budget");
    await page.click("#results .row:first-child .rbtn[data-act=preview]");
    await page.waitForSelector("#pvBody pre, #pvBody img");
    await shot(page, `${theme}-1280-preview`);
    assert.deepEqual(await audit(page), [], "preview");
    // At 1000 px and wider the open drawer pushes the stage aside instead of covering it.
    const stageRight = await page.$eval("#stage", (el) => el.getBoundingClientRect().right);
    assert.ok(stageRight <= 1280 - 460 + 1, "stage ends at " + stageRight);
    await page.click("#pvClose");

    await page.click("#menuBtn");
    await page.waitForSelector("#sidebar.open");
    await shot(page, `${theme}-1280-sidebar`);
    assert.deepEqual(await audit(page), [], "sidebar");
    await page.click("#sideClose");
    await page.waitForSelector("#sidebar", { state: "hidden" });

    // "?" opens the tour over the page; while it is open the page's own keys stay with it.
    await page.click("body", { position: { x: 5, y: 500 } });
    await page.keyboard.press("?");
    await page.waitForSelector("#welcome[open]");
    await shot(page, `${theme}-1280-tour`);
    assert.deepEqual(await audit(page), [], "tour");
    await page.keyboard.press("t");
    assert.equal(await page.getAttribute("html", "data-theme"), theme);
    await page.keyboard.press("Escape");
    await page.waitForSelector("#welcome:not([open])", { state: "attached" });
  });
}

test("720 px: the compact search bar, rows with buttons underneath, the bottom-sheet preview", async () => {
  for (const theme of ["light", "dark"]) {
    const page = await open({ width: 720, height: 900, theme });
    await shot(page, `${theme}-720-start`);
    await typeQuery(page, "budg");
    await shot(page, `${theme}-720-results`);
    for (const hidden of [".scope-text", ".lock", ".go-label", "#trust .long"]) {
      assert.equal(await page.isVisible(hidden), false, hidden + " is hidden");
    }
    assert.equal(await page.isVisible("#trust .short >> nth=0"), true);
    const first = await page.$eval("#results .row", (row) => ({
      name: row.querySelector(".rname").getBoundingClientRect().bottom,
      buttons: row.querySelector(".cell-acts").getBoundingClientRect().top
    }));
    assert.ok(first.buttons >= first.name, "the buttons wrap under the text");
    assert.deepEqual(await audit(page), [], "results at 720 px");
    await page.click("#tabMap");
    await shot(page, `${theme}-720-map`);
    await page.click("#tabList");
    await page.click("#results .row:first-child .rbtn[data-act=preview]");
    await page.waitForSelector("#pvBody pre, #pvBody img");
    const sheet = await page.$eval("#preview", (el) => el.getBoundingClientRect());
    assert.ok(Math.abs(sheet.height - 0.78 * 900) < 2 && Math.abs(sheet.bottom - 900) < 2, "a bottom sheet of 78 %");
    await shot(page, `${theme}-720-preview`);
  }
});

test("with storage blocked the page still starts, follows the system theme, shows the tour and keeps working", async () => {
  const page = await open({ storage: "blocked", theme: "dark" });
  assert.equal(await page.getAttribute("html", "data-theme"), "dark");
  // Nothing can say the tour was turned off, so it greets every start.
  await page.waitForSelector("#welcome[open]");
  await page.keyboard.press("Escape");
  await typeQuery(page, "budget");
  assert.ok((await rows(page)).length > 0);
  await page.click('#groupSeg [data-group="kind"]');
  assert.ok((await page.$$("#results .ghead")).length > 0);
  await page.click("#themeBtn");
  assert.equal(await page.getAttribute("html", "data-theme"), "light");
});

test("stored settings: an unknown theme follows the system; an unknown grouping means none", async () => {
  const page = await open({ theme: "dark", stored: { "sv.theme": "purple", "sv.group": "size" } });
  assert.equal(await page.getAttribute("html", "data-theme"), "dark");
  await typeQuery(page, "budget");
  assert.equal((await page.$$("#results .ghead")).length, 0);
  assert.equal(await page.getAttribute('#groupSeg [data-group="none"]', "aria-pressed"), "true");
  const light = await open({ theme: "dark", stored: { "sv.theme": "light" } });
  assert.equal(await light.getAttribute("html", "data-theme"), "light");
});

test("the page's own policy blocks every connection and nothing breaks it", async () => {
  const page = await open();
  const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', "content");
  for (const rule of ["default-src 'none'", "script-src 'self'", "style-src 'self'", "connect-src 'none'", "base-uri 'none'", "form-action 'none'"]) {
    assert.ok(policy.includes(rule), rule);
  }
  // The markup itself carries no script, style or handler: everything comes from the page's own files.
  const html = fs.readFileSync(require.resolve("../../dist/index.html"), "utf8");
  assert.doesNotMatch(html, /<style|\sstyle=|\son[a-z]+=/i);
  assert.deepEqual(html.match(/<script(?![^>]*\ssrc=)[^>]*>/g), null);
  const blocked = await page.evaluate(() => fetch("./__sv_probe__?1").then(() => "open", () => "blocked"));
  assert.equal(blocked, "blocked");
  page.problems = page.problems.filter((p) => !/__sv_probe__|connect-src/.test(p));
});
