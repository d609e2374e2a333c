// Helpers for the desktop build's search tests: keys typed inside the page, and waits on what the
// bridge received and what the list shows.
"use strict";

// Sets the search field to each text in turn, `gap` ms apart, each as one input event; the page's own
// timers order these steps, so a gap under the page's pause stays under it however busy the machine.
// Answers Date.now() at the last step.
function editInPage(page, texts, gap = 20) {
  return page.evaluate(
    ({ texts, gap }) =>
      new Promise((resolve) => {
        const field = document.getElementById("q");
        let i = 0;
        const step = () => {
          field.value = texts[i++];
          field.dispatchEvent(new Event("input", { bubbles: true }));
          if (i === texts.length) resolve(Date.now());
          else setTimeout(step, gap);
        };
        step();
      }),
    { texts, gap }
  );
}

// "b", "bu", ... "budget": the field after each key of a word typed into an empty field.
function keystrokes(word) {
  return Array.from(word, (_, i) => word.slice(0, i + 1));
}

async function until(check, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

function locates(core) {
  return core.callsOf("locate");
}

// Waits until the page has sent `count` locate requests in all; answers them.
function untilLocates(core, count) {
  return until(() => locates(core).length >= count && locates(core), count + " locate requests");
}

function rowNames(page) {
  return page.$$eval("#results .row .rname", (els) => els.map((e) => e.textContent));
}

async function untilRows(page, check, what) {
  return until(async () => {
    const names = await rowNames(page);
    return check(names) ? names : null;
  }, what);
}

// Lets answers already on their way reach the page and the page redraw.
function settle(page, ms = 400) {
  return page.evaluate((wait) => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, wait))), ms);
}

// A gate that holds the bridge's answers until released.
function gate() {
  let open;
  const held = new Promise((resolve) => (open = resolve));
  return { held, open: () => open() };
}

module.exports = { editInPage, keystrokes, until, locates, untilLocates, rowNames, untilRows, settle, gate };
