// The welcome tour, What's new and the About line, and the chain they run in at start.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { shot, PAGE_VERSION, desktopStatus, sharePages } = require("./harness");
const { makeFixture, startCore } = require("./core_bridge");
const { PROJECT_VERSION } = require("./page_files");

const open = sharePages();

// The window's script interface, answering status with `arg.status` and failing every other command.
function fakeShell(arg) {
  window.__calls = [];
  window.__SV_SHELL__ = {
    invoke(command, args) {
      window.__calls.push({ command, args });
      if (command === "status") return Promise.resolve(arg.status);
      return Promise.reject(arg.refusal);
    },
    listen() {}
  };
}
const STATUS = desktopStatus({ version: "7.8.9" });
function desktop(options = {}) {
  return { ...options, init: { script: fakeShell, arg: { status: STATUS, refusal: "no file manager answered" } } };
}

async function tour(page) {
  return page.evaluate(() => {
    const shown = Array.from(document.querySelectorAll("#welcome .slide")).filter((s) => !s.hidden);
    return {
      open: document.getElementById("welcome").open,
      slides: shown.map((s) => Number(s.dataset.slide)),
      title: shown.length ? shown[0].querySelector("h2").textContent : "",
      labelledBy: document.getElementById(document.getElementById("welcome").getAttribute("aria-labelledby")).textContent,
      marks: Array.from(document.querySelectorAll("#wMarks .w-mark")).map((m) => m.classList.contains("on")),
      back: getComputedStyle(document.getElementById("wBack")).visibility,
      next: document.getElementById("wNext").textContent,
      never: document.getElementById("wNever").checked,
      focus: document.activeElement.id
    };
  });
}
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const isOpen = (page, id) => page.evaluate((i) => document.getElementById(i).open, id);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Records from now on when each dialog opens or closes, on the page's own clock.
function watchDialogs(page) {
  return page.evaluate(() => {
    window.__dialogs = [];
    const seen = new MutationObserver((changes) => {
      for (const c of changes) window.__dialogs.push([c.target.id, c.target.open ? "opened" : "closed", performance.now()]);
    });
    document.querySelectorAll("dialog").forEach((d) => seen.observe(d, { attributes: true, attributeFilter: ["open"] }));
  });
}
// The time from one dialog event to a later one, in ms.
async function gap(page, from, to) {
  const log = await page.evaluate(() => window.__dialogs);
  const at = (id, what) => (log.find((e) => e[0] === id && e[1] === what) || [])[2];
  return at(to[0], to[1]) - at(from[0], from[1]);
}
const TITLES = [
  "Lost something? Type any part of its name.",
  "Your data never leaves you",
  "One search for every place",
  "Free up space, safely",
  "Try it now. It takes five seconds."
];

test("first visit: the tour opens, its slides follow the keys and the buttons, and no What's new follows", async () => {
  const page = await open({ firstVisit: true });
  let t = await tour(page);
  assert.equal(t.open, true);
  assert.deepEqual(t.slides, [0]);
  assert.equal(t.labelledBy, TITLES[0]);
  assert.deepEqual(t.marks, [true, false, false, false, false]);
  assert.equal(t.back, "hidden", "Back keeps its place but is hidden on the first slide");
  assert.equal(t.next, "Next");
  assert.equal(t.focus, "wNext");
  assert.equal(t.never, false);

  // Arrows move one slide and stop at both ends; the page's own keys stay with the tour.
  const seen = [];
  for (const key of ["ArrowLeft", "ArrowRight", "t", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight"]) {
    await page.keyboard.press(key);
    t = await tour(page);
    seen.push(t.slides.join());
  }
  assert.deepEqual(seen, ["0", "1", "1", "2", "3", "4", "4", "4"]);
  assert.equal(await page.getAttribute("html", "data-theme"), "light");
  assert.equal(t.title, TITLES[4]);
  assert.equal(t.labelledBy, TITLES[4]);
  assert.deepEqual(t.marks, [false, false, false, false, true]);
  assert.equal(t.next, "Start searching 😊");
  assert.equal(t.back, "visible");

  await page.click("#wBack");
  t = await tour(page);
  assert.deepEqual([t.slides, t.next], [[3], "Next"]);
  await page.click("#wNext");
  await page.click("#wNext");
  t = await tour(page);
  assert.equal(t.open, false, "the last slide's main button closes the tour");
  await page.waitForFunction(() => document.activeElement.id === "q");
  assert.equal(await stored(page, "sv.welcomed"), "1");
  assert.equal(await stored(page, "sv.seenVersion"), PAGE_VERSION, "nothing was stored before, so nothing changed");
  await pause(500);
  assert.equal(await isOpen(page, "whatsNew"), false);

  // "?" brings it back at the first slide; slide 0's Clean up chip jumps to slide 3; Skip closes.
  await page.keyboard.press("Escape");
  await page.click("body", { position: { x: 5, y: 500 } });
  await page.keyboard.press("?");
  t = await tour(page);
  assert.deepEqual([t.open, t.slides], [true, [0]]);
  await page.click("#wToClean");
  assert.deepEqual((await tour(page)).slides, [3]);
  await page.click("#wSkip");
  assert.equal((await tour(page)).open, false);
});

test("every slide in both themes", async () => {
  for (const theme of ["light", "dark"]) {
    for (const build of ["web", "desktop"]) {
      const options = { firstVisit: true, theme };
      const page = await open(build === "desktop" ? desktop(options) : options);
      for (let slide = 0; slide < 5; slide++) {
        const t = await tour(page);
        assert.deepEqual(t.slides, [slide]);
        assert.equal(t.title, TITLES[slide]);
        await shot(page, `tour-${build}-${theme}-${slide}`);
        await page.keyboard.press("ArrowRight");
      }
      const tiles = await page.$$eval("#wTiles .tile", (els) => els.filter((e) => e.offsetParent).map((e) => e.querySelector("b").textContent));
      assert.deepEqual(tiles, build === "desktop" ? ["Start searching", "Free up space"] : ["Try a demo search", "Search my own folder", "Free up space"]);
      // Without a live tabs source the tour does not promise open tabs.
      const claims = await page.$$eval("#welcome .tabs-only", (els) => els.map((e) => getComputedStyle(e).display));
      assert.deepEqual(claims, ["none", "none"]);
    }
  }
});

test("the first slide's sample types budg, then its three rows rise in turn", async () => {
  const page = await open({ firstVisit: true, motion: "no-preference" });
  const timing = await page.evaluate(() =>
    Array.from(document.querySelectorAll("#wSample .ws-typed, #wSample .ws-row")).map((el) => {
      const style = getComputedStyle(el);
      return [style.animationDelay, style.animationDuration];
    })
  );
  assert.deepEqual(timing.map((t) => t[0]), ["0.3s", "1.3s", "1.45s", "1.6s"]);
  assert.equal(timing[0][1], "0.7s");
  assert.equal(await page.getAttribute("#wSample", "aria-hidden"), "true");
});

test("\"Don't show this at start\" survives a reload, and unticking it brings the tour back", async () => {
  const page = await open({ firstVisit: true });
  await page.check("#wNever");
  assert.equal(await stored(page, "sv.welcomeNever"), "1");
  await page.click("#wSkip");
  await page.reload();
  assert.equal((await tour(page)).open, false);
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");

  await page.click("#helpBtn");
  let t = await tour(page);
  assert.deepEqual([t.open, t.slides, t.never], [true, [0], true]);
  await page.uncheck("#wNever");
  assert.equal(await stored(page, "sv.welcomeNever"), "0");
  await page.keyboard.press("Escape");
  await page.reload();
  t = await tour(page);
  assert.deepEqual([t.open, t.never], [true, false]);
});

test("an older stored version: What's new follows the tour once, and not again", async () => {
  const page = await open({ firstVisit: true, stored: { "sv.seenVersion": "0.2.0", "sv.welcomed": "1" } });
  assert.equal((await tour(page)).open, true);
  assert.equal(await stored(page, "sv.seenVersion"), "0.2.0", "not marked seen before the notes are shown");
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.getElementById("whatsNew").open);
  assert.equal(await page.textContent("#newTitle"), "What's new in " + PAGE_VERSION);
  assert.equal(await stored(page, "sv.seenVersion"), PAGE_VERSION);
  const notes = await page.evaluate(() => ({
    head: document.querySelector("#newBody .new-head").textContent,
    items: Array.from(document.querySelectorAll("#newBody > .ticks li")).map((li) => li.textContent),
    bold: Array.from(document.querySelectorAll("#newBody > .ticks b")).map((b) => b.textContent),
    code: Array.from(document.querySelectorAll("#newBody > .ticks code")).map((c) => c.textContent),
    older: Array.from(document.querySelectorAll("#newBody details")).map((d) => [d.open, d.querySelector("summary").textContent])
  }));
  assert.equal(notes.head, "Get deleted files back, and find things faster · October 2026");
  assert.equal(notes.items.length, 8);
  assert.match(notes.items[0], /^Recycle Bin search, with Restore \(Search in → Trash\): /, "the bin's own name");
  assert.deepEqual(notes.bold.slice(0, 3), ["Recycle Bin search, with Restore", "Restore", "Deleted by mistake?"]);
  assert.deepEqual(notes.code, ["ext:pdf", "size:>10mb", "modified:week", "type:image", "sorvane-core find"]);
  assert.match(notes.items[7], /^Sorvane in your desktop's search \(Linux\): switch it on in GNOME's Settings → Search /);
  assert.deepEqual(notes.older, [[false, "Version 0.2.0: Clean up: free up space, safely"], [false, "Version 0.1.0: First release"]]);
  await shot(page, "whatsnew-light");
  await page.click("#newOk");
  assert.equal(await isOpen(page, "whatsNew"), false);
  await page.waitForFunction(() => document.activeElement.id === "q");

  await page.reload();
  assert.equal((await tour(page)).open, true, "the tour still opens at every start");
  await page.click("#wSkip");
  await pause(500);
  assert.equal(await isOpen(page, "whatsNew"), false);
});

test("with the tour turned off, What's new opens at start exactly when the version changed", async () => {
  const cases = [
    [{ "sv.seenVersion": "0.2.0" }, true],
    [{ "sv.welcomed": "1" }, true], // used a version from before versions were stored
    [{}, false],
    [{ "sv.seenVersion": PAGE_VERSION, "sv.welcomed": "1" }, false]
  ];
  for (const [settings, expected] of cases) {
    const page = await open({ firstVisit: true, stored: { ...settings, "sv.welcomeNever": "1" } });
    await pause(100);
    const label = JSON.stringify(settings);
    assert.equal(await isOpen(page, "whatsNew"), expected, label);
    assert.equal((await tour(page)).open, false, label);
    assert.equal(await stored(page, "sv.seenVersion"), PAGE_VERSION, label);
  }
});

test("Free up space opens Clean up, with no What's new after it", async () => {
  const page = await open({ firstVisit: true, stored: { "sv.seenVersion": "0.2.0" } });
  for (let i = 0; i < 4; i++) await page.click("#wNext");
  await page.click("#wClean");
  assert.equal((await tour(page)).open, false);
  assert.equal(await isOpen(page, "clean"), true);
  assert.equal(await stored(page, "sv.welcomed"), "1");
  await pause(500);
  assert.equal(await isOpen(page, "whatsNew"), false);
});

test("the web build's last slide: a demo search, and the folder pick", async () => {
  const page = await open({ firstVisit: true });
  for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
  await page.click("#wDemo");
  assert.equal((await tour(page)).open, false);
  assert.equal(await page.inputValue("#q"), "budget");
  await page.waitForSelector("#results .row");

  await page.click("#helpBtn");
  for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
  const picked = page.waitForEvent("filechooser", { timeout: 2000 }).then(() => "picker", () => "nothing");
  await page.click("#wFolder");
  const outcome = await Promise.race([picked, page.waitForSelector("#consent[open]").then(() => "consent")]);
  assert.notEqual(outcome, "nothing", "the folder pick starts: its question or the picker");
  assert.equal((await tour(page)).open, false);
});

test("About: the page's version and build in the web build, What's new from its button, a source link without opener", async () => {
  const page = await open();
  assert.equal((await page.textContent("#aboutLine")).trim(), `Sorvane ${PAGE_VERSION} · web app, always the latest`);
  assert.equal(await page.textContent("#aboutLine b"), PAGE_VERSION);
  assert.equal(await page.getAttribute("#sourceLink", "target"), "_blank");
  assert.deepEqual((await page.getAttribute("#sourceLink", "rel")).split(" ").sort(), ["noopener", "noreferrer"]);
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#aboutNews");
  assert.equal(await isOpen(page, "whatsNew"), true);
  assert.equal(await page.evaluate(() => document.getElementById("sidebar").classList.contains("open")), false, "the sidebar closes");
  await page.click("#newClose");
  assert.equal(await isOpen(page, "whatsNew"), false);
});

test("desktop build: the About line shows the core's version, and the source link goes through reveal", async () => {
  const page = await open(desktop({ stored: { "sv.consent": "everywhere" } }));
  await page.waitForFunction(() => /7\.8\.9/.test(document.getElementById("aboutLine").textContent));
  assert.equal((await page.textContent("#aboutLine")).trim(), "Sorvane 7.8.9 · desktop app");
  await page.click("#menuBtn");
  await page.waitForSelector("#sidebar.open");
  await page.click("#sourceLink");
  const reveal = (await page.evaluate(() => window.__calls)).filter((c) => c.command === "reveal");
  assert.deepEqual(reveal, [{ command: "reveal", args: { path: null, url: "https://github.com/sorvane/sorvane" } }]);
  await page.waitForFunction(() => document.getElementById("toast").textContent === "no file manager answered");
  assert.deepEqual(page.context().pages(), [page], "no tab or window opens");
  assert.equal(new URL(page.url()).pathname, "/", "the page stays where it is");
});

test("desktop build: the chain runs tour, What's new, then the consent question for this computer", async () => {
  // First start: the tour, then the question a moment after it closes.
  let page = await open(desktop({ firstVisit: true }));
  assert.equal((await tour(page)).open, true);
  assert.equal(await isOpen(page, "consent"), false);
  await watchDialogs(page);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.getElementById("consent").open);
  const wait = await gap(page, ["welcome", "closed"], ["consent", "opened"]);
  assert.ok(wait >= 245, "the key that closed the tour cannot reach the question: " + wait + " ms");

  // An upgrade: tour, What's new, then the question.
  page = await open(desktop({ firstVisit: true, stored: { "sv.seenVersion": "0.2.0" } }));
  await watchDialogs(page);
  await page.click("#wSkip");
  await page.waitForFunction(() => document.getElementById("whatsNew").open);
  assert.equal(await isOpen(page, "consent"), false);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.getElementById("consent").open);
  assert.ok((await gap(page, ["welcome", "closed"], ["whatsNew", "opened"])) >= 245);
  assert.ok((await gap(page, ["whatsNew", "closed"], ["consent", "opened"])) >= 245);

  // Tour turned off and the version unchanged: the question alone, shortly after start.
  page = await open(desktop());
  await page.waitForFunction(() => document.getElementById("consent").open);
  assert.equal((await tour(page)).open, false);
  assert.equal(await isOpen(page, "whatsNew"), false);

  // Consent remembered: straight to the search field.
  page = await open(desktop({ stored: { "sv.consent": "everywhere" } }));
  await pause(500);
  assert.equal(await isOpen(page, "consent"), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), "q");

  // Free up space leads into Clean up and no question follows.
  page = await open(desktop({ firstVisit: true }));
  await page.click("#wToClean");
  await page.click("#wNext");
  await page.click("#wClean");
  await pause(500);
  assert.equal(await isOpen(page, "clean"), true);
  assert.equal(await isOpen(page, "consent"), false);
});

test("the real app's first start: the tour, then the consent question; later starts go straight to the search field; About names the core's version", async () => {
  const home = makeFixture();
  const core = await startCore({ fixture: home });
  try {
    assert.equal(PAGE_VERSION, PROJECT_VERSION, "the page and the application carry one version");
    const page = await open({ core, firstVisit: true });
    assert.equal((await tour(page)).open, true);
    await page.waitForFunction(() => / · desktop app$/.test(document.getElementById("aboutLine").textContent));
    assert.equal((await page.textContent("#aboutLine")).trim(), `Sorvane ${PROJECT_VERSION} · desktop app`);
    await page.check("#wNever");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.getElementById("consent").open);
    assert.equal(await isOpen(page, "whatsNew"), false);

    assert.equal(await page.textContent("#consentTitle"), "Allow Sorvane to search this computer?");

    // The next start with the tour turned off goes straight to the question; once allowed for this
    // computer, the start after that goes straight to the search field.
    await page.reload();
    await page.waitForFunction(() => document.getElementById("consent").open);
    assert.equal((await tour(page)).open, false);
    assert.equal(await page.isChecked("#consentRemember"), true);
    await page.click("#consentYes");
    await page.reload();
    await pause(500);
    assert.equal(await isOpen(page, "consent"), false);
    assert.equal((await tour(page)).open, false);
    assert.equal(await page.evaluate(() => document.activeElement.id), "q");
  } finally {
    await core.close();
    home.remove();
  }
});
