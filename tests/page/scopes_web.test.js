// Scopes in the browser-only build: the menu's entries and keys, the button and the scope line for each
// scope, and the places a search without matches looked in.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePage, typeQuery, shot } = require("./harness");

let page;
sharePage((p) => (page = p));

function menu(page) {
  return page.evaluate(() => ({
    entries: Array.from(document.querySelectorAll("#scopeMenu .menu-item"), (e) => [
      e.querySelector(".mi-ico").textContent,
      e.querySelector(".mi-title").textContent,
      e.querySelector(".mi-line").textContent,
      e.getAttribute("aria-checked")
    ]),
    foot: document.querySelector("#scopeMenu .menu-foot") ? document.querySelector("#scopeMenu .menu-foot").textContent : null,
    focused: document.activeElement.classList.contains("menu-item") ? document.activeElement.querySelector(".mi-title").textContent : null
  }));
}
async function button(page) {
  return [await page.textContent("#scopeIco"), await page.textContent("#scopeName"), await page.getAttribute("#scopeBtn", "aria-label")];
}

test("the menu of the browser-only build: its entries, the keys, and each scope's button and line", async () => {
  const demoCount = await page.evaluate(() => SV_DEMO.items.length.toLocaleString("en-US"));
  assert.equal(await page.textContent("#scopeLine"), `Searching demo data (${demoCount} made-up items)`);
  await page.click("#scopeBtn");
  await page.waitForSelector("#scopeMenu:not([hidden])");
  assert.deepEqual(await menu(page), {
    entries: [
      ["🌐", "Everything here", "The demo computer and folders you've added", "true"],
      ["🧪", "Demo computer", "A made-up computer to try things on", "false"],
      ["📂", "Choose a folder on this device…", "Asks first. Nothing is uploaded", "false"],
      ["🗑️", "Trash (demo)", "Made-up deleted files, to try Restore", "false"]
    ],
    foot: "Your whole computer, every drive and browser: the desktop app.",
    focused: "Everything here"
  });
  await shot(page, "scopes-web-1280-menu");
  await page.keyboard.press("ArrowDown");
  assert.equal((await menu(page)).focused, "Demo computer");
  await page.click("body", { position: { x: 1200, y: 600 } });
  assert.equal(await page.isVisible("#scopeMenu"), false, "a click outside closes the menu");

  // Demo computer with demo data switched off: choosing it switches the data back on.
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#srcDemo + .switch");
  await page.click("#sideClose");
  assert.equal(await page.textContent("#scopeLine"), "No sources yet. Choose a folder, or turn demo data back on in the sidebar.");
  await page.click("#scopeBtn");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  assert.deepEqual(await button(page), ["🧪", "Demo computer", "Search in: Demo computer. Change where to search"]);
  assert.equal(await page.isChecked("#srcDemo"), true);
  assert.equal(await page.textContent("#scopeLine"), "Searching only the demo computer (made-up items) · Search everywhere");
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");

  await page.click("#scopeBtn");
  assert.equal((await menu(page)).focused, "Demo computer", "the current scope's entry takes the focus");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  assert.equal((await menu(page)).focused, "Trash (demo)", "up from the first entry wraps to the last");
  await page.keyboard.press("Enter");
  assert.deepEqual(await button(page), ["🗑️", "Trash", "Search in: Trash. Change where to search"]);
  assert.equal(await page.textContent("#scopeLine"), "Searching a made-up Trash (demo). Your browser can't see your real one; the desktop app can. · Search everywhere");
  await page.click("#scopeLine button:text('Search everywhere')");
  assert.deepEqual(await button(page), ["🌐", "Everything here", "Search in: Everything here. Change where to search"]);

  // Filters join the default line: the typed ones, then the kind and the age.
  await typeQuery(page, "budget ext:xlsx size:>1kb");
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#ageChips [data-age='30d']");
  await page.click("#sideClose");
  await page.waitForFunction(() => /filtered to/.test(document.getElementById("scopeLine").textContent));
  assert.equal(await page.textContent("#scopeLine"), `Searching demo data (${demoCount} made-up items) · filtered to .xlsx, over 1.0 KB, last 30 days`);
  await page.selectOption("#facetAge", "any");
  await typeQuery(page, "");
});

test("a search without matches in the demo: one lane per demo source, each a miss", async () => {
  const sources = await page.evaluate(() => Object.values(SV_DEMO.sources).map((label) => label + " (demo)"));
  await typeQuery(page, "zzqxv");
  await page.click("#tabMap");
  await page.waitForSelector("#mapPanel:not([hidden])");
  const drawn = await page.evaluate(() => ({
    lanes: Array.from(document.querySelectorAll("#mapSvg text.m-leaf-name"), (t) => t.textContent),
    bands: document.querySelectorAll("#mapSvg rect.m-band").length,
    note: document.getElementById("mapNote").textContent
  }));
  assert.deepEqual(drawn, {
    lanes: sources.concat(["“zzqxv”"]),
    bands: sources.length,
    note: `Searched ${sources.length} places for “zzqxv”. None of them has a match. The Locations tab has suggestions for what to try next.`
  });
  await page.click("#tabList");
  await typeQuery(page, "");
});
