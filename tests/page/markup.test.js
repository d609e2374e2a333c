// The page's one way to build markup, without a browser: base.js runs in Node, and its template
// helper is held to escaping every value put into markup, in text and in attributes, while markup it
// built itself passes through once. Then every page script is read to see that markup reaches the
// page only through that helper.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { DIST, loadedScripts } = require("./page_files");

function loadBase() {
  const context = vm.createContext({ navigator: {} });
  context.window = context;
  vm.runInContext(fs.readFileSync(path.join(DIST, "base.js"), "utf8"), context, { filename: "base.js" });
  return context.Sorvane;
}
const { html, joinHtml, setHtml } = loadBase();
const text = (markup) => String(markup);

const LONG_PATH = "/home/alex/" + "Client projects 2026/".repeat(9) + "report.txt"; // over 200 characters

test("every value put into markup is escaped, in text and in a quoted attribute", () => {
  const cases = [
    ['<img src=x onerror="alert(1)">', "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;"],
    ["\"><script>alert('x')</script>", "&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"],
    ["Odd & \"quoted\" 'names'", "Odd &amp; &quot;quoted&quot; &#39;names&#39;"],
    ["caf\uFFFD.txt", "caf\uFFFD.txt"],
    ["&amp; is already escaped", "&amp;amp; is already escaped"],
    [LONG_PATH, LONG_PATH],
    [42, "42"],
    [true, "true"],
    [null, ""],
    [undefined, ""]
  ];
  assert.ok(LONG_PATH.length > 200);
  for (const [value, escaped] of cases) {
    assert.equal(text(html`<b title="${value}">${value}</b>`), `<b title="${escaped}">${escaped}</b>`, String(value));
  }
});

test("markup the helper built goes in as it is, once; a look-alike object does not", () => {
  const bold = html`<b>${"a<b"}</b>`;
  assert.equal(text(bold), "<b>a&lt;b</b>");
  assert.equal(text(html`<p>${bold}</p>`), "<p><b>a&lt;b</b></p>", "not escaped a second time");
  assert.equal(text(html`<p>${html`${html`<i>x</i>`}`}</p>`), "<p><i>x</i></p>", "nested markup stays markup");
  // Only markup the helper made is trusted: anything else that prints as markup is text.
  const lookAlike = { text: "<i>x</i>", toString: () => "<i>x</i>" };
  assert.equal(text(html`<p>${lookAlike}</p>`), "<p>&lt;i&gt;x&lt;/i&gt;</p>");
  assert.equal(text(html`<p>${"<i>x</i>"}</p>`), "<p>&lt;i&gt;x&lt;/i&gt;</p>");
});

test("a list puts in each of its values, text escaped and markup kept; joinHtml puts a text between them", () => {
  const items = ["<a>", html`<i>b</i>`, ["c&", html`<u>d</u>`]];
  assert.equal(text(html`<li>${items}</li>`), "<li>&lt;a&gt;<i>b</i>c&amp;<u>d</u></li>");
  assert.equal(text(html`${[]}`), "");
  assert.equal(text(joinHtml([html`<kbd>Ctrl</kbd>`, "<Shift>", html`<kbd>Space</kbd>`], " + ")), "<kbd>Ctrl</kbd> + &lt;Shift&gt; + <kbd>Space</kbd>");
  assert.equal(text(joinHtml(["a", "b"], "<&>")), "a&lt;&amp;&gt;b", "the separator is text too");
  // A joined list is markup: put into more markup, it is not escaped again.
  assert.equal(text(html`<p>${joinHtml(["x<y", html`<b>z</b>`], ", ")}</p>`), "<p>x&lt;y, <b>z</b></p>");
});

test("setHtml takes only markup the helper built", () => {
  const element = { innerHTML: "" };
  setHtml(element, html`<p>${"<img onerror=x>"}</p>`);
  assert.equal(element.innerHTML, "<p>&lt;img onerror=x&gt;</p>");
  for (const wrong of ["<p>text</p>", { text: "<p>x</p>" }, null, 7]) {
    assert.throws(() => setHtml(element, wrong), (error) => error.name === "TypeError", String(wrong));
  }
  assert.equal(element.innerHTML, "<p>&lt;img onerror=x&gt;</p>", "a refused value changes nothing");
});

test("every page script puts markup into the page only through setHtml, and none escapes by hand", () => {
  const scripts = loadedScripts("index.html").filter((name) => !/^https?:/.test(name));
  assert.ok(scripts.includes("base.js") && scripts.length > 10, scripts.join(" "));
  const MARKUP_DOORS = /\.(innerHTML|outerHTML)\s*\+?=|insertAdjacentHTML\s*\(|document\.write(ln)?\s*\(/g;
  const found = [];
  for (const name of scripts) {
    const source = fs.readFileSync(path.join(DIST, name), "utf8");
    const doors = source.match(MARKUP_DOORS) || [];
    // base.js holds the one door: setHtml's own assignment.
    const allowed = name === "base.js" ? 1 : 0;
    if (doors.length !== allowed) found.push(name + ": " + doors.join(", "));
    if (name !== "base.js" && /\besc\s*\(|sv\.esc\b/.test(source)) found.push(name + ": escapes by hand");
  }
  assert.deepEqual(found, [], "write markup with html`...` and put it in with setHtml(element, markup) from base.js");
});
