// Places in the desktop build on the real core: the sidebar's connected places with their space, the
// place question, the desktop folder pick, and a folder the index does not cover, listed into memory
// while the page polls its progress.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { rows, shot } = require("./harness");
const { shareComputer } = require("./computer_fixture");
const { editInPage, until, locates, untilLocates, untilRows, settle, gate } = require("./desktop_search");

let suite;
let home;
let core;
let computer;
let page;
let atlas;

const REPORTS = 60;
const NOTES = 20000;

// A folder outside the home folder, so neither the home walk nor an index covers it.
function makeAtlas(root) {
  const dir = path.join(root, "atlas");
  for (let d = 0; d < NOTES / 500; d++) {
    const sub = path.join(dir, "notes-" + d);
    fs.mkdirSync(sub, { recursive: true });
    for (let f = 0; f < 500; f++) fs.writeFileSync(path.join(sub, "note-" + d + "-" + f + ".txt"), "");
  }
  for (let r = 0; r < REPORTS; r++) fs.writeFileSync(path.join(dir, "notes-" + (r % 40), "report-" + r + ".txt"), "r");
  return dir;
}

// The vanished place of the last test makes the core report a source error, which the page logs.
const VANISHED = "warning: Sorvane sources: files: that place is no longer connected";
shareComputer(
  (shared) => {
    ({ suite, home, core, computer, page } = shared);
    atlas = makeAtlas(home.root);
    return until(() => core.callsOf("status").length, "the status request");
  },
  { open: { stored: { "sv.consent": "everywhere" } }, expectedProblems: [VANISHED] }
);

function placeRows(page) {
  return page.$$eval("#placeList .place-row", (els) =>
    els.map((b) => {
      const bar = b.querySelector(".space-bar");
      return {
        title: b.title,
        icon: b.querySelector(".pl-ico").textContent,
        label: b.querySelector(".pl-label").textContent,
        path: b.querySelector(".pl-path").textContent,
        bar: bar ? { label: bar.getAttribute("aria-label"), fill: bar.firstElementChild.className } : null,
        space: b.querySelector(".pl-space") ? b.querySelector(".pl-space").textContent : null
      };
    })
  );
}

function menuEntries(page) {
  return page.$$eval("#scopeMenu .menu-item", (els) =>
    els.map((e) => [e.querySelector(".mi-ico").textContent, e.querySelector(".mi-title").textContent, e.querySelector(".mi-line").textContent, e.querySelector(".mi-tick").textContent])
  );
}

async function openSidebarPlaces(page) {
  const asked = core.callsOf("places").length;
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await until(() => core.callsOf("places").length > asked, "the places request");
  await settle(page, 100);
}

function sizeText(bytes) {
  let value = bytes / 1024;
  const units = ["KB", "MB", "GB", "TB"];
  let unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    unit++;
  }
  return (value < 10 ? value.toFixed(1) : String(Math.round(value))) + " " + units[unit];
}

test("connected places: the core's places with their space; full, unknown, empty and failed lists", async () => {
  const listed = await core.request("places", {});
  await openSidebarPlaces(page);
  const shown = await placeRows(page);
  assert.equal(shown.length, listed.length);
  const homeRow = shown.find((r) => r.path === home.home);
  const homePlace = listed.find((p) => p.path === home.home);
  const used = Math.round(100 * (1 - homePlace.free / homePlace.total));
  assert.deepEqual(homeRow, {
    title: "Search only in Your home folder",
    icon: "🏠",
    label: "Your home folder",
    path: home.home,
    bar: { label: used + "% used", fill: "space-fill w" + Math.round(used / 5) * 5 + (used > 90 ? " full" : "") },
    space: sizeText(homePlace.free) + " free of " + sizeText(homePlace.total) + " · " + homePlace.fs
  });
  await page.$eval("#placeList", (el) => el.scrollIntoView());
  await shot(page, "places-1280-sidebar");
  await page.click("#sideClose");

  core.answer = (cmd) =>
    cmd === "places"
      ? {
          ok: [
            { label: "STICK", kind: "usb", path: "/media/stick", indexed: false, total: 1000000, free: 50000, fs: "vfat" },
            { label: "share", kind: "network", path: "/mnt/share", indexed: false, fs: "nfs4" }
          ]
        }
      : undefined;
  try {
    await openSidebarPlaces(page);
    const [stick, share] = await placeRows(page);
    assert.deepEqual(stick.bar, { label: "95% used", fill: "space-fill w95 full" });
    assert.equal(stick.space, "49 KB free of 977 KB · vfat");
    assert.equal(stick.icon, "💾");
    assert.deepEqual([share.bar, share.space, share.icon], [null, "nfs4", "📡"]);
    await page.click("#sideClose");

    core.answer = (cmd) => (cmd === "places" ? { err: "the mount table could not be read" } : undefined);
    await openSidebarPlaces(page);
    assert.deepEqual((await placeRows(page)).map((r) => r.label), ["STICK", "share"], "a failure leaves the list as it was");
    await page.click("#sideClose");
    // The scope menu lists no places when the core cannot list them.
    await page.click("#scopeBtn");
    await page.waitForSelector("#scopeMenu:not([hidden])");
    assert.deepEqual((await menuEntries(page)).map((e) => e[1]), ["Everywhere", "Choose a folder…", "Trash"]);
    await page.keyboard.press("Escape");

    core.answer = (cmd) => (cmd === "places" ? { ok: [] } : undefined);
    await openSidebarPlaces(page);
    assert.equal(await page.textContent("#placeList"), "No drives found.");
    await page.click("#sideClose");
  } finally {
    core.answer = () => undefined;
  }
});

test("a connected place: its question once a session, then only that place is searched", async () => {
  await openSidebarPlaces(page);
  await page.click(`#placeList .place-row[title="Search only in Your home folder"]`);
  await page.waitForSelector("#consent[open]");
  await page.waitForSelector("#sidebar", { state: "hidden" });
  assert.deepEqual(
    await page.evaluate(() => ({
      icon: consentIcon.textContent,
      title: consentTitle.textContent,
      where: consentWhere.hidden ? null : consentWhere.textContent,
      reads: Array.from(consentReads.children, (li) => li.textContent),
      remember: !consentRememberRow.hidden,
      promises: !consentPromises.hidden,
      allow: consentYes.textContent
    })),
    {
      icon: "🏠",
      title: "Allow Sorvane to look in “Your home folder”?",
      where: home.home,
      reads: ["File and folder names, sizes and dates in this folder, from the search index your system already keeps", "It asks again the next time you open Sorvane"],
      remember: false,
      promises: true,
      allow: "Allow and search"
    }
  );
  const before = locates(core).length;
  await page.click("#consentYes");
  assert.equal(await page.textContent("#scopeName"), "Your home folder");
  assert.equal(await page.textContent("#scopeIco"), "🏠");
  assert.equal(await page.getAttribute("#scopeBtn", "aria-label"), "Search in: Your home folder. Change where to search");
  await editInPage(page, ["budget"]);
  await untilLocates(core, before + 1);
  const sent = locates(core).slice(before);
  assert.ok(sent.every((c) => c.args.scope && c.args.scope.path === home.home && c.args.scope.indexed === true));
  assert.equal(sent[sent.length - 1].args.query, "budget");
  await untilRows(page, (names) => names.includes("budget-2026.xlsx") && !names.includes(computer.historyTitle), "the place's files only");
  assert.equal(await page.textContent("#scopeLine"), `Searching only in Your home folder ${home.home} · Search everywhere`);

  // The place is listed once in the menu, ticked; choosing it again asks nothing.
  await page.click("#scopeBtn");
  await page.waitForSelector("#scopeMenu:not([hidden])");
  const entries = await menuEntries(page);
  await shot(page, "places-1280-scope-menu");
  const homes = entries.filter((e) => e[1] === "Your home folder");
  assert.equal(homes.length, 1);
  assert.equal(homes[0][3], "✓");
  assert.ok(homes[0][2].endsWith(" · " + home.home), homes[0][2]);
  assert.deepEqual(entries[0].slice(0, 3), ["🌐", "Everywhere", "This computer, drives, browsers, open tabs and apps"]);
  assert.deepEqual(entries.slice(-2).map((e) => e.slice(0, 3)), [
    ["📂", "Choose a folder…", "Pick any folder. Asks first"],
    ["🗑️", "Trash", "Deleted files, with Restore. Asks first"]
  ]);
  await page.click("#scopeMenu .menu-item >> nth=0");
  assert.equal(await page.textContent("#scopeName"), "Everywhere");
  await page.click("#scopeBtn");
  await page.click(`#scopeMenu .menu-item:has-text("Your home folder")`);
  assert.equal(await page.textContent("#scopeName"), "Your home folder");
  assert.equal(await page.evaluate(() => document.getElementById("consent").open), false);
  await page.click("#scopeLine button:text('Search everywhere')");
});

test("the desktop folder pick: cancelled, failed, then a folder the index does not cover, listed into memory", async () => {
  const pickFolder = async () => {
    await page.click("#scopeBtn");
    await page.click(`#scopeMenu .menu-item:has-text("Choose a folder…")`);
    await page.waitForSelector("#consent[open]");
  };
  await pickFolder();
  assert.deepEqual(
    await page.evaluate(() => [consentIcon.textContent, consentTitle.textContent, Array.from(consentReads.children, (li) => li.textContent), !consentPromises.hidden, consentRememberRow.hidden]),
    [
      "📂",
      "Choose a folder for Sorvane to search?",
      ["Your system's folder picker opens next. Sorvane sees only the folder you pick", "File and folder names, sizes and dates inside it, listed into memory only, never written to disk"],
      true,
      true
    ]
  );
  // The core host has no window, so its own answer is the picker's failure.
  await page.click("#consentYes");
  await page.waitForFunction(() => /^Could not open the folder picker: \S/.test(document.getElementById("toast").textContent));
  assert.equal(await page.textContent("#scopeName"), "Everywhere");

  const picks = core.callsOf("pick_folder").length;
  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: null } : undefined);
  await pickFolder();
  await page.click("#consentYes");
  await until(() => core.callsOf("pick_folder").length > picks, "the picker");
  await settle(page, 100);
  assert.equal(await page.textContent("#scopeName"), "Everywhere", "a cancelled picker changes nothing");

  await editInPage(page, ["report"]);
  const place = { label: "atlas", kind: "folder", path: atlas, indexed: false };
  const progress = gate();
  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: place } : undefined);
  core.delay = (cmd) => (cmd === "place_progress" ? progress.held : 0);
  try {
    await pickFolder();
    await page.click("#consentYes");
    await page.waitForFunction(() => document.getElementById("scopeName").textContent === "atlas");
    assert.equal(await page.evaluate(() => document.getElementById("consent").open), false, "the pick itself was the consent");
    const chosenAt = core.callsOf("pick_folder").slice(-1)[0].time;
    assert.equal(await page.textContent("#scopeLine"), `Searching only in atlas ${atlas} · listing… 0 items so far · Search everywhere`);

    const firstLocate = await until(() => locates(core).find((c) => c.args.scope && c.args.scope.path === atlas), "the place's first search");
    assert.deepEqual(firstLocate.args, { query: "report", sources: ["files", "tabs", "history", "proc"], limit: 400, scope: { path: atlas, indexed: false } });
    const poll = await until(() => core.callsOf("place_progress").find((c) => c.args.path === atlas), "the first progress poll");
    assert.ok(poll.time - chosenAt >= 790, "polled " + (poll.time - chosenAt) + " ms after the choice");
    await page.waitForFunction(() => document.getElementById("stat").dataset.tone !== "busy");
    const firstCount = (await rows(page)).length;

    const searchesBefore = locates(core).length;
    progress.open();
    const [listed, done] = await core.request("place_progress", { path: atlas });
    assert.ok(done && listed > NOTES);
    await page.waitForFunction(() => /items listed in memory/.test(document.getElementById("scopeLine").textContent));
    assert.equal(await page.textContent("#scopeLine"), `Searching only in atlas ${atlas} (${listed.toLocaleString("en-US")} items listed in memory) · Search everywhere`);
    // The tick asked the core again, and the results hold every report now that the listing is done.
    await untilLocates(core, searchesBefore + 1);
    const grown = await untilRows(page, (names) => names.length === REPORTS, "every report");
    assert.ok(grown.length >= firstCount);
    assert.ok(grown.every((n) => /^report-\d+\.txt$/.test(n)));
    await shot(page, "places-1280-listed");

    const polls = core.callsOf("place_progress").length;
    await settle(page, 1800);
    assert.equal(core.callsOf("place_progress").length, polls, "polling stops once the listing is done");
  } finally {
    core.answer = () => undefined;
    core.delay = () => 0;
  }
});

test("a place that is gone: polling goes on through failures every 800 ms, and stops with the scope", async () => {
  const gone = path.join(home.root, "unplugged");
  core.answer = (cmd) => (cmd === "places" ? { ok: [{ label: "USB key", kind: "usb", path: gone, indexed: false }] } : undefined);
  let failNext = true;
  try {
    await page.click("#scopeBtn");
    await page.click(`#scopeMenu .menu-item:has-text("USB key")`);
    await page.waitForSelector("#consent[open]");
    assert.match(await page.textContent("#consentReads"), /^File and folder names, sizes and dates in this drive, listed into memory only, never written to disk/);
    core.answer = (cmd) => {
      if (cmd !== "place_progress" || !failNext) return undefined;
      failNext = false;
      return { err: "the core is busy" };
    };
    await page.click("#consentYes");
    const start = core.callsOf("place_progress").length;
    const polls = await until(() => core.callsOf("place_progress").length >= start + 3 && core.callsOf("place_progress").slice(start), "three polls");
    assert.ok(polls.every((c) => c.args.path === gone));
    const period = (polls[polls.length - 1].time - polls[0].time) / (polls.length - 1);
    assert.ok(period >= 750, "polls " + period + " ms apart");
    assert.equal(await page.textContent("#scopeLine"), `Searching only in USB key ${gone} · listing… 0 items so far · Search everywhere`);

    await page.click("#scopeLine button:text('Search everywhere')");
    const after = core.callsOf("place_progress").length;
    await settle(page, 1800);
    assert.equal(core.callsOf("place_progress").length, after, "polling stops on a scope change");
  } finally {
    core.answer = () => undefined;
  }
});
