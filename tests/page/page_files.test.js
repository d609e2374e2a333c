// The page's files agree: what dist/ holds, what index.html loads and what the offline worker keeps.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { DIST, PROJECT_VERSION, distFiles, loadedScripts, pageVersion, workerConstants } = require("./page_files");

const PAGE_SCRIPT_LINES = 800;

test("the offline worker keeps every file of dist/ but itself, and nothing else", () => {
  const kept = workerConstants().files;
  assert.equal(new Set(kept).size, kept.length, "each file once");
  const expected = ["./"].concat(distFiles().filter((name) => name !== "sw.js"));
  assert.deepEqual(kept.slice().sort(), expected.sort());
});

test("every script index.html loads is in dist/, and every script in dist/ is loaded by a page or is the worker", () => {
  const files = new Set(distFiles());
  const index = loadedScripts("index.html");
  const privacy = loadedScripts("privacy.html");
  for (const src of index.concat(privacy)) assert.ok(files.has(src), src + " is in dist/");
  assert.equal(new Set(index).size, index.length, "each script loaded once");
  const loaded = new Set(index.concat(privacy, ["sw.js"]));
  const unloaded = distFiles().filter((name) => name.endsWith(".js") && !loaded.has(name));
  assert.deepEqual(unloaded, []);
});

test("the page scripts load the ground first and start-up last, each a function that adds to the shared namespace", () => {
  const index = loadedScripts("index.html");
  const ground = index.indexOf("base.js");
  assert.ok(ground > index.indexOf("native.js") && ground > index.indexOf("demo-data.js"), "the build's globals exist before the ground reads them");
  assert.equal(index[ground + 1], "state.js");
  assert.equal(index[index.length - 1], "app.js");
  for (const name of index.slice(ground)) {
    const text = fs.readFileSync(path.join(DIST, name), "utf8");
    const code = text.replace(/^(\/\/.*\n)+/, "");
    const opener = name === "base.js" ? "(window.Sorvane = {})" : "window.Sorvane";
    assert.match(code, /^\(function \(sv\) \{\n  "use strict";\n/, name + " is one function");
    assert.ok(code.trimEnd().endsWith("})(" + opener + ");"), name + " runs on load with the namespace");
    assert.ok(text.split("\n").length <= PAGE_SCRIPT_LINES, name + " stays under " + PAGE_SCRIPT_LINES + " lines");
  }
});

test("one version: the project's, the page's newest release, and the worker's cache for the address the page registers", () => {
  assert.match(PROJECT_VERSION, /^\d+\.\d+\.\d+$/);
  assert.equal(pageVersion(), PROJECT_VERSION);
  assert.equal(workerConstants("https://host.example/app/sw.js?v=" + PROJECT_VERSION).cache, "sorvane-app-" + PROJECT_VERSION);
  assert.notEqual(workerConstants("https://host.example/app/sw.js?v=9.9.9").cache, workerConstants("https://host.example/app/sw.js?v=" + PROJECT_VERSION).cache);
  for (const name of distFiles()) {
    const text = fs.readFileSync(path.join(DIST, name), "utf8");
    const copies = text.split(PROJECT_VERSION).length - 1;
    assert.equal(copies, name === "tour.js" ? 1 : 0, name + " names the version " + (name === "tour.js" ? "once, in What's new" : "nowhere"));
  }
});
