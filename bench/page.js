// Measures the page in Debian's Chromium against an empty page with one input in the same browser;
// run by bench/page.sh.
//
// Each keystroke is measured two ways, on the page and on the peer alike:
// - work: the input event's handler (parse, match, score, sort, render) plus the layout it causes,
//   timed inside the page around a dispatched input event;
// - to the frame: a real key press, from the key event's time stamp to the end of the next frame
//   (the task after that frame's animation callbacks), so waiting for the frame counts as well.
// A generated folder goes in through the browser-only build's folder input, and a one-letter query is
// typed over it. Chromium takes minutes to hand a real pick of 300,000 files to the input (and as long
// to make as many File objects in the page), so the input is given stand-ins with a File's fields for
// the folder's files (name, path inside the pick, size, date) and its change event, which the page
// handles as any pick.
"use strict";
const path = require("node:path");
const { startSuite } = require(path.resolve(__dirname, "../tests/page/harness.js"));

const LOADS = 15;
const ROUNDS = 25;
const KEY_ROUNDS = 4;
// Every prefix of these, as typed one key at a time: narrow words, a wide one, a filter.
const QUERIES = ["budget", "invoice 2025", "img_", "a", "ext:pdf report"];
// One-letter queries over the picked folder, each typed into an empty field.
const LETTERS = ["a", "e", "r", "t", "d"];
const PICKED_ROUNDS = 3;
// The picked folder: entries made (files and folders) and the seed; the page lists just under
// 300,000 of them, the rest being in dot-folders and dependency folders, which a pick leaves out.
const PICKED = { root: "picked-300k", entries: 392000, seed: 20261218 };
const PEER_PAGE = '<!doctype html><meta charset="utf-8"><title>peer</title><input id="q" aria-label="Search" autofocus>';

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (ms) => ms.toFixed(ms < 10 ? 2 : 1) + " ms";
const ratio = (a, b) => (a / b).toFixed(2);

// In the page: every key press records the time from its event's stamp to the end of the next frame,
// and tasks of 50 ms or more are counted.
function installProbes() {
  window.__frames = [];
  window.__longTasks = 0;
  window.addEventListener(
    "keydown",
    (event) => {
      const pressed = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__frames.push(performance.now() - pressed);
        channel.port2.postMessage(0);
      });
    },
    true
  );
  new PerformanceObserver((list) => (window.__longTasks += list.getEntries().length)).observe({ type: "longtask" });
}

// The work of each keystroke: the text set, the input event dispatched, the layout forced.
function timeWork({ keystrokes, rounds }) {
  const field = document.getElementById("q");
  const stat = document.getElementById("stat");
  const run = [];
  const script = [];
  const pipeline = [];
  for (let r = 0; r < rounds; r++) {
    for (const text of keystrokes) {
      field.value = text;
      const t0 = performance.now();
      field.dispatchEvent(new Event("input", { bubbles: true }));
      const t1 = performance.now();
      void document.body.offsetHeight;
      const t2 = performance.now();
      script.push(t1 - t0);
      run.push(t2 - t0);
      const shown = stat && /([\d.]+) ms$/.exec(stat.textContent);
      if (shown) pipeline.push(parseFloat(shown[1]));
    }
  }
  return { run, script, pipeline };
}

// Real key presses: each query typed from an empty field, one key at a time, each key waited for.
async function timeKeys(page, queries, rounds) {
  await page.bringToFront();
  await page.focus("#q");
  const before = await page.evaluate(() => ({ frames: window.__frames.length, longTasks: window.__longTasks }));
  let count = before.frames;
  for (let r = 0; r < rounds; r++) {
    for (const query of queries) {
      await page.evaluate(() => {
        const field = document.getElementById("q");
        field.value = "";
        field.dispatchEvent(new Event("input", { bubbles: true }));
      });
      for (const key of query) {
        await page.keyboard.press(key === " " ? "Space" : key);
        count++;
        await page.waitForFunction((n) => window.__frames.length >= n, count, { polling: "raf" });
      }
    }
  }
  return page.evaluate((from) => ({ frames: window.__frames.slice(from.frames), longTasks: window.__longTasks - from.longTasks }), before);
}

function calibrate() {
  const t0 = performance.now();
  const numbers = [];
  for (let i = 0; i < 200000; i++) numbers.push((i * 2654435761) % 1000003);
  numbers.sort((a, b) => a - b);
  return performance.now() - t0;
}

async function openPeer(page) {
  const peer = await page.context().newPage();
  await peer.setContent(PEER_PAGE);
  await peer.evaluate(installProbes);
  return peer;
}

async function startUp(suite) {
  const starts = { script: [], demo: [], paint: [] };
  const page = await suite.open();
  for (let i = 0; i < LOADS; i++) {
    await page.goto(page.url().replace(/\?.*$/, "") + "?load=" + i);
    await page.waitForFunction(() => performance.getEntriesByName("sv-ready").length > 0);
    await page.waitForFunction(() => performance.getEntriesByType("paint").length > 0);
    const t = await page.evaluate(() => {
      const at = (name) => performance.getEntriesByName(name)[0].startTime;
      const paint = performance.getEntriesByType("paint").find((p) => p.name === "first-contentful-paint");
      // The page's own scripts: building the demo computer, then base.js's first line to ready.
      const demo = at("sv-demo-ready") - at("sv-script-start");
      return { script: demo + at("sv-ready") - at("sv-app-start"), demo, paint: paint ? paint.startTime : NaN };
    });
    for (const key of Object.keys(starts)) starts[key].push(t[key]);
  }
  await page.context().close();
  return starts;
}

async function demoRows(suite) {
  const page = await suite.open();
  await page.evaluate(installProbes);
  const peer = await openPeer(page);
  const keystrokes = QUERIES.flatMap((q) => Array.from({ length: q.length }, (_, n) => q.slice(0, n + 1)));
  const work = await page.evaluate(timeWork, { keystrokes, rounds: ROUNDS });
  const peerWork = await peer.evaluate(timeWork, { keystrokes, rounds: ROUNDS });
  const keys = await timeKeys(page, QUERIES, KEY_ROUNDS);
  const peerKeys = await timeKeys(peer, QUERIES, KEY_ROUNDS);
  const calibration = await page.evaluate(calibrate);
  await page.context().close();

  const runMs = median(work.run);
  const peerMs = median(peerWork.run);
  const frameMs = median(keys.frames);
  const peerFrameMs = median(peerKeys.frames);
  const pipelineMs = median(work.pipeline);
  console.log(`page: demo computer, ${work.run.length} keystrokes (${QUERIES.length} queries typed key by key); peer: an empty page with one input`);
  console.log(`  search pipeline, parse to sorted and grouped results (median): ${fmt(pipelineMs)}  budget 2 ms  ratio ${ratio(pipelineMs, 2)}`);
  console.log(`  keystroke to rendered list, work and layout (median): ${fmt(runMs)}  budget 2 ms  ratio ${ratio(runMs, 2)}`);
  console.log(`    of which script: ${fmt(median(work.script))}; 90th percentile of the whole: ${fmt(work.run.slice().sort((a, b) => a - b)[Math.floor(work.run.length * 0.9)])}`);
  console.log(`    peer: ${fmt(peerMs)}  Sorvane/peer ${ratio(runMs, peerMs)}`);
  console.log(`  key press to the end of the next frame (median of ${keys.frames.length}): ${fmt(frameMs)}  peer ${fmt(peerFrameMs)}  Sorvane/peer ${ratio(frameMs, peerFrameMs)}  target 2`);
  console.log(`    tasks of 50 ms or more while typing: ${keys.longTasks} (peer ${peerKeys.longTasks})`);
  return calibration;
}

// In the page: a folder of `entries` files and folders made up from a fixed seed, with names as
// bench/gen_tree.py makes them (mixed case, spaces, digits, non-ASCII letters, some dot-folders and
// dependency folders), handed to the folder input as the files in it, dated a day apart over a year.
function pickGenerated({ root, entries, seed }) {
  const WORDS = ["report", "Budget", "notes", "Photo", "invoice", "draft", "Final", "backup", "music",
    "Project", "data", "scan", "résumé", "Übersicht", "straße", "日本語", "Ζήτα", "año",
    "meeting", "Quarterly", "tax", "holiday", "img", "README", "src", "build", "test"];
  const EXTS = [".txt", ".pdf", ".jpg", ".PNG", ".docx", ".xlsx", ".mp3", ".md", ".py", ".js", ".c", ""];
  const SPECIAL = [".cache", ".git", "node_modules", ".config", ".local"];
  let a = seed | 0;
  const rnd = () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (lo, hi) => lo + Math.floor(rnd() * (hi - lo + 1));
  const pick = (list) => list[Math.floor(rnd() * list.length)];
  const name = (folder) => {
    const parts = Array.from({ length: int(1, 3) }, () => pick(WORDS));
    let text = parts.join(pick([" ", "_", "-", ""]));
    if (rnd() < 0.5) text += int(1, 2026);
    return folder ? text : text + pick(EXTS);
  };
  const paths = [];
  const taken = new Set();
  let made = 0;
  let stack = [[root, 0]];
  while (made < entries) {
    if (!stack.length) stack = [[root, 0]];
    const [folder, depth] = stack.splice(rnd() < 0.1 ? Math.floor(rnd() * stack.length) : stack.length - 1, 1)[0];
    for (let f = int(5, 40); f > 0 && made < entries; f--) {
      const file = folder + "/" + name(false);
      if (taken.has(file)) continue;
      taken.add(file);
      paths.push(file);
      made++;
    }
    for (let d = depth < 7 ? int(1, 6) : 0; d > 0 && made < entries; d--) {
      const sub = folder + "/" + (rnd() < 0.04 ? pick(SPECIAL) : name(true));
      if (taken.has(sub)) continue;
      taken.add(sub);
      made++;
      stack.push([sub, depth + 1]);
    }
  }
  const now = Date.now();
  const files = paths.map((relative, i) => ({
    name: relative.slice(relative.lastIndexOf("/") + 1),
    webkitRelativePath: relative,
    size: 0,
    type: "",
    lastModified: now - (i % 365) * 86400000
  }));
  const input = document.getElementById("dirInput");
  Object.defineProperty(input, "files", { configurable: true, get: () => files });
  input.dispatchEvent(new Event("change"));
  return files.length;
}

async function pickedRows(suite) {
  const page = await suite.open();
  const started = Date.now();
  const files = await page.evaluate(pickGenerated, PICKED);
  await page.waitForFunction(() => /^Ready/.test(document.getElementById("toast").textContent), null, { timeout: 0, polling: 200 });
  const pickMs = Date.now() - started;
  const listed = await page.evaluate(() => Number(/([\d,]+) items/.exec(document.getElementById("toast").textContent)[1].replace(/,/g, "")));
  await page.evaluate(installProbes);
  const peer = await openPeer(page);
  const keystrokes = [];
  for (const letter of LETTERS) keystrokes.push("", letter);
  const work = await page.evaluate(timeWork, { keystrokes, rounds: PICKED_ROUNDS });
  const peerWork = await peer.evaluate(timeWork, { keystrokes, rounds: PICKED_ROUNDS });
  // Only the letters count, not the emptied field between them.
  const letters = (values) => values.filter((_, i) => i % 2 === 1);
  const keys = await timeKeys(page, LETTERS, PICKED_ROUNDS);
  const peerKeys = await timeKeys(peer, LETTERS, PICKED_ROUNDS);
  const matches = await page.evaluate(() => document.getElementById("stat").textContent);
  const heap = await page.evaluate(() => (performance.memory ? performance.memory.usedJSHeapSize : 0));
  await page.context().close();

  const runMs = median(letters(work.run));
  const peerMs = median(letters(peerWork.run));
  const frameMs = median(keys.frames);
  const peerFrameMs = median(peerKeys.frames);
  console.log(`page: ${listed.toLocaleString("en")} items picked through the folder input (${files.toLocaleString("en")} files) in ${pickMs} ms; JS heap ${(heap / 1048576).toFixed(0)} MB`);
  console.log(`  one-letter query, keystroke to rendered list, work and layout (median of ${letters(work.run).length}): ${fmt(runMs)}  target 60 ms  ratio ${ratio(runMs, 60)}`);
  console.log(`    of which the search pipeline: ${fmt(median(letters(work.pipeline)))}; slowest: ${fmt(Math.max(...letters(work.run)))}; last: ${matches}`);
  console.log(`    peer: ${fmt(peerMs)}  Sorvane/peer ${ratio(runMs, peerMs)}`);
  console.log(`  one-letter query, key press to the end of the next frame (median of ${keys.frames.length}): ${fmt(frameMs)}  peer ${fmt(peerFrameMs)}  Sorvane/peer ${ratio(frameMs, peerFrameMs)}`);
  console.log(`    tasks of 50 ms or more while typing: ${keys.longTasks} (peer ${peerKeys.longTasks})`);
}

async function main() {
  const suite = await startSuite();
  try {
    const starts = await startUp(suite);
    const calibration = await demoRows(suite);
    const scriptMs = median(starts.script);
    console.log(`  page script at start (median of ${LOADS} loads): ${fmt(scriptMs)}  budget 50 ms  ratio ${ratio(scriptMs, 50)}`);
    console.log(`    of which the demo computer: ${fmt(median(starts.demo))}; first contentful paint: ${fmt(median(starts.paint))}`);
    await pickedRows(suite);
    console.log(`  machine calibration (sort 200,000 numbers in the page): ${fmt(calibration)} (scale the figures above by it when the machine is busy)`);
  } finally {
    await suite.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
