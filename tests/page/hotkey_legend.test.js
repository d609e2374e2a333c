// The legend's global-shortcut row follows the keys the desktop has bound, which may arrive after start
// (a desktop portal answers later) or change while the page runs: the sidebar asks again when it opens.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { desktopStatus, sharePages } = require("./harness");

const open = sharePages();

// The window's script interface: status answers with whatever `window.__hotkey` holds at the time,
// or fails while `window.__statusFails` is set; `window.__asked` counts the status requests.
function fakeShell(status) {
  window.__hotkey = null;
  window.__statusFails = false;
  window.__asked = 0;
  window.__SV_SHELL__ = {
    invoke(command) {
      if (command !== "status") return Promise.reject("not available in this test");
      window.__asked += 1;
      if (window.__statusFails) return Promise.reject("the core is busy");
      return Promise.resolve({ ...status, hotkey: window.__hotkey });
    },
    listen() {}
  };
}
const STATUS = desktopStatus();

// The key caps of the shortcut's row, or null while the row is hidden.
function legend() {
  if (document.getElementById("hotkeyRow").hidden) return null;
  return [...document.querySelectorAll("#hotkeyKeys kbd")].map((k) => k.textContent);
}

async function reopenSidebar(page) {
  if (await page.evaluate(() => document.getElementById("sidebar").classList.contains("open"))) {
    await page.click("#sideClose");
    await page.waitForSelector("#sidebar:not(.open)", { state: "attached" });
  }
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
}

test("the shortcut's row shows the keys bound since the last look, and goes when they go", async () => {
  const page = await open({ init: { script: fakeShell, arg: STATUS }, stored: { "sv.consent": "everywhere" } });
  await page.waitForFunction(() => document.documentElement.classList.contains("native"));
  await reopenSidebar(page);
  assert.equal(await page.evaluate(legend), null);

  const steps = [
    // the desktop bound the shortcut after start, to keys the user chose
    { hotkey: "Alt Shift S", expected: ["Alt", "Shift", "S"] },
    { hotkey: "Ctrl  Alt <K>", expected: ["Ctrl", "Alt", "<K>"] },
    // the user took the keys away in the desktop's settings
    { hotkey: null, expected: null },
    { hotkey: "Super F2", expected: ["Super", "F2"] },
    // a status request that fails leaves the row as it was
    { hotkey: null, fails: true, expected: ["Super", "F2"] }
  ];
  for (const step of steps) {
    const asked = await page.evaluate(([hotkey, fails]) => {
      window.__hotkey = hotkey;
      window.__statusFails = fails;
      return window.__asked;
    }, [step.hotkey, Boolean(step.fails)]);
    await reopenSidebar(page);
    await page.waitForFunction((before) => window.__asked > before, asked);
    // The answer (or the failure) is handled in the microtasks that follow the request, before any timer.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    assert.deepEqual(await page.evaluate(legend), step.expected, JSON.stringify(step));
  }
});
