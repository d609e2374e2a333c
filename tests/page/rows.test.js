// The result rows as the list is redrawn: rows are reused from one list to the next, so every redraw is
// checked against a drawing of the same list from nothing, a row handed to another item must not keep
// the focus of the one before, and long paths and names with replaced bytes stay inside the list.
// Markup that a search would write again unchanged is skipped, yet what Wipe emptied is drawn again.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sharePages, rows, typeQuery } = require("./harness");
const { pickerInPage, pickHandles } = require("./picked_fixture");

const open = sharePages();

const LONG_DIR = "Users/alex/" + "Archive of the quarterly planning documents/".repeat(5) + "last";
const ODD = [
  // A page from the history: an address, an Open button, and a Copy button named for the address.
  { n: "Budget planning wiki", p: "Chrome/Default/wiki.example.org/Budget planning wiki", url: "https://wiki.example.org/budget?tab=2", s: "history", src: "Chrome history", k: "web", z: 0, t: Date.UTC(2026, 9, 7), demo: true },
  // No size and no date: no facts beside the badge.
  { n: "budget-undated.txt", p: "Users/alex/Odd/budget-undated.txt", s: "local", src: "Local disk", k: "doc", z: null, t: null, demo: true },
  // A path of more than 200 characters, and a name whose bytes were not text.
  { n: "deepest-note.txt", p: LONG_DIR + "/deepest-note.txt", s: "local", src: "Local disk", k: "doc", z: 12, t: Date.UTC(2026, 9, 1), demo: true },
  { n: "caf\uFFFD\uFFFD menu \uFFFD.txt", p: "Users/alex/Odd/caf\uFFFD\uFFFD menu \uFFFD.txt", s: "local", src: "Local disk", k: "doc", z: 7, t: Date.UTC(2026, 9, 2), demo: true }
];

// The list as drawn now, and as drawn into an empty list from the same state (the key 1 draws the list
// tab again without searching).
async function drawnAndFresh(page) {
  const drawn = await page.evaluate(() => document.getElementById("results").innerHTML);
  await page.evaluate(() => {
    document.activeElement.blur();
    document.getElementById("results").replaceChildren();
  });
  await page.keyboard.press("1");
  const fresh = await page.evaluate(() => document.getElementById("results").innerHTML);
  await page.focus("#q");
  return { drawn, fresh };
}

test("every redraw of the list equals the same list drawn from nothing", async () => {
  const page = await open({ demoExtra: ODD });
  const group = (mode) => page.click(`#groupSeg [data-group="${mode}"]`);
  const steps = [
    ["b", () => typeQuery(page, "b")],
    ["bu", () => typeQuery(page, "bu")],
    ["budget", () => typeQuery(page, "budget")],
    ["down twice", async () => {
      await page.focus("#q");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
    }],
    ["budget 2026", () => typeQuery(page, "budget 2026")],
    ["budget again, the page and the undated file among the rows", () => typeQuery(page, "budget")],
    ["a", () => typeQuery(page, "a")],
    ["grouped by kind", () => group("kind")],
    ["img", () => typeQuery(page, "img")],
    ["grouped by folder", () => group("folder")],
    ["report", () => typeQuery(page, "report")],
    ["grouped by place", () => group("place")],
    ["not grouped", () => group("none")],
    ["ext:pdf", () => typeQuery(page, "ext:pdf")],
    ["nothing", () => typeQuery(page, "zzqx")],
    ["the bin", () => page.click('#empty [data-act="bin"]')],
    ["the bin, budget", () => typeQuery(page, "budget")],
    ["back from the bin", async () => {
      await typeQuery(page, "");
      await page.focus("#q");
      await page.keyboard.press("Escape");
      await typeQuery(page, "e");
    }],
    ["show more", () => page.click("#moreBtn")],
    ["deepest", () => typeQuery(page, "deepest")],
    ["caf", () => typeQuery(page, "caf")],
    ["planning wiki", () => typeQuery(page, "planning wiki")]
  ];
  let binRows = 0;
  for (const [name, step] of steps) {
    await step();
    const { drawn, fresh } = await drawnAndFresh(page);
    assert.equal(drawn, fresh, name);
    if (name === "the bin, budget") binRows = (await rows(page)).length;
  }
  assert.ok(binRows > 0, "the bin's rows were drawn");
});

test("a row handed to another item shows that item's name, place, facts, buttons and selection", async () => {
  const page = await open({ demoExtra: ODD });
  await typeQuery(page, "planning wiki");
  await page.evaluate(() => (window.__firstRow = document.getElementById("r0")));
  let [row] = await rows(page);
  assert.deepEqual([row.name, row.where, row.buttons, row.selected], ["Budget planning wiki", "https://wiki.example.org/budget", ["Preview", "Open", "Copy"], true]);
  assert.equal(await page.getAttribute("#r0 [data-act=copy]", "aria-label"), "Copy address");

  await typeQuery(page, "undated");
  [row] = await rows(page);
  assert.equal(await page.evaluate(() => window.__firstRow === document.getElementById("r0")), true, "the row was reused");
  assert.deepEqual([row.name, row.where, row.badge, row.facts, row.buttons], ["budget-undated.txt", "Users/alex/Odd", "Local disk · demo", [], ["Preview", "Copy"]]);
  assert.equal(await page.getAttribute("#r0 [data-act=copy]", "aria-label"), "Copy path");
  assert.equal(await page.getAttribute("#r0 .rwhere", "title"), "Users/alex/Odd");
  assert.equal(row.nameHtml, "budget-<mark>undated</mark>.txt");

  // The second row was selected by the arrow; the next list selects its first row only.
  await typeQuery(page, "budget");
  await page.focus("#q");
  await page.keyboard.press("ArrowDown");
  await typeQuery(page, "budget_2026");
  const selected = (await rows(page)).map((r) => r.selected);
  assert.deepEqual([selected[0], selected.slice(1).some(Boolean)], [true, false]);
  assert.equal(await page.getAttribute("#q", "aria-activedescendant"), "r0");
});

test("the focus on a row leaves with its item when the list is redrawn under it", async () => {
  const page = await open({ init: pickerInPage });
  await pickHandles(page, "desk", { "plan-a.txt": "a", "plan-b.txt": "b", "plan-c.txt": "c" });
  // The check of the shown rows against the disk waits until the first row's file is gone and the
  // focus is on that row.
  await page.evaluate(() => window.__svTest.hold("files"));
  await typeQuery(page, "plan-");
  const names = (await rows(page)).map((r) => r.name);
  assert.deepEqual(names.slice().sort(), ["plan-a.txt", "plan-b.txt", "plan-c.txt"]);
  await page.evaluate((name) => window.__svTest.remove("desk", name), names[0]);
  await page.focus("#r0 [data-act=copy]");
  await page.evaluate(() => window.__svTest.release("files"));
  await page.waitForFunction(() => document.querySelectorAll("#results .row").length === 2);
  const focused = await page.evaluate(() => {
    const row = document.activeElement.closest(".row");
    return row ? row.querySelector(".rname").textContent : document.activeElement.tagName;
  });
  assert.equal(focused, "BODY", "the focus went with the row of the deleted file");
});

test("a path of 200 characters and a name with replaced bytes stay inside the list, wide and narrow", async () => {
  assert.ok(LONG_DIR.length > 200);
  for (const width of [1280, 390]) {
    const page = await open({ demoExtra: ODD, width });
    for (const [query, name] of [["budget", null], ["deepest", "deepest-note.txt"], ["caf", "caf\uFFFD\uFFFD menu \uFFFD.txt"]]) {
      await typeQuery(page, query);
      const [row] = await rows(page);
      if (name) assert.equal(row.name, name, query);
      const outside = await page.evaluate(() => {
        const list = document.getElementById("results").getBoundingClientRect();
        const late = [];
        for (const el of document.querySelectorAll("#r0, #r0 .rname, #r0 .rwhere, #r0 .rfacts, #r0 .cell-acts")) {
          const box = el.getBoundingClientRect();
          if (box.left < list.left - 0.5 || box.right > list.right + 0.5) late.push(el.className + " " + box.left + "–" + box.right);
        }
        return late.length ? late.concat("list " + list.left + "–" + list.right) : [];
      });
      assert.deepEqual(outside, [], width + " " + query);
    }
  }
});

test("after Wipe empties the list and the kind chips, the same search draws them again", async () => {
  const page = await open();
  const drawn = () => page.evaluate(() => ["results", "facetKinds", "scopeLine"].map((id) => document.getElementById(id).innerHTML));
  await typeQuery(page, "budget");
  const before = await drawn();
  assert.ok(before.every((html) => html !== ""));
  await page.click("#menuBtn");
  await page.click("#wipeNow");
  assert.deepEqual((await drawn()).slice(0, 2), ["", ""]);
  await typeQuery(page, "budget");
  assert.deepEqual(await drawn(), before);
});
