// The desktop build on the real core: the page's bridge reaches the core host and back.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startSuite } = require("./harness");
const { makeFixture, startCore } = require("./core_bridge");

let suite;
let home;
let core;
let page;

before(async () => {
  home = makeFixture();
  core = await startCore({ fixture: home });
  suite = await startSuite();
  page = await suite.open({ core });
});
after(async () => {
  assert.deepEqual(page.problems, []);
  await suite.close();
  await core.close();
  home.remove();
});

test("the page asks the real core for its status and gets answers and sentences back", async () => {
  await page.waitForFunction(() => document.documentElement.classList.contains("native"));
  assert.ok(core.callsOf("status").length >= 1);
  assert.equal((await page.evaluate(() => SV_NATIVE.status())).platform, "linux");

  const missing = home.home + "/gone.txt";
  const failure = await page.evaluate((p) => SV_NATIVE.preview(p).then(() => "answered", (e) => typeof e + ": " + e), missing);
  assert.match(failure, /^string: \S/);

  core.answer = (cmd) => (cmd === "pick_folder" ? { ok: "/picked" } : undefined);
  assert.equal(await page.evaluate(() => SV_NATIVE.pickFolder()), "/picked");
  core.answer = () => undefined;
});
