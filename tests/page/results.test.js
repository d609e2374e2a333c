// The result list: order, grouping, highlighting, paging, selection, tabs and the page-wide keys.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startSuite, rows, typeQuery } = require("./harness");

let suite;
let page;
before(async () => {
  suite = await startSuite();
  page = await suite.open({
    demoExtra: [
      { n: "<img src=x onerror=\"window.__owned=1\">.txt", p: "Users/alex/Odd & \"quoted\" 'names'/<img src=x onerror=\"window.__owned=1\">.txt", s: "local", src: "Local disk", k: "doc", z: 12, t: Date.UTC(2026, 9, 1), demo: true },
      { n: "archive.tar.zst", p: "Users/alex/Odd/archive.tar.zst", s: "local", src: "Local disk", k: "other", z: 5, t: Date.UTC(2026, 9, 1), demo: true },
      { n: "README", p: "Users/alex/Odd/README", s: "local", src: "Local disk", k: "other", z: 5, t: Date.UTC(2026, 9, 1), demo: true }
    ]
  });
});
after(async () => {
  assert.deepEqual(page.problems, []);
  await suite.close();
});

const names = (list) => list.map((r) => r.name + " @ " + r.where);

test("budget: the five sure hits in the Part's order, newest first among equal names", async () => {
  await typeQuery(page, "budget");
  const found = names(await rows(page));
  const sure = [
    "Budget_2026.xlsx @ Users/alex/Documents/Finance",
    "Budget_2026_team.xlsx @ Shares/finance-nas/Team/Reports",
    "Budget_2026 (1).xlsx @ Users/alex/Downloads",
    "Budget 2026 draft.xlsx @ Cloud/Drive/Shared with me",
    "Budget_2026.xlsx @ Volumes/BACKUP-2TB/Archive/2024"
  ];
  const at = sure.map((s) => found.indexOf(s));
  assert.ok(at.every((i) => i >= 0), "every sure hit is listed: " + at);
  assert.deepEqual(at.slice().sort((a, b) => a - b), at, "younger hits first: " + at);
  // A name that equals the words beats every name that only starts with them.
  await typeQuery(page, "budget_2026.xlsx");
  const exact = names(await rows(page));
  assert.deepEqual(exact.slice(0, 2), [sure[0], sure[4]]);
  // Items whose name holds the words outrank items where a word sits only in a folder.
  await typeQuery(page, "finance budget");
  const mixed = await rows(page);
  const firstFolderOnly = mixed.findIndex((r) => !/finance/i.test(r.name));
  assert.ok(mixed.slice(firstFolderOnly).every((r) => !/finance/i.test(r.name) || !/budget/i.test(r.name)));
});

test("highlighting merges overlapping and touching words and escapes everything", async () => {
  const cases = [
    ["budget dget 2026.xlsx", "Budget_2026.xlsx", "<mark>Budget</mark>_<mark>2026.xlsx</mark>"],
    ["bud get", "Budget_2026.xlsx", "<mark>Budget</mark>_2026.xlsx"],
    ["t_2 budget_", "Budget_2026.xlsx", "<mark>Budget_2</mark>026.xlsx"]
  ];
  for (const [query, name, html] of cases) {
    await typeQuery(page, query);
    const row = (await rows(page)).find((r) => r.name === name);
    assert.ok(row, query);
    assert.equal(row.nameHtml, html, query);
  }
  await typeQuery(page, "onerror");
  const odd = (await rows(page)).find((r) => r.name.startsWith("<img"));
  assert.ok(odd, "the hostile name is listed as text");
  assert.equal(odd.where, "Users/alex/Odd & \"quoted\" 'names'");
  assert.equal(await page.$$eval("#results img", (els) => els.length), 0);
  assert.equal(await page.evaluate(() => window.__owned), undefined);
});

test("icons name the kind, or the extension for other files", async () => {
  await typeQuery(page, "users/alex/odd");
  const icons = Object.fromEntries((await rows(page)).map((r) => [r.name, r.icon]));
  assert.equal(icons["archive.tar.zst"], "zst");
  assert.equal(icons["README"], "file");
  assert.equal(icons["<img src=x onerror=\"window.__owned=1\">.txt"], "DOC");
});

test("grouping by kind, place and folder keeps each group's best result in place", async () => {
  await typeQuery(page, "budget");
  const flat = await rows(page);
  const heads = () => page.$$eval("#results .ghead .gname", (els) => els.map((e) => e.textContent));
  const groupedRows = () => page.$$eval("#results > div", (els) => {
    let head = null;
    return els.flatMap((el) => {
      if (el.classList.contains("ghead")) {
        head = el.querySelector(".gname").textContent;
        return [];
      }
      return [{ head, name: el.querySelector(".rname").textContent, icon: el.querySelector(".kico").textContent, badge: el.querySelector(".badge").textContent, where: el.querySelector(".rwhere").textContent }];
    });
  });
  await page.click('#groupSeg [data-group="kind"]');
  const byKind = await groupedRows();
  const kindHeads = await heads();
  assert.equal(kindHeads[0], "Web pages", "the best result's group comes first");
  assert.equal(byKind[0].name, flat[0].name);
  const KIND_OF_ICON = { WEB: "Web pages", DATA: "Sheets & data", DOC: "Documents", IMG: "Images", AV: "Audio & video", CODE: "Code", ZIP: "Archives", PROC: "Apps" };
  assert.ok(byKind.every((r) => KIND_OF_ICON[r.icon] === r.head));
  assert.equal(new Set(kindHeads).size, kindHeads.length, "one heading per group");

  await page.click('#groupSeg [data-group="place"]');
  const byPlace = await groupedRows();
  assert.ok(byPlace.every((r) => r.badge === r.head + " · demo"));

  await page.click('#groupSeg [data-group="folder"]');
  const byFolder = await groupedRows();
  assert.ok(byFolder.every((r) => r.where === r.head), "every row sits under its own folder");
  assert.equal(await page.getAttribute('#groupSeg [data-group="folder"]', "aria-pressed"), "true");

  await page.reload();
  await typeQuery(page, "budget");
  assert.ok((await heads()).length > 1, "the grouping mode survives a reload");
  await page.click('#groupSeg [data-group="none"]');
  assert.equal((await heads()).length, 0);
});

test("247 results: pages of 100, Show more, and the down arrow past row 99", async () => {
  await typeQuery(page, "img_");
  assert.match(await page.textContent("#stat"), /247 locations/);
  assert.equal((await rows(page)).length, 100);
  assert.equal(await page.textContent("#moreBtn"), "Show 100 more");
  await page.click("#moreBtn");
  assert.equal((await rows(page)).length, 200);
  assert.equal(await page.textContent("#moreBtn"), "Show 47 more");
  await page.click("#moreBtn");
  assert.equal((await rows(page)).length, 247);
  assert.equal(await page.isVisible("#moreBtn"), false);

  await typeQuery(page, "img_");
  await page.focus("#q");
  assert.equal(await page.getAttribute("#q", "aria-activedescendant"), "r0");
  for (let i = 0; i < 99; i++) await page.keyboard.press("ArrowDown");
  assert.equal(await page.getAttribute("#q", "aria-activedescendant"), "r99");
  assert.equal((await rows(page)).length, 100);
  await page.keyboard.press("ArrowDown");
  const after = await rows(page);
  assert.equal(after.length, 200);
  assert.deepEqual(after.filter((r) => r.selected).map((r) => r.id), ["r100"]);
  assert.equal(await page.getAttribute("#q", "aria-activedescendant"), "r100");
  await page.keyboard.press("ArrowUp");
  assert.equal(await page.getAttribute("#q", "aria-activedescendant"), "r99");
});

test("Enter previews after the arrows, Escape closes the preview, then clears the query", async () => {
  await typeQuery(page, "budget_2026.xlsx");
  await page.focus("#q");
  await page.keyboard.press("Enter");
  assert.equal(await page.isVisible("#preview"), false, "Enter without the arrows searches");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");
  assert.equal(await page.isVisible("#preview"), true);
  assert.equal(await page.textContent("#pvName"), "Budget_2026.xlsx");
  await page.waitForSelector("#pvBody pre");
  assert.match(await page.textContent("#pvBody pre"), /^Category,Q1,Q2,Q3,Q4/);
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#preview"), false);
  assert.equal(await page.inputValue("#q"), "budget_2026.xlsx");
  await page.keyboard.press("Escape");
  assert.equal(await page.inputValue("#q"), "");
  assert.equal(await page.isVisible("#resultsWrap"), false);
  assert.equal(await page.isVisible("#hero"), true);
});

test("tabs and the keys 1, 2, /, S, T", async () => {
  await page.focus("#q");
  await page.keyboard.press("Escape");
  await page.click("body", { position: { x: 5, y: 300 } });
  await page.keyboard.press("2");
  assert.equal(await page.isVisible("#mapPanel"), false, "2 does nothing without a query");

  await typeQuery(page, "budget");
  await page.click("body", { position: { x: 5, y: 300 } });
  await page.keyboard.press("2");
  assert.equal(await page.getAttribute("#tabMap", "aria-selected"), "true");
  assert.equal(await page.isVisible("#mapPanel"), true);
  assert.equal(await page.isVisible("#listPanel"), false);
  const ink = await page.$eval("#tabInk", (el) => el.getBoundingClientRect());
  const mapTab = await page.$eval("#tabMap", (el) => el.getBoundingClientRect());
  assert.ok(Math.abs(ink.width - mapTab.width) < 1 && Math.abs(ink.left - (mapTab.left - 4)) < 1, "the underline sits under Map");
  await page.keyboard.press("1");
  assert.equal(await page.getAttribute("#tabList", "aria-selected"), "true");

  await page.focus("#tabList");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.getAttribute("#tabMap", "aria-selected"), "true");
  assert.equal(await page.evaluate(() => document.activeElement.id), "tabMap");
  assert.equal(await page.getAttribute("#tabList", "tabindex"), "-1");
  await page.keyboard.press("ArrowLeft");
  assert.equal(await page.evaluate(() => document.activeElement.id), "tabList");

  await page.keyboard.press("/");
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");
  assert.equal(await page.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd].join()), "0,6");
  await page.keyboard.press("End");
  await page.keyboard.type("/");
  assert.equal(await page.inputValue("#q"), "budget/", "/ inside the field is typed");
  await typeQuery(page, "budget");

  await page.click("body", { position: { x: 5, y: 300 } });
  await page.keyboard.press("S");
  await page.waitForSelector("#sidebar.open");
  assert.equal(await page.getAttribute("#menuBtn", "aria-expanded"), "true");
  await page.waitForFunction(() => document.activeElement.id === "sideClose");
  await page.keyboard.press("s");
  await page.waitForSelector("#sidebar", { state: "hidden" });

  const theme = () => page.getAttribute("html", "data-theme");
  assert.equal(await theme(), "light");
  await page.keyboard.press("t");
  assert.equal(await theme(), "dark");
  assert.equal(await page.getAttribute("#themeBtn", "aria-checked"), "true");
  assert.equal(await page.getAttribute('meta[name="theme-color"]', "content"), "#0b0d12");
  await page.reload();
  assert.equal(await theme(), "dark", "the theme is remembered");
  assert.equal(await page.evaluate(() => document.activeElement.id), "q", "the page starts in the search field");
  await page.keyboard.press("T");
  assert.equal(await page.inputValue("#q"), "T", "T in the search field is typed");
  await page.fill("#q", "");
  await page.click("body", { position: { x: 5, y: 300 } });
  await page.keyboard.press("T");
  assert.equal(await theme(), "light");
});

test("sidebar chips, tricks and the kind filter", async () => {
  await typeQuery(page, "");
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click('[data-trick="ext:pdf"]');
  await page.waitForSelector("#sidebar", { state: "hidden" });
  assert.equal(await page.inputValue("#q"), "a ext:pdf");
  assert.match(await page.textContent("#toast"), /Now type a few letters of the name too\./);
  const found = await rows(page);
  assert.ok(found.length > 0 && found.every((r) => r.name.endsWith(".pdf")), JSON.stringify(found.slice(0, 3)));
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");

  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click('#kindChips [data-kind="code"]');
  assert.equal(await page.getAttribute('#kindChips [data-kind="code"]', "aria-pressed"), "true");
  await page.click("#scrim");
  await typeQuery(page, "budget");
  assert.ok((await rows(page)).every((r) => r.icon === "CODE"));
  assert.match(await page.textContent("#scopeLine"), /filtered to Code$/);
  await page.click('#facetKinds [data-kind="all"]');
});
