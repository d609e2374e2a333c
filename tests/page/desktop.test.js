// The desktop build's start: the page finds the shell's interface and asks the core for its status.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startSuite, shot, typeQuery, desktopStatus } = require("./harness");

let suite;
let page;

// A stand-in for the window's script interface: it answers status and records every call.
function fakeShell(status) {
  const calls = [];
  const handlers = {};
  window.__calls = calls;
  window.__fireFocus = () => (handlers["sv-focus"] || []).forEach((h) => h());
  window.__SV_SHELL__ = {
    invoke(command, args) {
      calls.push(command);
      if (command === "status") return Promise.resolve(status);
      return Promise.reject("not available in this test");
    },
    listen(event, handler) {
      (handlers[event] = handlers[event] || []).push(handler);
    }
  };
  // Until the bridge script defines SV_NATIVE itself, build the same object from the interface.
  let bridge;
  Object.defineProperty(window, "SV_NATIVE", {
    configurable: true,
    set(value) {
      bridge = value;
    },
    get() {
      if (bridge) return bridge;
      const shell = window.__SV_SHELL__;
      return {
        status: () => shell.invoke("status", {}),
        reveal: (path, url) => shell.invoke("reveal", { path, url }),
        locate: (query, sources, scope) => shell.invoke("locate", { query, sources, limit: 400, scope }),
        onFocusRequest: (handler) => shell.listen("sv-focus", handler)
      };
    }
  });
}

const STATUS = desktopStatus({ hotkey: "Ctrl Shift Space" });

before(async () => {
  suite = await startSuite();
  page = await suite.open({ init: { script: fakeShell, arg: STATUS } });
});
after(async () => {
  assert.deepEqual(page.problems, []);
  await suite.close();
});

test("desktop start: demo data off, status asked, the shortcut in the legend, focus on sv-focus", async () => {
  assert.equal(await page.getAttribute("html", "class"), "native");
  assert.equal(await page.isChecked("#srcDemo"), false);
  assert.ok((await page.evaluate(() => window.__calls)).includes("status"));
  assert.equal(await page.textContent("#scopeName"), "Everywhere");
  assert.equal(await page.isVisible(".hero .desktop-only"), true);
  assert.equal(await page.isVisible(".hero .web-only"), false);
  await page.waitForSelector("#hotkeyRow:not([hidden])", { state: "attached" });
  assert.deepEqual(await page.$$eval("#hotkeyKeys kbd", (els) => els.map((k) => k.textContent)), ["Ctrl", "Shift", "Space"]);
  // Without stored consent, the question for this computer follows start; "Not now" keeps asking for it later.
  await page.waitForSelector("#consent[open]");
  await page.click("#consentNo");
  assert.match(await page.textContent("#scopeLine"), /^Sorvane needs your OK before it searches this computer/);

  // Demo data stays out of the default scope until switched on; words without consent raise the question.
  await typeQuery(page, "budget");
  await page.waitForSelector("#consent[open]");
  await page.click("#consentNo");
  assert.equal(await page.$$eval("#results .row", (els) => els.length), 0);
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await shot(page, "desktop-1280-sidebar");
  await page.click("#srcDemo + .switch");
  // The search this switch causes has words and still no consent: the question comes back, over the sidebar.
  await page.waitForSelector("#consent[open]");
  await page.click("#consentNo");
  await page.waitForFunction(() => document.querySelectorAll("#results .row").length > 0);

  await page.click("body", { position: { x: 5, y: 500 } });
  await page.evaluate(() => window.__fireFocus());
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");
  assert.equal(await page.evaluate(() => document.activeElement.selectionEnd - document.activeElement.selectionStart), "budget".length);
});
