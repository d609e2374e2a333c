// The drawer's browser-build side: the deleted-file help and its systems, the demo bin's Restore,
// and Copy when the clipboard refuses.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePage, rows, typeQuery } = require("./harness");

let page;

// A Mac without a status to ask; the clipboard refuses every write, as a browser without permission does.
function macWithoutClipboard() {
  Object.defineProperty(Navigator.prototype, "platform", { configurable: true, get: () => "MacIntel" });
  window.__clipboardTried = [];
  Object.defineProperty(Navigator.prototype, "clipboard", {
    configurable: true,
    get: () => ({
      writeText(text) {
        window.__clipboardTried.push(text);
        return Promise.reject(new DOMException("Write permission denied.", "NotAllowedError"));
      }
    })
  });
}

sharePage((p) => (page = p), { stored: { "sv.welcomeNever": "1" }, init: { script: macWithoutClipboard } });

// The help texts a person can see, in page order.
async function visibleHelp() {
  return page.$$eval("#deletedBody h3, #deletedBody p, #deletedBody li", (els) =>
    els.filter((el) => el.offsetParent !== null).map((el) => el.textContent.trim())
  );
}

test("deleted-file help: opens on the system of the browser, tabs switch the texts, the bin button searches it", async () => {
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#deletedSide");
  assert.equal(await page.isVisible("#deleted"), true);
  assert.equal(await page.isVisible("#sidebar.open"), false, "the sidebar closes for the dialog");
  assert.equal(await page.getAttribute('#deleted [data-os="macos"]', "aria-selected"), "true");
  const mac = await visibleHelp();
  assert.deepEqual(mac.slice(0, 2), [
    "✅ Pressed Delete? It's in the Trash.",
    "Sorvane finds it by name. To put it back, right-click it in the Trash and choose Put Back."
  ]);
  assert.ok(mac.includes("⚠️ Emptied the Trash, or used Delete Immediately?"));
  assert.ok(mac.some((t) => t.startsWith("Look for a backup copy. Open the folder it was in, then Enter Time Machine.")));
  assert.ok(!mac.some((t) => /Shift\+Delete, or emptied the bin|Déjà Dup/.test(t)), "only the macOS texts show");
  assert.equal(await page.$$eval("#deletedBody ol li", (els) => els.filter((el) => el.offsetParent).length), 3);

  await page.click('#deleted [data-os="linux"]');
  const linux = await visibleHelp();
  assert.equal(linux[1], "Sorvane finds it by name, shows the folder it came from, and puts it back there when you press Restore and confirm.");
  assert.ok(linux.includes("⚠️ Used rm, Shift+Delete, or emptied the Trash?"));
  assert.ok(linux.includes("Try TestDisk and PhotoRec (free), saving what they find to a different drive. Best on USB sticks and SD cards; ext4 and SSDs rarely give files back."));
  assert.ok(!linux.some((t) => /Time Machine|Recuva/.test(t)));
  await page.click('#deleted [data-os="windows"]');
  assert.ok((await visibleHelp()).includes("⚠️ Pressed Shift+Delete, or emptied the bin? It skipped the bin."));
  assert.equal(await page.getAttribute('#deleted [data-os="linux"]', "aria-selected"), "false");

  await page.click("#deletedBin");
  assert.equal(await page.isVisible("#deleted"), false);
  assert.equal(await page.textContent("#scopeName"), "Trash");
  assert.equal((await rows(page)).length, 8);
});

test("Restore from the demo bin: the question names the item and its folder; Restore puts it back", async () => {
  const before = await rows(page);
  const row = before.findIndex((r) => r.name === "thesis-draft-v7.docx");
  await page.click(`#r${row} button[data-act="restore"]`);
  assert.equal(await page.isVisible("#restore"), true);
  assert.equal(await page.textContent("#restoreTitle"), "Put “thesis-draft-v7.docx” back?");
  assert.equal(await page.textContent("#restoreWhere"), "Back to /Users/alex/Documents/University");
  assert.equal(await page.isVisible("#restoreMsg"), false);
  assert.equal(await page.textContent("#restoreNo"), "Cancel");
  assert.equal(await page.evaluate(() => document.activeElement.id), "restoreNo");
  assert.equal(await page.isVisible("#restore .web-only"), true);

  // Cancel forgets the question; the item stays.
  await page.click("#restoreNo");
  assert.equal(await page.isVisible("#restore"), false);
  assert.equal((await rows(page)).length, 8);

  await page.click(`#r${row} button[data-act="restore"]`);
  await page.click("#restoreYes");
  assert.equal(await page.isVisible("#restore"), false);
  assert.equal(
    await page.textContent("#toast"),
    "Demo: “thesis-draft-v7.docx” is back in University ♻️ In the desktop app this puts the real file back."
  );
  const after = await rows(page);
  assert.equal(after.length, 7);
  assert.ok(!after.some((r) => r.name === "thesis-draft-v7.docx"));
});

test("Copy with the clipboard refused shows the path itself, to copy by hand", async () => {
  await typeQuery(page, "invoice-0042");
  await page.click('#r0 button[data-act="copy"]');
  const tried = await page.evaluate(() => window.__clipboardTried);
  assert.equal(tried.length, 1);
  await page.waitForFunction((text) => document.getElementById("toast").textContent === text, tried[0]);
  assert.equal(tried[0], "/Users/alex/Downloads/invoice-0042.pdf");
});
