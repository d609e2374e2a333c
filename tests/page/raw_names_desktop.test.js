// Names that are not valid text, on the real core: the page shows their bytes that are not text
// with a mark, and hands the exact bytes the core sent back to preview and reveal untouched, so the
// file acted on is the one in the row, never its look-alike.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { shareDesktopPage, rows, typeQuery } = require("./harness");
const { makeFixture } = require("./core_bridge");
const { readClean, setRow, readConfirm } = require("./clean_screens");

let home;
let core;
let page;
let handoffLog;

const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === "string" ? Buffer.from(p) : Buffer.from(p))));

function buildFixture() {
  home = makeFixture();
  const docs = path.join(home.home, "Documents");
  fs.mkdirSync(docs, { recursive: true });
  // A Latin-1 name, and beside it a name that really holds U+FFFD and so shows the same text.
  fs.writeFileSync(bytes(docs, "/quillwort-caf", [0xe9], ".txt"), "notes under a Latin-1 name\n");
  fs.writeFileSync(path.join(docs, "quillwort-caf\uFFFD.txt"), "the real replacement character\n");
  const folder = bytes(docs, "/quillwort-Archiv", [0xe9]);
  fs.mkdirSync(folder);
  fs.writeFileSync(bytes(folder, "/inner-quillwort.txt"), "inside the Latin-1 folder\n");

  // A Latin-1 copy of an older file, and a small file whose name really holds U+FFFD and so shows
  // the same text as the copy.
  const dupes = path.join(home.home, "Dupes");
  fs.mkdirSync(dupes);
  const content = Buffer.alloc(600 * 1024, "quillwort copy ");
  const keeper = path.join(dupes, "dup-cafe-copy.bin");
  fs.writeFileSync(keeper, content);
  fs.utimesSync(keeper, Date.now() / 1000 - 86400 * 10, Date.now() / 1000 - 86400 * 10);
  fs.writeFileSync(bytes(dupes, "/dup-caf", [0xe9], ".bin"), content);
  fs.writeFileSync(path.join(dupes, "dup-caf\uFFFD.bin"), "thirty-two bytes, a real U+FFFD.");

  const bin = path.join(home.root, "fakebin");
  fs.mkdirSync(bin);
  handoffLog = path.join(home.root, "xdg-open.log");
  fs.writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${handoffLog}'\n`, { mode: 0o755 });
  return { home, bin, env: { DBUS_SESSION_BUS_ADDRESS: "unix:path=" + path.join(home.root, "no-bus") }, folder };
}

let latinFolder;
shareDesktopPage(
  () => {
    const fixture = buildFixture();
    latinFolder = fixture.folder;
    return fixture;
  },
  (opened, itsCore) => {
    page = opened;
    core = itsCore;
  }
);

async function rowsFor(query, count) {
  await typeQuery(page, query);
  await page.waitForFunction((n) => document.querySelectorAll("#results .row").length === n, count);
  return rows(page);
}

async function previewBody(rowId) {
  await page.click(`#${rowId} button[data-act="preview"]`);
  await page.waitForFunction(() => !document.querySelector("#pvBody .spinner"));
  const shown = { body: await page.textContent("#pvBody"), marks: await page.$$eval("#pvName .badbyte", (els) => els.map((e) => e.textContent)) };
  await page.keyboard.press("Escape");
  await page.waitForSelector("#preview", { state: "hidden" });
  return shown;
}

test("a Latin-1 name and its look-alike each preview their own file; the bad byte is marked", async () => {
  const list = await rowsFor("quillwort caf", 2);
  const latin = list.find((r) => r.nameHtml.includes("badbyte"));
  const real = list.find((r) => !r.nameHtml.includes("badbyte"));
  assert.ok(latin && real, JSON.stringify(list));
  assert.equal(latin.name, "quillwort-cafE9.txt");
  assert.equal(real.name, "quillwort-caf\uFFFD.txt");

  const latinShown = await previewBody(latin.id);
  assert.match(latinShown.body, /notes under a Latin-1 name/);
  assert.deepEqual(latinShown.marks, ["E9"]);
  const realShown = await previewBody(real.id);
  assert.match(realShown.body, /the real replacement character/);
  assert.deepEqual(realShown.marks, []);

  // The page sent the core's exact form back untouched.
  const sent = core.callsOf("preview").map((c) => c.args);
  assert.ok(sent.some((a) => a.path_bytes === home.home + "/Documents/quillwort-caf%E9.txt" && a.path === home.home + "/Documents/quillwort-caf\uFFFD.txt"), JSON.stringify(sent));
  assert.ok(sent.some((a) => a.path === home.home + "/Documents/quillwort-caf\uFFFD.txt" && !("path_bytes" in a)), JSON.stringify(sent));
});

test("Show in folder hands the exact folder of a file inside a Latin-1 folder to the file manager", async () => {
  const list = await rowsFor("inner-quillwort", 1);
  assert.match(list[0].where, /quillwort-ArchivE9$/);
  await page.click(`#${list[0].id} button[data-act="reveal"]`);
  await page.waitForFunction(() => /file manager/.test(document.body.textContent));
  for (let i = 0; i < 200 && !fs.existsSync(handoffLog); i++) await new Promise((r) => setTimeout(r, 25));
  assert.deepEqual(fs.readFileSync(handoffLog), Buffer.concat([latinFolder, Buffer.from("\n")]));
});

test("Clean up moves the Latin-1 copy it listed, not the look-alike that shows the same text", async () => {
  const dupes = home.home + "/Dupes";
  const shown = dupes + "/dup-caf\uFFFD.bin";
  const key = "bytes:" + dupes + "/dup-caf%E9.bin";
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#cleanSide");
  await page.waitForSelector("#clean[open]");
  await page.waitForFunction(() => !/Finding your places/.test(document.getElementById("clPlaces").textContent));
  await page.locator("#clPlaces .cl-place", { hasText: "Your home folder" }).first().click();
  await page.waitForSelector("#consent[open]");
  await page.click("#consentYes");
  await page.waitForSelector("#clResults:not([hidden])");

  let view = await readClean(page);
  assert.deepEqual(view.sets.map((s) => s.rows.map((r) => [r.path, r.box, r.stays])), [[
    [dupes + "/dup-cafe-copy.bin", "Tick " + dupes + "/dup-cafe-copy.bin", true],
    [dupes + "/dup-cafE9.bin", "Tick " + shown, false]
  ]]);
  assert.deepEqual(await page.$$eval("#clDup .cl-path .badbyte", (els) => els.map((e) => e.textContent)), ["E9"]);
  // The map draws the copy under its folder by its text and ticks it by its exact bytes.
  await page.click("#clTabMap");
  const copies = await page.$$eval("#clMapSvg .cm-copy", (els) => els.map((e) => [e.getAttribute("data-path"), e.getAttribute("aria-label")]));
  assert.deepEqual(copies.filter((c) => c[0] === key), [[key, shown]]);
  assert.ok(!(await page.textContent("#clMapSvg")).includes("bytes:"));
  await page.click("#clTabDup");
  await setRow(page, key, true);
  await page.click("#clMove");
  assert.deepEqual((await readConfirm(page)).items, [dupes + "/dup-cafE9.bin"]);
  await page.click("#clConfirmYes");
  await page.waitForFunction(() => /^Moved 1 file to the Trash/.test(document.getElementById("toast").textContent));

  assert.deepEqual(core.callsOf("cleanup_trash").map((c) => c.args.items), [[
    { path: shown, keep: dupes + "/dup-cafe-copy.bin", path_bytes: dupes + "/dup-caf%E9.bin" }
  ]]);
  // The file acted on, by its content: the Latin-1 copy went, its look-alike and the kept copy stay.
  assert.equal(fs.existsSync(bytes(dupes, "/dup-caf", [0xe9], ".bin")), false);
  assert.equal(fs.readFileSync(path.join(dupes, "dup-caf\uFFFD.bin"), "utf8"), "thirty-two bytes, a real U+FFFD.");
  assert.equal(fs.statSync(path.join(dupes, "dup-cafe-copy.bin")).size, 600 * 1024);
  view = await readClean(page);
  assert.deepEqual(view.sets, []);
  assert.equal(view.selText, "Nothing ticked");
  await page.click("#cleanClose");
});
