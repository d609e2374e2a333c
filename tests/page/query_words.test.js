// What a query's words mean beyond letters: quoted phrases, size filters on items without a size,
// relative times that count calendar days as the age filters do, and the "/" key from any focus.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePage, rows, typeQuery } = require("./harness");

const HOUR = 3600000;
const DEMO_NOW = Date.UTC(2026, 9, 8, 9, 30); // the demo computer's clock; the tests run in UTC
const item = (n, p, k, z, t) => ({ n, p: p + "/" + n, s: "local", src: "Local disk", k, z, t, demo: true });
const EXTRA = [
  item("Zephyr budget 2026 plan.txt", "Users/alex/Documents", "doc", 2048, DEMO_NOW - 2 * HOUR),
  item("zephyr-budget-2026.txt", "Users/alex/Documents", "doc", 4096, DEMO_NOW - 3 * HOUR),
  item("2026 zephyr budget.txt", "Users/alex/Documents", "doc", 8192, DEMO_NOW - 4 * HOUR),
  item("zephyr-tiny.txt", "Users/alex/Notes", "doc", 500, DEMO_NOW - 5 * HOUR),
  item("zephyr-empty.txt", "Users/alex/Notes", "doc", 0, DEMO_NOW - 6 * HOUR),
  { n: "Zephyr wiki", p: "Chrome/Default/zephyr.example.org", url: "https://zephyr.example.org/wiki", s: "web", src: "Browser history", k: "web", z: 0, t: DEMO_NOW - HOUR, demo: true },
  { n: "zephyrd", p: "/usr/bin/zephyrd", s: "proc", src: "Processes", k: "proc", z: 0, t: DEMO_NOW - HOUR, demo: true },
  { n: "zephyr-cache", p: "Users/alex/zephyr-cache", s: "local", src: "Local disk", k: "folder", z: 0, t: DEMO_NOW - HOUR, demo: true },
  item("zephyr-old-30h.txt", "Users/alex/Old", "doc", 100, DEMO_NOW - 30 * HOUR),
  item("zephyr-old-35h.txt", "Users/alex/Old", "doc", 100, DEMO_NOW - 35 * HOUR),
  item("zephyr-old-50h.txt", "Users/alex/Old", "doc", 100, DEMO_NOW - 50 * HOUR)
];

let page;
sharePage((opened) => (page = opened), { demoExtra: EXTRA });

async function names(query) {
  await typeQuery(page, query);
  return (await rows(page)).map((r) => r.name).sort();
}

test("a quoted phrase is one word with its spaces, matched as a whole", async () => {
  const cases = [
    ['zephyr "budget 2026"', ["Zephyr budget 2026 plan.txt"]],
    ['"zephyr budget 2026"', ["Zephyr budget 2026 plan.txt"]],
    ['"ZEPHYR   budget" 2026', ["2026 zephyr budget.txt", "Zephyr budget 2026 plan.txt"]],
    ['"zephyr budget 2026', ["Zephyr budget 2026 plan.txt"]], // the closing quote not typed yet
    ["zephyr budget 2026", ["2026 zephyr budget.txt", "Zephyr budget 2026 plan.txt", "zephyr-budget-2026.txt"]],
    ['"budget 2026" zephyr ext:txt', ["Zephyr budget 2026 plan.txt"]],
    ['zephyr "ext:txt"', []] // quoted, a filter's form is only letters
  ];
  for (const [query, expected] of cases) assert.deepEqual(await names(query), expected, query);
  await typeQuery(page, 'zephyr "budget 2026"');
  const first = (await rows(page))[0];
  assert.equal(first.nameHtml, "<mark>Zephyr</mark> <mark>budget 2026</mark> plan.txt", "the phrase is marked whole");
});

test("the empty result's chips show a phrase without its quotes and put it back quoted", async () => {
  await typeQuery(page, '"zephyr nothing" zzqx');
  const chips = () => page.$$eval("#empty .tips li:first-child .chip", (els) => els.map((c) => c.textContent));
  assert.deepEqual(await chips(), ["zephyr nothing", "zzqx"]);
  await page.click("#empty .tips li:first-child .chip >> nth=0");
  assert.equal(await page.inputValue("#q"), '"zephyr nothing"');
  assert.deepEqual(await chips(), ["zephyr nothin", "zephyr "]);
  await page.click("#empty .tips li:first-child .chip >> nth=0");
  assert.equal(await page.inputValue("#q"), '"zephyr nothin"');
});

test("an item with no known size never passes a size filter; a file of 0 bytes has one", async () => {
  const cases = [
    ["zephyr size:<1kb", ["zephyr-empty.txt", "zephyr-old-30h.txt", "zephyr-old-35h.txt", "zephyr-old-50h.txt", "zephyr-tiny.txt"]],
    ["zephyr size:<=0", ["zephyr-empty.txt"]],
    ["zephyr size:>=3kb", ["2026 zephyr budget.txt", "zephyr-budget-2026.txt"]]
  ];
  for (const [query, expected] of cases) assert.deepEqual(await names(query), expected, query);
  // Without a size filter the sizeless items are all there.
  const all = await names("zephyr");
  for (const name of ["Zephyr wiki", "zephyrd", "zephyr-cache"]) assert.ok(all.includes(name), name);
});

test("relative times count calendar days, as modified:yesterday does", async () => {
  await typeQuery(page, "zephyr-old");
  const ages = Object.fromEntries((await rows(page)).map((r) => [r.name, r.facts[r.facts.length - 1].text]));
  // 09:30 on the 8th: 30 hours back is the 7th, 35 and 50 hours back the 6th.
  assert.deepEqual(ages, { "zephyr-old-30h.txt": "yesterday", "zephyr-old-35h.txt": "2 days ago", "zephyr-old-50h.txt": "2 days ago" });
  assert.deepEqual(await names("zephyr-old modified:yesterday"), ["zephyr-old-30h.txt"]);
});

test('"/" jumps to the search field from any focus and is never typed', async () => {
  await typeQuery(page, "zephyr");
  const targets = ["#tabList", "#goBtn", '#groupSeg [data-group="kind"]', "#results .row:first-child .rbtn", "#facetAge", "#themeBtn"];
  for (const target of targets) {
    await page.focus(target);
    await page.keyboard.press("/");
    const field = await page.evaluate(() => {
      const q = document.getElementById("q");
      return { value: q.value, focused: document.activeElement === q, selected: q.selectionStart === 0 && q.selectionEnd === q.value.length };
    });
    assert.deepEqual(field, { value: "zephyr", focused: true, selected: true }, target);
  }
  // Typed inside the field, it is an ordinary character.
  await page.keyboard.press("End");
  await page.keyboard.type("/");
  assert.equal(await page.inputValue("#q"), "zephyr/");
});
