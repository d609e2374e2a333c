// Ranking thousands of matches (a picked folder can hold hundreds of thousands): the list's whole order
// against a slow, obvious version of the rule: name score highest first, then the newest (an item
// without a date after every dated one), then the shorter name, then the order the items were listed.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePage, rows, typeQuery } = require("./harness");

const DAY = 86400000;
const NOW = Date.now();
let seed = 99;
const rnd = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;

// 3000 items that all hold "zq": in every name position, with shared dates, missing dates and equal lengths.
const ITEMS = Array.from({ length: 3000 }, (_, i) => {
  const style = Math.floor(rnd() * 4);
  const n = ["zq", "zq" + "x".repeat(1 + Math.floor(rnd() * 4)), "x".repeat(1 + Math.floor(rnd() * 4)) + "zq", "plain" + (i % 7)][style];
  const p = "Users/alex/" + (style === 3 ? "zq-box" : "box") + "/f" + i + "/" + n;
  const dated = rnd();
  const t = dated < 0.25 ? null : dated < 0.5 ? NOW - 10 * DAY : NOW - Math.floor(rnd() * 900) * DAY;
  return { n, p, s: "local", src: "Local disk", k: "other", z: 1, t, demo: true, liveClock: true };
});

function expectedOrder(items) {
  const base = (item) => (item.n === "zq" ? 1000 : item.n.startsWith("zq") ? 600 : item.n.includes("zq") ? 420 : 100);
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => {
      const byBase = base(b.item) - base(a.item);
      if (byBase) return byBase;
      if ((a.item.t == null) !== (b.item.t == null)) return a.item.t == null ? 1 : -1;
      if (a.item.t !== b.item.t) return b.item.t - a.item.t;
      return a.item.n.length - b.item.n.length || a.index - b.index;
    })
    .map((e) => e.item.p);
}

let page;
sharePage((p) => (page = p), { demoExtra: ITEMS });

test("3000 matches come out in the rule's exact order, page after page", async () => {
  await typeQuery(page, "zq");
  while (await page.isVisible("#moreBtn")) await page.click("#moreBtn");
  const listed = (await rows(page)).map((r) => r.where + "/" + r.name);
  const expected = expectedOrder(ITEMS);
  assert.equal(listed.length, expected.length);
  const first = listed.findIndex((p, i) => p !== expected[i]);
  assert.equal(first, -1, first < 0 ? "" : `row ${first}: ${listed[first]} where ${expected[first]} belongs`);
});
