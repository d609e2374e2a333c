// Typed filters: what the scope line says they are, and what they let through.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePage, rows, typeQuery } = require("./harness");

let page;
sharePage((opened) => { page = opened; });

const DAY = 86400000;
const DEMO_NOW = Date.UTC(2026, 9, 8, 9, 30);
const sizeOf = (text) => {
  const m = /^([\d.]+) (B|KB|MB|GB|TB)$/.exec(text);
  if (!m) return null;
  return parseFloat(m[1]) * { B: 1, KB: 1024, MB: 1024 ** 2, GB: 1024 ** 3, TB: 1024 ** 4 }[m[2]];
};
const sizeFact = (row) => {
  const fact = row.facts.find((f) => sizeOf(f.text) != null);
  return fact ? sizeOf(fact.text) : null;
};
const timeOf = (row) => Date.parse(row.facts[row.facts.length - 1].title);

async function scopeLine() {
  return (await page.textContent("#scopeLine")).trim();
}
async function searchFor(text) {
  await typeQuery(page, text);
  return rows(page);
}

// query, the filter label the page must show (null: none, the word stays a word), and a check of every row
// (NOTHING: the filter lets nothing of the demo through).
const NOTHING = "nothing";
const CASES = [
  ["ext:jpg,png", ".jpg, .png", (r) => /\.(jpg|png)$/.test(r.name)],
  ["ext:.PDF", ".pdf", (r) => r.name.endsWith(".pdf")],
  ["ext:,", null, null],
  ["ext:.", null, null],
  ["type:foo", null, null],
  ["kind:photos", "Images", (r) => r.icon === "IMG"],
  ["type:sheet budget", "Sheets & data", (r) => r.icon === "DATA" && /budget/i.test(r.name + r.where)],
  ["size:10", "over 10 B", (r) => sizeFact(r) >= 10],
  ["size:0", "over 0 B", () => true],
  // No demo file is that small, and pages and programs have no size at all.
  ["size:<1023", "under 1023 B", NOTHING],
  ["size:>1k", "over 1.0 KB", (r) => sizeFact(r) >= 1000],
  ["size:>10m", "over 10 MB", (r) => sizeFact(r) >= 10 * 1024 * 1024],
  ["size:<1kb", "under 1.0 KB", NOTHING],
  ["size:>=1.5mb", "over 1.5 MB", (r) => sizeFact(r) >= 1.5 * 1024 * 1024 * 0.95],
  ["size:>10mb ext:mp4", "over 10 MB, .mp4", (r) => sizeFact(r) >= 10 * 1024 * 1024 && r.name.endsWith(".mp4")],
  ["modified:0d", null, null],
  ["modified:2w", "modified in the last 2w", (r) => timeOf(r) >= DEMO_NOW - 14 * DAY - 60000],
  ["date:week", "modified this week", (r) => timeOf(r) >= DEMO_NOW - 7 * DAY - 60000],
  ["modified:today", "modified today", (r) => timeOf(r) >= Date.UTC(2026, 9, 8)],
  ["modified:yesterday", "modified yesterday", (r) => timeOf(r) >= Date.UTC(2026, 9, 7) && timeOf(r) < Date.UTC(2026, 9, 8)]
];

test("typed filters show their labels and let through only what they describe", async () => {
  for (const [query, label, check] of CASES) {
    const found = await searchFor(query);
    const line = await scopeLine();
    if (label === null) {
      assert.doesNotMatch(line, /filtered to/, query);
      // The word stays an ordinary word, so it must occur in a path: nothing in the demo has it.
      assert.equal(found.length, 0, query);
      assert.match(await page.textContent("#empty h2"), new RegExp("No matches for “" + query.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "”"));
      continue;
    }
    assert.match(line, new RegExp("filtered to " + label.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "$"), query);
    if (check === NOTHING) {
      assert.deepEqual(found.map((r) => r.name), [], query);
      continue;
    }
    assert.ok(found.length > 0, query + " finds something in the demo");
    for (const row of found) assert.ok(check(row), query + " let through " + row.name);
  }
});

test("a later filter of the same sort replaces the earlier one", async () => {
  await searchFor("ext:pdf budget ext:xlsx");
  assert.match(await scopeLine(), /filtered to \.xlsx$/);
  const found = await rows(page);
  assert.ok(found.length >= 5);
  assert.ok(found.every((r) => r.name.endsWith(".xlsx")));
});

test("case and word order do not matter; words may sit in the folders", async () => {
  const lower = (await searchFor("budg")).map((r) => r.name + r.where);
  const upper = (await searchFor("BUDG")).map((r) => r.name + r.where);
  assert.deepEqual(upper, lower);
  const one = (await searchFor("finance budget")).map((r) => r.name + r.where);
  const other = (await searchFor("budget finance")).map((r) => r.name + r.where);
  assert.deepEqual(one.slice().sort(), other.slice().sort());
  const atlas = await searchFor("atlas budg");
  assert.ok(atlas.some((r) => r.name.startsWith("budget-calc") && r.where.includes("atlas")), "atlas is only in the folder");
});

test("a typed age wins over the Modified select for that search", async () => {
  await page.selectOption("#facetAge", "1d");
  const dayOnly = await searchFor("budget");
  assert.ok(dayOnly.every((r) => timeOf(r) >= DEMO_NOW - DAY - 60000));
  const month = await searchFor("budget modified:month");
  assert.ok(month.some((r) => timeOf(r) < DEMO_NOW - 2 * DAY), "the month reaches past the select's 24 hours");
  assert.match(await scopeLine(), /filtered to modified this month, last 24 hours$/);
  await page.selectOption("#facetAge", "any");
});

test("the kind counts count every kind while one kind is chosen", async () => {
  await searchFor("budget");
  const before = await page.$$eval("#facetKinds .fchip", (els) => els.map((e) => e.textContent));
  await page.click('#facetKinds [data-kind="img"]');
  const after = await page.$$eval("#facetKinds .fchip", (els) => els.map((e) => e.textContent));
  assert.deepEqual(after, before);
  assert.equal(await page.getAttribute('#facetKinds [data-kind="img"]', "aria-pressed"), "true");
  const found = await rows(page);
  assert.ok(found.length > 0 && found.every((r) => r.icon === "IMG"));
  // Clicking the pressed chip goes back to All.
  await page.click('#facetKinds [data-kind="img"]');
  assert.equal(await page.getAttribute('#facetKinds [data-kind="all"]', "aria-pressed"), "true");
  assert.ok((await rows(page)).some((r) => r.icon !== "IMG"));
});
