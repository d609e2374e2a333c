// The page's files as three places name them: the folder dist/, the scripts index.html loads, and the
// offline worker's list of the application's own files. Read from the files themselves, no browser.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const DIST = path.resolve(__dirname, "../../dist");

// Every file in dist/, by name.
function distFiles() {
  return fs.readdirSync(DIST, { withFileTypes: true }).filter((entry) => entry.isFile()).map((entry) => entry.name).sort();
}

// The scripts a page loads, in the order it loads them.
function loadedScripts(page) {
  const html = fs.readFileSync(path.join(DIST, page), "utf8");
  return Array.from(html.matchAll(/<script\b[^>]*\bsrc="([^"]+)"/g), (m) => m[1]);
}

// The project's version, from the one place it is set.
const PROJECT_VERSION = /project\(sorvane VERSION (\S+)/.exec(fs.readFileSync(path.resolve(DIST, "../CMakeLists.txt"), "utf8"))[1];

// The page's version: its newest release's in the What's new list, a plain literal Node reads as the page does.
function pageVersion() {
  const found = /var CHANGES = (\[.*?\n\s*\]);/s.exec(fs.readFileSync(path.join(DIST, "tour.js"), "utf8"));
  return vm.runInNewContext(found[1])[0].version;
}

// The worker's own constants, taken by running it, as registered from `address`, against a stand-in of
// its global scope.
function workerConstants(address = "https://host.example/app/sw.js") {
  const scope = { location: new URL(address), registration: { scope: new URL("./", address).href }, addEventListener() {} };
  const context = vm.createContext({ self: scope, URL, Set });
  vm.runInContext(fs.readFileSync(path.join(DIST, "sw.js"), "utf8"), context);
  return { files: Array.from(context.APP_FILES), cache: context.CACHE };
}

module.exports = { DIST, PROJECT_VERSION, distFiles, loadedScripts, pageVersion, workerConstants };
