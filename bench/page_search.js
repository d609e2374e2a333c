// The page's search over a big picked folder, in Debian's Chromium; run by bench/page_search.sh.
//
// The folder is the shared generated tree, handed to the page through the directory-picker road
// (walkHandle, then fillMetadata). Chromium's own picker cannot be driven from a script, so the
// picker answers with handles that stand in for the tree's entries: the same names, folders and
// order, with a size and a date for each file. Every keystroke of a few queries is timed as the
// input event's whole work (parse, match, score, sort, render) plus the layout it causes, and the
// page's own pipeline time is read off the status line. The peer, in the same page and on the same
// keystrokes, is the least any substring search must do: a plain filter of the same lower-cased
// paths by every word. SORVANE_BENCH_DETAIL=1 prints every keystroke's figures.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { launchChromium } = require(path.resolve(__dirname, "../tests/page/harness.js"));
const { serve } = require(path.resolve(__dirname, "../tests/page/server.js"));

const [tree, ...sizeArgs] = process.argv.slice(2);
const SIZES = sizeArgs.length ? sizeArgs.map(Number) : [118000, 1000000];
const ROUNDS = Number(process.env.SORVANE_BENCH_ROUNDS || 5);
// Every prefix of these, typed one key at a time: narrow words, a wide one, non-ASCII, filters.
const QUERIES = ["report", "budget 20", "a", "résumé", "ext:pdf notes", "size:>1kb draft"];

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (ms) => ms.toFixed(ms < 10 ? 2 : 1) + " ms";

// The tree's first `limit` entries, depth first, as nested lists: a file is its name, a folder is
// [name, entries]. Only names travel; sizes and dates are made up in the page from each name.
function listing(dir, limit) {
  let count = 0;
  function walk(folder) {
    const out = [];
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      if (count >= limit) break;
      count++;
      if (entry.isDirectory()) out.push([entry.name, walk(path.join(folder, entry.name))]);
      else out.push(entry.name);
    }
    return out;
  }
  return { root: walk(dir), count };
}

// In the page: the picker stand-in, and a count of the metadata lookups so the bench knows when the
// sizes have all arrived.
function installPicker({ name, root }) {
  let seed = 1;
  window.__benchLookups = 0;
  const fileHandle = (fileName) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const size = seed % 5000000;
    const lastModified = Date.now() - (seed % 1000) * 86400000;
    return {
      kind: "file",
      name: fileName,
      getFile: () => {
        window.__benchLookups++;
        return Promise.resolve({ size, lastModified, type: "" });
      }
    };
  };
  const folderHandle = (folderName, entries) => ({
    kind: "directory",
    name: folderName,
    values: async function* () {
      for (const entry of entries) yield typeof entry === "string" ? fileHandle(entry) : folderHandle(entry[0], entry[1]);
    }
  });
  window.showDirectoryPicker = () => Promise.resolve(folderHandle(name, root));
}

async function measure(page, keystrokes) {
  return page.evaluate(({ keystrokes, rounds }) => {
    const field = document.getElementById("q");
    const stat = document.getElementById("stat");
    const results = document.getElementById("results");
    const run = [];
    const pipeline = [];
    const peer = [];
    const matches = {};
    for (let r = 0; r < rounds; r++) {
      for (const text of keystrokes) {
        field.value = text;
        const t0 = performance.now();
        field.dispatchEvent(new Event("input", { bubbles: true }));
        void results.offsetHeight;
        run.push(performance.now() - t0);
        const shown = /([\d.]+) ms$/.exec(stat.textContent);
        if (shown) pipeline.push(parseFloat(shown[1]));
        const count = /([\d,]+)<\/b> location/.exec(stat.innerHTML);
        matches[text] = count ? Number(count[1].replace(/,/g, "")) : 0;

        // The peer: words of the text that are not filters, each a substring of the lower-cased path.
        const words = text.toLowerCase().split(/\s+/).filter((w) => w && !/^(ext|size|type|kind|modified|date):/.test(w));
        const p0 = performance.now();
        const found = window.__benchPaths.filter((p) => words.every((w) => p.includes(w)));
        peer.push(performance.now() - p0);
        if (found.length < 0) throw new Error("unreachable");
      }
    }
    // A fixed piece of work, so figures from a busy machine can be read against a quiet one.
    const c0 = performance.now();
    const numbers = [];
    for (let i = 0; i < 200000; i++) numbers.push((i * 2654435761) % 1000003);
    numbers.sort((a, b) => a - b);
    const calibration = performance.now() - c0;
    return { run, pipeline, peer, matches, calibration };
  }, { keystrokes, rounds: ROUNDS });
}

async function benchSize(browser, serverUrl, limit) {
  const { root, count } = listing(tree, limit);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(serverUrl);
  await page.evaluate(installPicker, { name: path.basename(tree), root });

  // Pick the folder the way a person does: the sidebar's button, the question, the picker.
  const started = Date.now();
  await page.evaluate(() => document.getElementById("addFolderSide").click());
  await page.click("#consentYes");
  await page.waitForFunction(() => /^Ready/.test(document.getElementById("toast").textContent), null, { timeout: 0, polling: 200 });
  const walkMs = Date.now() - started;
  const listed = await page.evaluate(() => Number(document.querySelector("#folderList .folder-count").textContent.replace(/\D/g, "")));
  const files = await page.evaluate(() => document.getElementById("toast").textContent);
  await page.waitForFunction(() => {
    const last = window.__benchLookups;
    return new Promise((resolve) => setTimeout(() => resolve(last > 0 && window.__benchLookups === last), 300));
  }, null, { timeout: 0, polling: 100 });
  const metadataMs = Date.now() - started - walkMs;

  // The peer's list: the same paths the walk listed, lower-cased once, as the page does.
  await page.evaluate(collectPaths, { name: path.basename(tree), root, listed });

  const keystrokes = QUERIES.flatMap((q) => Array.from({ length: q.length }, (_, n) => q.slice(0, n + 1)));
  const t = await measure(page, keystrokes);
  const heap = await page.evaluate(() => (performance.memory ? performance.memory.usedJSHeapSize : 0));
  await context.close();

  const run = median(t.run);
  const pipeline = median(t.pipeline);
  const peer = median(t.peer);
  const worst = Math.max(...t.run);
  console.log(`page_search: ${listed.toLocaleString("en")} items listed from a picked folder of ${count.toLocaleString("en")} entries (${files})`);
  console.log(`  walk to "Ready": ${walkMs} ms; sizes and dates after that: ${metadataMs} ms; JS heap ${(heap / 1048576).toFixed(0)} MB`);
  console.log(`  search per keystroke, input to rendered list (median of ${t.run.length}): ${fmt(run)}  target 15 ms  ratio ${(run / 15).toFixed(2)}  (slowest ${fmt(worst)})`);
  console.log(`  search pipeline, parse to sorted results (median): ${fmt(pipeline)}`);
  console.log(`  peer, plain substring filter of the same paths (median): ${fmt(peer)}  pipeline/peer ${(pipeline / peer).toFixed(2)}  whole/peer ${(run / peer).toFixed(2)}`);
  if (process.env.SORVANE_BENCH_DETAIL) {
    const per = {};
    keystrokes.forEach((k, i) => (per[k] = [t.matches[k], t.pipeline[i].toFixed(1), t.run[i].toFixed(1), t.peer[i].toFixed(1)]));
    console.log(per);
  }
  console.log(`  calibration (sorting 200,000 numbers in the same page): ${fmt(t.calibration)}`);
  const wide = Object.entries(t.matches).sort((a, b) => b[1] - a[1])[0];
  console.log(`  widest keystroke: "${wide[0]}" with ${wide[1].toLocaleString("en")} matches`);
}

// The peer's list is built in the page from the same listing the picker handed over, skipping what the
// walk skips (dot-names, .git, node_modules, __pycache__) and stopping where the walk stopped.
function collectPaths({ name, root, listed }) {
  const skip = (n) => n.charAt(0) === "." || n === "node_modules" || n === "__pycache__" || n === ".git";
  const paths = [];
  const stack = [[root, name]];
  while (stack.length && paths.length < listed) {
    const [entries, at] = stack.pop();
    for (const entry of entries) {
      if (paths.length >= listed) break;
      const entryName = typeof entry === "string" ? entry : entry[0];
      if (skip(entryName)) continue;
      const p = at + "/" + entryName;
      if (typeof entry !== "string") stack.push([entry[1], p]);
      paths.push(p.toLowerCase());
    }
  }
  window.__benchPaths = paths;
}

async function main() {
  if (!tree || !fs.existsSync(tree)) throw new Error("usage: page_search.js TREE [ENTRIES...]");
  const server = await serve(path.resolve(__dirname, "../dist"));
  const browser = await launchChromium();
  try {
    for (const limit of SIZES) await benchSize(browser, server.url, limit);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
