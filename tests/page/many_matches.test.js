// Many matches without a browser: the page's search over big generated lists, read page by page as the
// page reads it (the first hundred rows, the map's 150, "Show more", a jump far down, everything),
// against a plain version that scores every item and sorts them all: the same rows in the same order,
// the same counts per kind and the same groups, on the first search over a list and on later ones.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { DIST } = require("./page_files");

function loadPipeline() {
  const context = vm.createContext({ navigator: {} });
  context.window = context;
  for (const name of ["base.js", "match_columns.js", "ranking.js", "search.js"]) {
    vm.runInContext(fs.readFileSync(path.join(DIST, name), "utf8"), context, { filename: name });
  }
  return context.Sorvane;
}
const sv = loadPipeline();
const DAY = 86400000;
const NOW = Date.UTC(2026, 11, 18, 12);
const PAGE = 100;

// Items with many ties: names from a few short parts (equal lengths are common), a few dates shared by
// many items, undated items, folders, several kinds, non-ASCII and upper-case letters, and whole-disk
// answers whose depth and hidden folders move them.
function generated(count, seed, extra) {
  let a = seed;
  const rnd = () => (a = (a * 1103515245 + 12345) % 2147483648) / 2147483648;
  const pick = (list) => list[Math.floor(rnd() * list.length)];
  const PARTS = ["a", "ab", "ba", "Bé", "q", "x1", "zz", "Ka", "é", "b a", "ÄB"];
  const EXTS = ["", ".txt", ".pdf", ".jpg", ".mp3", ".js", ".zip", ".xlsx"];
  const DIRS = ["home/ab", "home/zz/.cache", "home/x/y/z/w/v/u/t", "srv/Bé", "q", "home/a b"];
  const DATES = [null, NOW, NOW - DAY, NOW - 40 * DAY, NOW - 400 * DAY, NOW + 3 * DAY];
  const items = [];
  for (let i = 0; i < count; i++) {
    const folder = rnd() < 0.1;
    const n = pick(PARTS) + (rnd() < 0.5 ? pick(PARTS) : "") + (folder ? "" : pick(EXTS));
    const native = extra.native && rnd() < 0.5;
    const t = folder ? null : pick(DATES);
    items.push(sv.prep({
      n, p: "/" + pick(DIRS) + "/" + n, s: native ? "files" : extra.s || "folder", src: extra.src || "Your folder · gen",
      k: folder ? "folder" : sv.kindOf(n), z: Math.floor(rnd() * 5000), t, native: native || undefined, id: seed + ":" + i
    }));
  }
  return items;
}

// The rule, plainly: every item scored, then all sorted by score, shorter name, list order.
// Items are told apart by their place in the generated lists: equal paths and names are common.
const key = (item) => item.id + " " + item.p;

function reference(lists, q) {
  const pq = sv.parseQuery(q.text);
  const toks = Array.from(pq.toks);
  const phrase = toks.join(" ");
  const inBin = !!q.inBin;
  const rows = [];
  const counts = {};
  if (!toks.length && !pq.any && !inBin) return { paths: [], counts, groups: null };
  const age = q.age || "any";
  const days = pq.days || sv.ageOf(age)[2];
  lists.forEach((list) => {
    list.forEach((item) => {
      if ((pq.any || age !== "any") && !sv.passesFilters(item, pq, days, pq.days ? pq.cal : undefined)) return;
      if (!toks.every((tok) => item.lp.includes(tok))) return;
      const kind = sv.kindKey(item);
      counts[kind] = (counts[kind] || 0) + 1;
      if (q.kind && q.kind !== "all" && kind !== q.kind) return;
      let score;
      if (!toks.length) score = 100;
      else if (item.ln === phrase) score = 1000;
      else if (item.ln.startsWith(phrase)) score = 600;
      else if (item.ln.includes(phrase)) score = 420;
      else score = toks.every((tok) => item.ln.includes(tok)) ? 260 : 100;
      if (item.t != null) score += (inBin ? 200 : 60) * Math.exp(-(NOW - item.t) / (120 * DAY));
      if (item.native && item.s === "files") {
        const seps = (item.p.match(/[/\\]/g) || []).length;
        score += (/[/\\]\.[^/\\]/.test(item.p) ? -180 : 0) + Math.max(-60, -4 * seps) + (item.k !== "folder" ? 20 : 0);
      }
      rows.push({ item, score, order: rows.length });
    });
  });
  rows.sort((x, y) => y.score - x.score || x.item.n.length - y.item.n.length || x.order - y.order);
  let items = rows.map((r) => r.item);
  let groups = null;
  if (q.group && q.group !== "none" && items.length) {
    const byKey = new Map();
    items.forEach((item) => {
      const key = sv.groupKey(item, q.group);
      if (!byKey.has(key)) byKey.set(key, []);
      byKey.get(key).push(item);
    });
    items = [].concat(...byKey.values());
    groups = Object.fromEntries(Array.from(byKey, ([key, bucket]) => [key, bucket.length]));
  }
  return { paths: items.map(key), counts, groups };
}

function run(lists, q) {
  return sv.runQuery(lists, {
    pq: sv.parseQuery(q.text), kind: q.kind || "all", age: q.age || "any", inBin: !!q.inBin, group: q.group || "none", now: NOW
  });
}

// Reads an answer the way the page does: the first page of rows, the map's rows, "Show more" page by
// page for a few pages, one row far down, then every row.
function readLikeThePage(answer, expected, label) {
  const results = answer.results;
  assert.equal(results.length, expected.paths.length, label + ": count");
  const check = (i) => assert.equal(key(results.at(i)), expected.paths[i], label + ": row " + i);
  let shown = Math.min(PAGE, results.length);
  for (let i = 0; i < shown; i++) check(i);
  assert.deepEqual(Array.from(results.slice(0, 150), key), expected.paths.slice(0, 150), label + ": the map's rows");
  for (let more = 0; more < 3 && shown < results.length; more++) {
    const next = Math.min(results.length, shown + PAGE);
    for (let i = shown; i < next; i++) check(i);
    shown = next;
  }
  if (results.length) check(results.length - 1 - Math.floor(results.length / 3));
  assert.deepEqual(Array.from(results, key), expected.paths, label + ": every row");
  assert.equal(results.at(results.length), undefined, label + ": past the end");
}

const QUERIES = [
  { text: "a" }, { text: "b" }, { text: "q" }, { text: "k" }, { text: "A" }, { text: "1" }, { text: "é" },
  { text: "ab" }, { text: "b a" }, { text: '"b a"' }, { text: "zz" }, { text: "home" }, { text: "w" },
  { text: "a", kind: "doc" }, { text: "a", kind: "folder" }, { text: "b", age: "month" }, { text: "ext:pdf a" },
  { text: "a", group: "folder" }, { text: "b", group: "kind" }, { text: "", inBin: true }, { text: "a", inBin: true }
];

test("one big list: every query, searched twice, reads like the plain full sort page after page", () => {
  const list = generated(12000, 11, {});
  for (const q of QUERIES) {
    const expected = reference([list], q);
    for (const round of ["first search", "again"]) {
      const answer = run([list], q);
      readLikeThePage(answer, expected, JSON.stringify(q) + " " + round);
      assert.deepEqual(JSON.parse(JSON.stringify(answer.counts)), expected.counts, JSON.stringify(q) + " counts");
      assert.deepEqual(JSON.parse(JSON.stringify(answer.groups)), expected.groups, JSON.stringify(q) + " groups");
    }
  }
});

test("several lists of both sizes, whole-disk answers among them, in list order", () => {
  const lists = [generated(300, 5, {}), generated(9000, 6, { native: true, src: "This computer" }), generated(10000, 7, {})];
  for (const q of QUERIES) {
    const expected = reference(lists, q);
    run(lists, q);
    readLikeThePage(run(lists, q), expected, JSON.stringify(q));
  }
});

test("a list that grows and whose dates change is read again before the next search", () => {
  const list = generated(10000, 21, {});
  run([list], { text: "a" });
  readLikeThePage(run([list], { text: "a" }), reference([list], { text: "a" }), "before");
  list.push(...generated(3000, 22, {}));
  readLikeThePage(run([list], { text: "a" }), reference([list], { text: "a" }), "grown");
  list.forEach((item, i) => {
    if (i % 3 === 0) item.t = NOW - (i % 50) * DAY;
  });
  sv.datesChanged();
  readLikeThePage(run([list], { text: "a" }), reference([list], { text: "a" }), "redated");
});

test("an answer replaced by a later search does not hand out rows it no longer holds", () => {
  const list = generated(10000, 31, {});
  const first = run([list], { text: "a" });
  const firstRows = reference([list], { text: "a" }).paths;
  assert.equal(key(first.results.at(0)), firstRows[0]);
  run([list], { text: "b" });
  assert.equal(key(first.results.at(5)), firstRows[5], "its first rows stay");
  assert.throws(() => first.results.at(firstRows.length - 1), /later search/);
});

test("a kind filter on the very first search of a page keeps that kind's items", () => {
  const fresh = loadPipeline();
  const list = generated(9000, 41, {});
  for (const kind of ["img", "folder", "doc"]) {
    const q = { text: "a", kind };
    const answer = fresh.runQuery([list], { pq: fresh.parseQuery("a"), kind, age: "any", inBin: false, group: "none", now: NOW });
    const expected = reference([list], q);
    assert.ok(expected.paths.length > 0, kind);
    assert.deepEqual(Array.from(answer.results, key), expected.paths, kind);
  }
});

test("a list prepared when its folder is listed reads the same on its very first search", () => {
  const list = generated(10000, 51, {});
  sv.prepareList(list);
  for (const q of [{ text: "b" }, { text: "ab" }, { text: "a", kind: "img" }]) readLikeThePage(run([list], q), reference([list], q), JSON.stringify(q));
});
