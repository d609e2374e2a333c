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

// The worker's own constants, taken by running it against a stand-in of its global scope.
function workerConstants() {
  const scope = { registration: { scope: "https://host.example/app/" }, addEventListener() {} };
  const context = vm.createContext({ self: scope, URL, Set });
  vm.runInContext(fs.readFileSync(path.join(DIST, "sw.js"), "utf8"), context);
  return { files: Array.from(context.APP_FILES), cache: context.CACHE };
}

module.exports = { DIST, distFiles, loadedScripts, workerConstants };
