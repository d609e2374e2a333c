// The search pipeline without a browser: the page's own base.js and search.js run in Node, and their
// query parsing, filters, scoring, ranking and grouping are checked case by case.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { DIST } = require("./page_files");

// The scripts as the page loads them, in a global scope of their own standing in for the window.
function loadPipeline() {
  const context = vm.createContext({ navigator: {} });
  context.window = context;
  for (const name of ["base.js", "match_columns.js", "ranking.js", "search.js"]) vm.runInContext(fs.readFileSync(path.join(DIST, name), "utf8"), context, { filename: name });
  return context.Sorvane;
}
const sv = loadPipeline();
const DAY = 86400000;
const NOW = Date.now();

// A listed item as the page holds one: name, path, kind from the name, size, time.
function item(name, dir, extra) {
  return sv.prep(Object.assign({ n: name, p: dir + "/" + name, s: "folder", src: "Your folder · home", k: sv.kindOf(name), z: null, t: null }, extra));
}
function query(text, options) {
  return Object.assign({ pq: sv.parseQuery(text), kind: "all", age: "any", inBin: false, group: "none", now: NOW }, options);
}
// Values made in the scripts' own scope, as plain values of this one.
const names = (answer) => Array.from(answer.results, (it) => it.n);
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

test("typed filters: each read into the query with its label; anything unreadable stays a word", () => {
  const cases = [
    ["budget ext:pdf", { words: ["budget"], ext: ["pdf"], labels: [".pdf"] }],
    ["ext:.pdf,DOCX", { words: [], ext: ["pdf", "docx"], labels: [".pdf, .docx"] }],
    ["Ext:PDF report", { words: ["report"], ext: ["pdf"], labels: [".pdf"] }],
    ["ext:", { words: ["ext:"], ext: null, labels: [] }],
    ["size:>10mb", { words: [], min: 10 * 1048576, labels: ["over 10 MB"] }],
    ["size:<1.5k", { words: [], max: 1536, labels: ["under 1.5 KB"] }],
    ["size:2048", { words: [], min: 2048, labels: ["over 2.0 KB"] }],
    ["size:big", { words: ["size:big"], labels: [] }],
    ["type:photos", { words: [], kind: "img", labels: ["Images"] }],
    ["kind:folder", { words: [], kind: "folder", labels: ["Folders"] }],
    ["type:nonsense", { words: ["type:nonsense"], kind: null, labels: [] }],
    ["modified:today", { days: 1, cal: "today", labels: ["modified today"] }],
    ["date:week", { days: 7, cal: undefined, labels: ["modified this week"] }],
    ["modified:3d", { days: 3, labels: ["modified in the last 3d"] }],
    ["modified:2y", { days: 730, labels: ["modified in the last 2y"] }],
    ["modified:soon", { words: ["modified:soon"], days: 0, labels: [] }],
    // A later filter of the same sort replaces the earlier one, label and all, in the earlier one's place.
    ["modified:2w ext:pdf date:1m", { days: 30, ext: ["pdf"], labels: ["modified in the last 1m", ".pdf"] }],
    ["size:>1k size:<5k size:>2k", { min: 2048, max: 5120, labels: ["over 2.0 KB", "under 5.0 KB"] }],
    ["type:image kind:video", { kind: "media", labels: ["Audio & video"] }]
  ];
  for (const [text, expected] of cases) {
    const pq = sv.parseQuery(text);
    for (const [key, value] of Object.entries(expected)) assert.deepEqual(plain(pq[key]), plain(value), text + " → " + key);
    assert.equal(pq.any, pq.labels.length > 0, text + " → any");
  }
  assert.deepEqual(plain(sv.parseQuery("  Q3   Budget ").toks), ["q3", "budget"]);
});

test("filters: size, kind, extension and age, each item in or out", () => {
  const big = item("video.mp4", "/home/alex", { z: 50 * 1048576, t: NOW - 2 * DAY });
  const small = item("notes.txt", "/home/alex", { z: 300, t: NOW - 40 * DAY });
  const unknown = item("draft.pdf", "/home/alex", {});
  const cases = [
    ["size:>10mb", [big]],
    ["size:<1k", [small]],
    ["type:video", [big]],
    ["ext:txt,pdf", [small, unknown]],
    ["modified:week", [big]],
    ["modified:2m", [big, small]]
  ];
  for (const [text, wanted] of cases) {
    const pq = sv.parseQuery(text);
    const kept = [big, small, unknown].filter((it) => sv.passesFilters(it, pq, pq.days, pq.cal));
    assert.deepEqual(kept.map((it) => it.n), wanted.map((it) => it.n), text);
  }
  // An item without size or date never passes a size or age filter.
  assert.deepEqual(names(sv.runQuery([[unknown]], query("draft size:>0"))), []);
  assert.deepEqual(names(sv.runQuery([[unknown]], query("draft", { age: "7d" }))), []);
});

test("scoring: the exact name, then a name that starts with the text, holds it, holds every word, then the path", () => {
  const list = [
    item("notes.txt", "/home/alex/budget"),
    item("q3 report budget.xlsx", "/home/alex"),
    item("my budget.txt", "/home/alex"),
    item("budget_2026.xlsx", "/home/alex"),
    item("budget", "/home/alex")
  ];
  assert.deepEqual(names(sv.runQuery([list], query("budget"))), ["budget", "budget_2026.xlsx", "my budget.txt", "q3 report budget.xlsx", "notes.txt"]);
  assert.deepEqual(names(sv.runQuery([list], query("report budget"))), ["q3 report budget.xlsx"]);
  assert.deepEqual(names(sv.runQuery([list], query("budget q3"))), ["q3 report budget.xlsx"], "every word in the name, apart");
  const weights = sv.SCORE;
  assert.ok(weights.exactName > weights.nameStarts && weights.nameStarts > weights.nameContains && weights.nameContains > weights.wordsInName && weights.wordsInName > weights.elsewhere);
});

test("ranking: ties go to the shorter name, then list order; a recent change lifts an item, more so in the bin", () => {
  const list = [item("plan-long.md", "/a"), item("plan-b.md", "/a"), item("plan-a.md", "/b")];
  assert.deepEqual(names(sv.runQuery([list], query("plan"))), ["plan-b.md", "plan-a.md", "plan-long.md"]);
  const old = item("report-a.pdf", "/a", { t: NOW - 400 * DAY });
  const fresh = item("report-b.pdf", "/a", { t: NOW - DAY });
  assert.deepEqual(names(sv.runQuery([[old, fresh]], query("report"))), ["report-b.pdf", "report-a.pdf"]);
  // A word in the name beats a fresh path-only match outside the bin; in the bin recency weighs more.
  const named = item("invoice.pdf", "/a", { t: NOW - 300 * DAY, s: "trash" });
  const pathOnly = item("scan.pdf", "/a/invoice", { t: NOW, s: "trash" });
  assert.deepEqual(names(sv.runQuery([[pathOnly, named]], query("invoice"))), ["invoice.pdf", "scan.pdf"]);
  assert.deepEqual(names(sv.runQuery([[named, pathOnly]], query("", { inBin: true }))), ["scan.pdf", "invoice.pdf"], "the bin lists newest first");
  assert.deepEqual(names(sv.runQuery([[named, pathOnly]], query(""))), [], "an empty query finds nothing outside the bin");
});

test("whole-disk answers: shallow, visible files before folders, deep and hidden ones", () => {
  const hit = (p, k) => sv.prep({ n: "reports", p, s: "files", src: "This computer", k, native: true, t: null });
  const list = [hit("/home/alex/.cache/reports", "other"), hit("/home/alex/x/y/z/w/reports", "other"), hit("/home/alex/reports", "folder"), hit("/home/alex/docs/reports", "other")];
  assert.deepEqual(Array.from(sv.runQuery([list], query("reports")).results, (it) => it.p), [
    "/home/alex/docs/reports", "/home/alex/x/y/z/w/reports", "/home/alex/reports", "/home/alex/.cache/reports"
  ]);
});

test("many matches are ranked by the same rule as few: score, then shorter name, then list order", () => {
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  for (const count of [10, 2047, 2048, 5000]) {
    const matched = [];
    const scores = new Float64Array(count);
    for (let i = 0; i < count; i++) {
      matched.push({ n: "x".repeat(1 + Math.floor(next() * 12)) });
      scores[i] = [100, 260, 600, -40, 0][Math.floor(next() * 5)] + (next() < 0.5 ? next() * 60 : 0);
    }
    const expected = Array.from({ length: count }, (_, i) => i).sort((a, b) => scores[b] - scores[a] || matched[a].n.length - matched[b].n.length || a - b);
    assert.deepEqual(Array.from(sv.rankMatches(matched, scores)), expected, count + " matches");
  }
});

test("counts per kind ignore the kind filter; grouping keeps each group where its best item stands", () => {
  const list = [
    item("trip.jpg", "/home/alex/Pictures"),
    item("trip.pdf", "/home/alex/Documents"),
    item("trip notes.md", "/home/alex/Pictures"),
    item("trip-plan.pdf", "/home/alex/Documents")
  ];
  const all = sv.runQuery([list], query("trip"));
  assert.deepEqual(names(all), ["trip.jpg", "trip.pdf", "trip notes.md", "trip-plan.pdf"]);
  assert.deepEqual(plain(all.counts), { img: 1, doc: 3 });
  assert.equal(all.groups, null);
  const docs = sv.runQuery([list], query("trip", { kind: "doc" }));
  assert.deepEqual(names(docs), ["trip.pdf", "trip notes.md", "trip-plan.pdf"]);
  assert.deepEqual(plain(docs.counts), { img: 1, doc: 3 });
  const byFolder = sv.runQuery([list], query("trip", { group: "folder" }));
  assert.deepEqual(names(byFolder), ["trip.jpg", "trip notes.md", "trip.pdf", "trip-plan.pdf"]);
  assert.deepEqual(plain(byFolder.groups), { "/home/alex/Pictures": 2, "/home/alex/Documents": 2 });
  const byKind = sv.runQuery([list], query("trip", { group: "kind" }));
  assert.deepEqual(plain(byKind.groups), { img: 1, doc: 3 });
  assert.equal(sv.groupLabel("doc", "kind"), "Documents");
  assert.equal(sv.groupKey(sv.prep({ n: "Docs", p: "x", url: "https://example.org/a?b" }), "folder"), "example.org");
});
