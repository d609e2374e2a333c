// The preview drawer in the desktop build, on the real core: previews of every answer kind with
// their foot lines, a file deleted after the search, Copy, the hand-off to the file manager and
// the browser, and Restore from a real Trash shared with trash-cli.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { shareDesktopPage, rows, typeQuery } = require("./harness");
const { makeFixture } = require("./core_bridge");

// A 1 by 1 PNG, a real image for the browser to decode.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==", "base64");
const NOTES = "Shopping: milk, eggs\nCall <Sam> & \"Jo\"\n";
const BIG = "larkspur line of a long log\n".repeat(4000); // 112,000 bytes
const ADDRESS = "https://larkspur.example.org/garden?session=abc123#top";
const CHROME_EPOCH_GAP_US = 11644473600000000n;

let home;
let core;
let page;
let handoffLog;

// Files under the fixture home, a Chrome history database, and a Trash filled by trash-cli.
function buildFixture() {
  home = makeFixture();
  home.write("Documents/larkspur-notes.txt", NOTES);
  home.write("Documents/larkspur-blob.bin", Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0, 1, 2, 3, 0x41, 0x42, 10, 13, 0xff, 0x20, 0x7e, 0x7f, 9, 8, 7, 6]));
  home.write("Pictures/larkspur-photo.png", PNG);
  home.write("Pictures/larkspur-huge.png", Buffer.alloc(10 * 1024 * 1024 + 1));
  home.write("Documents/larkspur-empty.txt", "");
  home.write("Documents/larkspur-report.pdf", "%PDF-1.4 not read\n");
  home.write("Documents/larkspur-big.log", BIG);
  home.write("Documents/larkspur-gone.txt", "here for now\n");

  const trashEnv = { ...process.env, HOME: home.home, XDG_DATA_HOME: home.data };
  for (const name of ["larkspur-restore.txt", "larkspur-clash.txt"]) {
    const file = home.write("Documents/" + name, "the " + name + " that was deleted\n");
    execFileSync("trash-put", [file], { env: trashEnv });
  }
  home.write("Documents/larkspur-clash.txt", "a new file of the same name\n");

  const visited = (BigInt(Date.now() - 3600000) * 1000n + CHROME_EPOCH_GAP_US).toString();
  const history = path.join(home.config, "chromium", "Default", "History");
  fs.mkdirSync(path.dirname(history), { recursive: true });
  execFileSync("sqlite3", [history], {
    input:
      "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL," +
      "typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);\n" +
      `INSERT INTO urls(url,title,visit_count,last_visit_time) VALUES('${ADDRESS}','Larkspur garden notes',3,${visited});\n`
  });

  // The file manager and browser hand-off: no session bus answers, so the core runs xdg-open,
  // and the first xdg-open on its PATH records its arguments.
  const bin = path.join(home.root, "fakebin");
  fs.mkdirSync(bin);
  handoffLog = path.join(home.root, "xdg-open.log");
  fs.writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a"; done >> '${handoffLog}'\n`, { mode: 0o755 });
  return { home, bin, env: { DBUS_SESSION_BUS_ADDRESS: "unix:path=" + path.join(home.root, "no-bus") } };
}

shareDesktopPage(buildFixture, (opened, itsCore) => {
  page = opened;
  core = itsCore;
});

async function showRow(name) {
  await page.waitForFunction((n) => Array.from(document.querySelectorAll("#results .rname")).some((el) => el.textContent === n), name);
  const list = await rows(page);
  return list.find((r) => r.name === name);
}
async function preview(name) {
  await typeQuery(page, "larkspur");
  const row = await showRow(name);
  await page.click(`#${row.id} button[data-act="preview"]`);
  await page.waitForFunction(() => !document.querySelector("#pvBody .spinner"));
  return {
    name: await page.textContent("#pvName"),
    path: await page.textContent("#pvPath"),
    body: await page.textContent("#pvBody"),
    foot: await page.textContent("#pvFoot"),
    reveal: await page.isVisible("#pvReveal")
  };
}
// What the privacy checks say about the files read this session.
async function readsLine() {
  if (await page.isVisible("#preview")) await page.click("#pvClose");
  await page.click("#trustVerify");
  const row = page.locator("#checkList .check-row", { hasText: "Files read this session" });
  const text = await row.locator(".check-text > span").textContent();
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.getElementById("verify").open);
  return text;
}
// The arguments the fake xdg-open was started with, once `count` have arrived.
async function handoffs(count) {
  for (let i = 0; i < 100; i++) {
    const lines = fs.existsSync(handoffLog) ? fs.readFileSync(handoffLog, "utf8").split("\n").filter(Boolean) : [];
    if (lines.length >= count) return lines;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail("the hand-off never reached xdg-open");
}

const KEPT = ". Kept in this tab only and cleared when you close the preview.";
const NOTHING = "Nothing was read from inside this file.";
const NO_PREVIEW = "No preview for this kind of file. Sorvane only reads text and images, so the details above are all there is.";

test("previews from the core: each answer kind with its body and foot line", async () => {
  const text = await preview("larkspur-notes.txt");
  assert.equal(text.path, path.join(home.home, "Documents/larkspur-notes.txt"));
  assert.equal(text.body, NOTES, "text shows as it is, markup characters included");
  const bytes = Buffer.byteLength(NOTES);
  assert.match(text.foot, new RegExp(`^Read ${bytes} B of ${bytes} B in \\d+\\.\\d ms${KEPT.replace(/\./g, "\\.")}$`));
  assert.equal(text.reveal, true);
  const facts = await page.$$eval("#pvMeta div", (els) => els.map((d) => [d.querySelector("dt").textContent, d.querySelector("dd").textContent]));
  assert.deepEqual(facts.slice(0, 3), [["Kind", "Documents"], ["Where", "This computer"], ["Size", bytes + " B"]]);
  assert.equal(facts[3][0], "Modified");
  assert.match(facts[3][1], /^\d+\/\d+\/\d{4}, /);

  assert.equal(await readsLine(), `1 preview, ${bytes} B in total. Only when you pressed Preview.`);

  const big = await preview("larkspur-big.log");
  assert.equal(big.body, BIG.slice(0, 65536) + "\n\n… preview stops at 64 KB");
  assert.match(big.foot, /^Read 64 KB of 109 KB in \d+\.\d ms\. Kept/);

  const binary = await preview("larkspur-blob.bin");
  assert.equal(
    binary.body,
    "Binary file. First 512 bytes as hex:\n\n" +
      "000000  7f 45 4c 46 00 01 02 03 41 42 0a 0d ff 20 7e 7f   .ELF....AB... ~.\n" +
      "000010  09 08 07 06                                       ....\n"
  );
  assert.match(binary.foot, /^Read 20 B of 20 B in \d+\.\d ms\. Kept/);

  const image = await preview("larkspur-photo.png");
  const img = await page.$eval("#pvBody img", (el) => ({ alt: el.alt, src: el.src, width: el.naturalWidth }));
  assert.deepEqual(img, { alt: "Preview of larkspur-photo.png", src: "data:image/png;base64," + PNG.toString("base64"), width: 1 });
  assert.match(image.foot, new RegExp(`^Read 70 B of 70 B in \\d+\\.\\d ms, whole image, shown locally\\. Kept`));

  const huge = await preview("larkspur-huge.png");
  assert.deepEqual([huge.body, huge.foot], ["Image is larger than 10 MB, so nothing was read.", NOTHING]);

  const empty = await preview("larkspur-empty.txt");
  assert.deepEqual([empty.body, empty.foot], ["This file is empty.", NOTHING]);

  const pdf = await preview("larkspur-report.pdf");
  assert.deepEqual([pdf.body, pdf.foot], [NO_PREVIEW, NOTHING]);

  // Closing empties the drawer.
  await page.click("#pvClose");
  assert.equal(await page.isVisible("#preview"), false);
  assert.equal(await page.textContent("#pvBody"), "");

  // Only previews that read bytes count: text, the cut log, the binary and the small image.
  assert.equal(await readsLine(), "4 previews, 64 KB in total. Only when you pressed Preview.");
});

test("an answer for an item that is no longer open is dropped", async () => {
  core.delay = (cmd, args) => (cmd === "preview" && args.path.endsWith("larkspur-notes.txt") ? 400 : 0);
  await typeQuery(page, "larkspur");
  await page.click(`#${(await showRow("larkspur-notes.txt")).id} button[data-act="preview"]`);
  await page.click(`#${(await showRow("larkspur-empty.txt")).id} button[data-act="preview"]`);
  await page.waitForFunction(() => document.getElementById("pvBody").textContent === "This file is empty.");
  await page.waitForTimeout(600);
  assert.equal(await page.textContent("#pvName"), "larkspur-empty.txt");
  assert.equal(await page.textContent("#pvBody"), "This file is empty.");
  core.delay = () => 0;
  await page.click("#pvClose");
});

test("a file deleted after the search: the preview and Show in folder say so", async () => {
  await typeQuery(page, "larkspur");
  const row = await showRow("larkspur-gone.txt");
  fs.unlinkSync(path.join(home.home, "Documents/larkspur-gone.txt"));
  await page.click(`#${row.id} button[data-act="preview"]`);
  await page.waitForFunction(() => !document.querySelector("#pvBody .spinner"));
  assert.match(
    await page.textContent("#pvBody"),
    /^Could not open this file: cannot open: No such file or directory\. It may have moved, or you may not have permission\.$/
  );
  assert.equal(await page.textContent("#pvFoot"), "");
  await page.click("#pvReveal");
  await page.waitForFunction(() => document.getElementById("toast").textContent === "Could not hand off: that location no longer exists");
  await page.click("#pvClose");
});

test("Show in folder and Open hand off to the file manager and the browser", async () => {
  await typeQuery(page, "larkspur");
  const notes = await showRow("larkspur-notes.txt");
  await page.click(`#${notes.id} button[data-act="reveal"]`);
  await page.waitForFunction(() => document.getElementById("toast").textContent === "Showing it in your file manager 📂");
  assert.deepEqual(await handoffs(1), [path.join(home.home, "Documents")]);

  const web = await showRow("Larkspur garden notes");
  assert.equal(web.where, "https://larkspur.example.org/garden");
  assert.ok(!web.buttons.includes("Preview"), "a history entry has nothing to preview");
  await page.click(`#${web.id} button[data-act="open"]`);
  await page.waitForFunction(() => document.getElementById("toast").textContent === "Opened in your browser 🌐");
  assert.deepEqual(await handoffs(2), [path.join(home.home, "Documents"), ADDRESS]);
  const reveals = core.callsOf("reveal").map((c) => c.args);
  assert.deepEqual(reveals.slice(-2), [
    { path: path.join(home.home, "Documents/larkspur-notes.txt"), url: null },
    { path: null, url: ADDRESS }
  ]);
});

test("Copy: the full address when the clipboard takes it, the text itself when it refuses", async () => {
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await typeQuery(page, "larkspur");
  const web = await showRow("Larkspur garden notes");
  await page.click(`#${web.id} button[data-act="copy"]`);
  await page.waitForFunction(() => document.getElementById("toast").textContent === "Address copied 📋");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), ADDRESS);

  await page.context().clearPermissions();
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException("Write permission denied.", "NotAllowedError"));
  });
  const notes = await showRow("larkspur-notes.txt");
  await page.click(`#${notes.id} button[data-act="preview"]`);
  await page.click("#pvCopy");
  const full = path.join(home.home, "Documents/larkspur-notes.txt");
  await page.waitForFunction((text) => document.getElementById("toast").textContent === text, full);
  await page.click("#pvClose");
});

test("Restore from the Trash: a refusal keeps the dialog open with the reason; success puts the file back", async () => {
  const trash = path.join(home.data, "Trash");
  const documents = path.join(home.home, "Documents");
  await typeQuery(page, "");
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#deletedSide");
  assert.equal(await page.getAttribute('#deleted [data-os="linux"]', "aria-selected"), "true", "the core's platform picks the tab");
  await page.click("#deletedBin");
  // The bin is asked about once per session.
  await page.waitForFunction(() => document.getElementById("consent").open || document.querySelectorAll("#results .row.bin").length);
  if (await page.isVisible("#consent")) await page.click("#consentYes");
  await page.waitForFunction(() => document.querySelectorAll("#results .row.bin").length === 2);

  const clash = await showRow("larkspur-clash.txt");
  await page.click(`#${clash.id} button[data-act="restore"]`);
  assert.equal(await page.textContent("#restoreTitle"), "Put “larkspur-clash.txt” back?");
  assert.equal(await page.textContent("#restoreWhere"), "Back to " + documents);
  assert.equal(await page.isVisible("#restore .web-only"), false);
  await page.click("#restoreYes");
  await page.waitForSelector("#restoreMsg:not([hidden])");
  assert.equal(
    await page.textContent("#restoreMsg"),
    `Something called “larkspur-clash.txt” is already in ${documents}. Nothing was overwritten. Rename or move it, then restore again.`
  );
  assert.equal(await page.isVisible("#restore"), true);
  assert.equal(await page.isVisible("#restoreYes"), false);
  assert.equal(await page.textContent("#restoreNo"), "OK");
  assert.equal(fs.readFileSync(path.join(documents, "larkspur-clash.txt"), "utf8"), "a new file of the same name\n");
  await page.click("#restoreNo");
  assert.equal(await page.isVisible("#restore"), false);
  assert.equal((await rows(page)).length, 2, "the refused item stays in the list");

  const back = await showRow("larkspur-restore.txt");
  await page.click(`#${back.id} button[data-act="restore"]`);
  assert.equal(await page.isVisible("#restoreMsg"), false);
  assert.equal(await page.textContent("#restoreNo"), "Cancel");
  await page.click("#restoreYes");
  await page.waitForFunction(() => !document.getElementById("restore").open);
  assert.equal(await page.textContent("#toast"), `“larkspur-restore.txt” is back in ${documents} ♻️`);
  assert.equal(fs.readFileSync(path.join(documents, "larkspur-restore.txt"), "utf8"), "the larkspur-restore.txt that was deleted\n");
  assert.ok(!fs.existsSync(path.join(trash, "files", "larkspur-restore.txt")));
  assert.ok(!fs.existsSync(path.join(trash, "info", "larkspur-restore.txt.trashinfo")));
  // The bin is listed again: the restored item is gone, the refused one is still there.
  await page.waitForFunction(() => document.querySelectorAll("#results .row.bin").length === 1);
  assert.equal((await rows(page))[0].name, "larkspur-clash.txt");
  assert.deepEqual(execFileSync("trash-list", { env: { ...process.env, HOME: home.home, XDG_DATA_HOME: home.data } }).toString().trim().split("\n").length, 1);
});
