// Folders picked in the browser-only build: through the folder input (a real folder on disk) and
// through the directory picker (handles from the page's private file system, since the native picker
// cannot be driven); what is skipped, names before sizes, removal mid-walk, reads, and deleted files.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { startSuite, rows, typeQuery } = require("./harness");
const { pickerInPage, pickHandles, writeTree } = require("./picked_fixture");

// A project as people keep them: sources and notes beside version control, dependencies and secrets.
const PROJECT = {
  "src/budget.js": "var budget = 1;\n",
  "notes.txt": "hello budget\n",
  "docs/plan.md": "# Plan\n",
  ".git/HEAD": "ref: refs/heads/main\n",
  "node_modules/lib/index.js": "module.exports = 1;\n",
  "__pycache__/budget.cpython-311.pyc": "\u0000pyc",
  ".env": "TOKEN=secret\n"
};
const VISIBLE = ["docs", "notes.txt", "plan.md", "src", "budget.js"].sort();
const EVERYTHING = VISIBLE.concat([".git", "HEAD", "node_modules", "lib", "index.js", "__pycache__", "budget.cpython-311.pyc", ".env"]).sort();

let suite;
let root;
before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), "sv-picked-"));
  suite = await startSuite();
});
after(async () => {
  await suite.close();
  fs.rmSync(root, { recursive: true, force: true });
});

async function openPage() {
  return suite.open({ init: pickerInPage });
}
const listed = async (page, query) => {
  await typeQuery(page, query);
  return (await rows(page)).map((r) => r.name).sort();
};
const folderRows = (page) => page.$$eval("#folderList .folder-row", (els) => els.map((el) => el.textContent.replace("×", "")));
const toastText = (page) => page.textContent("#toast");
async function setHidden(page, on) {
  await page.evaluate((value) => {
    const box = document.getElementById("optHidden");
    box.checked = value;
    box.dispatchEvent(new Event("change", { bubbles: true }));
  }, on);
}
async function pickFromInput(page, folder) {
  const before = (await folderRows(page)).length;
  await page.setInputFiles("#dirInput", folder);
  await page.waitForFunction((n) => document.querySelectorAll("#folderList .folder-row").length === n + 1, before);
}

test("dot-names and dependency folders stay out unless the switch was on before the pick, on both roads", async () => {
  const onDisk = writeTree(path.join(root, "project"), PROJECT);
  for (const road of ["input", "handle"]) {
    const page = await openPage();
    const pick = road === "input" ? () => pickFromInput(page, onDisk) : () => pickHandles(page, "project", PROJECT);

    await pick();
    assert.match(await toastText(page), /^Ready 😊 5 items from “project”\./, road);
    assert.deepEqual(await listed(page, "project"), VISIBLE, road);
    assert.deepEqual(await listed(page, "secret"), [], road + ": nothing inside .env is a name");

    await setHidden(page, true);
    assert.equal(await toastText(page), "Applies to folders you add from now on.");
    assert.deepEqual(await listed(page, "project"), VISIBLE, road + ": the folder already picked keeps its listing");

    await pick();
    assert.deepEqual(await listed(page, "project"), EVERYTHING, road + ": picked with the switch on");
    assert.deepEqual(await folderRows(page), ["📁 project5", "📁 project13"], road);
    assert.deepEqual(page.problems, []);
  }
});

test("a folder whose own name starts with a dot is listed; only what is inside it is tested", async () => {
  const page = await openPage();
  await pickFromInput(page, writeTree(path.join(root, ".config"), { "app/settings.json": "{}", ".cache/x": "" }));
  assert.deepEqual(await listed(page, "config"), ["app", "settings.json"]);
  assert.deepEqual(await folderRows(page), ["📁 .config2"]);
});

test("names are searchable before sizes arrive; a size filter finds them once they have", async () => {
  const page = await openPage();
  await page.evaluate(() => window.__svTest.hold("files"));
  await pickHandles(page, "sizes", { "budget-2026.xlsx": "x".repeat(5000), "budget-notes.txt": "short" });
  await typeQuery(page, "budget");
  let found = await rows(page);
  assert.deepEqual(found.map((r) => r.name).sort(), ["budget-2026.xlsx", "budget-notes.txt"]);
  assert.ok(found.every((r) => r.facts.length === 0), "no size or date yet: " + JSON.stringify(found.map((r) => r.facts)));
  assert.deepEqual(await listed(page, "budget size:>1kb"), [], "unknown sizes never pass a size filter");

  await page.evaluate(() => window.__svTest.release("files"));
  await page.waitForFunction(() => document.querySelectorAll("#results .row").length === 1);
  found = await rows(page);
  assert.equal(found[0].name, "budget-2026.xlsx");
  assert.equal(found[0].facts[0].text, "4.9 KB");
  assert.deepEqual(page.problems, []);
});

test("removing a folder mid-walk stops the walk at its next step, without “Ready”", async () => {
  const page = await openPage();
  const tree = {};
  for (let i = 0; i < 40; i++) tree[`part-${i}/file-${i}.txt`] = "x";
  await page.evaluate(() => window.__svTest.hold("walk", 5));
  await pickHandles(page, "growing", tree, { wait: false });
  await page.waitForFunction(() => window.__svTest.steps >= 5);
  const listing = await folderRows(page);
  assert.equal(listing.length, 1);
  assert.match(listing[0], /^📁 growing\d+…$/, "still listing");

  await page.evaluate(() => {
    document.getElementById("menuBtn").click();
  });
  await page.click('#folderList [aria-label="Remove growing"]');
  await page.evaluate(() => window.__svTest.release("walk"));
  const steps = await page.evaluate(() => window.__svTest.steps);
  await page.waitForTimeout(400);
  assert.ok((await page.evaluate(() => window.__svTest.steps)) <= steps + 1, "the walk asked for no more entries");
  assert.deepEqual(await folderRows(page), []);
  assert.doesNotMatch(await toastText(page), /Ready/);
  assert.equal(await page.textContent("#scopeName"), "Everything here");
  assert.deepEqual(await listed(page, "growing"), []);
  assert.deepEqual(page.problems, []);
});

test("a sub-folder that cannot be read: the folder keeps what was found, is done, and the failure stays on screen", async () => {
  const page = await openPage();
  await page.evaluate(() => window.__svTest.unreadable.add("locked"));
  await pickHandles(page, "partly", { "top.txt": "t", "locked/inside.txt": "i" });
  assert.equal(await toastText(page), "Some sub-folders could not be read: Permission denied.");
  assert.deepEqual(await listed(page, "partly"), ["locked", "top.txt"]);
  assert.deepEqual(await folderRows(page), ["📁 partly2"]);
  assert.deepEqual(page.problems, []);
});

// A one-pixel PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");
const BINARY = Buffer.from(Array.from({ length: 40 }, (_, i) => i * 7));

test("reads of picked files: text, binary with and without a text extension, images large and small", async () => {
  const folder = writeTree(path.join(root, "reads"), {
    "notes.txt": "hello budget\nsecond line\n",
    "blob.bin": BINARY,
    "blob.json": BINARY,
    "long.log": "a".repeat(70000),
    "dot.png": PNG,
    "empty.txt": "",
    "huge.jpg": ""
  });
  fs.truncateSync(path.join(folder, "huge.jpg"), 12 * 1024 * 1024);
  const page = await openPage();
  await pickFromInput(page, folder);

  // Sixteen bytes fill 47 columns, padded to 48, then two spaces before the characters.
  const hexStart = "000000  00 07 0e 15 1c 23 2a 31 38 3f 46 4d 54 5b 62 69   .....#*18?FMT[bi\n";
  const cases = [
    ["notes.txt", "hello budget\nsecond line\n", /^Read 25 B of 25 B in \d+\.\d ms\. Kept in this tab only and cleared when you close the preview\.$/],
    ["blob.bin", "Binary file. First 512 bytes as hex:\n\n" + hexStart, /^Read 40 B of 40 B in /],
    ["blob.json", BINARY.toString("latin1").slice(0, 1), /^Read 40 B of 40 B in /],
    ["long.log", "a".repeat(65536) + "\n\n… preview stops at 64 KB", /^Read 64 KB of 68 KB in /],
    ["empty.txt", "This file is empty.", /^Nothing was read from inside this file\.$/],
    ["huge.jpg", "Image is 12 MB. Previews stop at 10 MB, so nothing was read.", /^Nothing was read from inside this file\.$/],
    ["dot.png", "img:Preview of dot.png", /^Read 70 B of 70 B in \d+\.\d ms, whole image, shown locally\. Kept/]
  ];
  for (const [name, body, footLine] of cases) {
    await preview(page, name);
    await page.waitForFunction(() => document.getElementById("pvFoot").textContent !== "");
    const shown = await page.evaluate(() => {
      const img = document.querySelector("#pvBody img");
      return img ? "img:" + img.alt : document.getElementById("pvBody").textContent;
    });
    if (name === "blob.bin") {
      assert.ok(shown.startsWith(body), name + ": " + JSON.stringify(shown.slice(0, 120)));
      const last = "000020  e0 e7 ee f5 fc 03 0a 11" + " ".repeat(48 - 23) + "  ........\n";
      assert.ok(shown.endsWith("\n" + last), "40 bytes end in a padded third line: " + JSON.stringify(shown.slice(-90)));
    }
    else if (name === "blob.json") assert.ok(shown.startsWith("\u0000\u0007\u000e"), name + " reads as text: " + JSON.stringify(shown.slice(0, 20)));
    else assert.equal(shown, body, name);
    assert.match(await page.textContent("#pvFoot"), footLine, name);
  }
  assert.deepEqual(page.problems, []);
});

async function preview(page, name) {
  await typeQuery(page, name);
  const index = (await rows(page)).findIndex((r) => r.name === name);
  assert.ok(index >= 0, name + " is listed");
  await page.click(`#r${index} [data-act="preview"]`);
}

test("a file deleted after the pick leaves the results once it is visible, or once it is previewed", async () => {
  const page = await openPage();
  await pickHandles(page, "snap", { "keep-a.txt": "a", "gone-b.txt": "b", "later-c.txt": "c" });
  await page.evaluate(() => window.__svTest.remove("snap", "gone-b.txt"));
  await typeQuery(page, "txt");
  await page.waitForFunction(() => document.querySelectorAll("#results .row").length === 2);
  assert.deepEqual((await rows(page)).map((r) => r.name).sort(), ["keep-a.txt", "later-c.txt"]);
  assert.deepEqual(await folderRows(page), ["📁 snap2"]);

  // Once checked, a row stays until something reads it again.
  await page.evaluate(() => window.__svTest.remove("snap", "later-c.txt"));
  await preview(page, "later-c.txt");
  await page.waitForFunction(() => /no longer exists/.test(document.getElementById("pvBody").textContent));
  assert.equal(await page.textContent("#pvBody"), "This file no longer exists, so it has been removed from your results.");
  await typeQuery(page, "txt");
  assert.deepEqual((await rows(page)).map((r) => r.name), ["keep-a.txt"]);
  assert.deepEqual(page.problems, []);
});
