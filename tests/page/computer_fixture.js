// A small computer for the desktop build's tests: files in the home folder, a Chrome-schema History
// database, a Trash filled by trash-cli, and a running program whose name holds "budget".
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync, spawn } = require("node:child_process");
const { makeFixture, startCore } = require("./core_bridge");

// Chrome keeps visit times in microseconds since 1601-01-01.
const CHROME_EPOCH_OFFSET_MS = 11644473600000;
function chromeTime(ms) {
  return (ms + CHROME_EPOCH_OFFSET_MS) * 1000;
}

const HISTORY_SCHEMA = `
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
INSERT INTO meta VALUES('version','70');
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT,url INTEGER NOT NULL,visit_time INTEGER NOT NULL,from_visit INTEGER,transition INTEGER DEFAULT 0 NOT NULL,segment_id INTEGER,visit_duration INTEGER DEFAULT 0 NOT NULL);
`;

function writeHistory(configDir, pages) {
  const profile = path.join(configDir, "google-chrome", "Default");
  fs.mkdirSync(profile, { recursive: true });
  const quote = (text) => "'" + String(text).replace(/'/g, "''") + "'";
  const rows = pages.map((p) => `INSERT INTO urls(url, title, visit_count, last_visit_time) VALUES (${quote(p.url)}, ${quote(p.title)}, 1, ${chromeTime(p.t)});`);
  const sql = HISTORY_SCHEMA + rows.join("\n") + "\nINSERT INTO visits(url, visit_time) SELECT id, last_visit_time FROM urls;\n";
  execFileSync("sqlite3", [path.join(profile, "History")], { input: sql });
}

// Moves files of the home folder to the fixture's Trash the way a user's own tools do.
function trashFiles(fixture, relatives) {
  const env = { ...process.env, HOME: fixture.home, XDG_DATA_HOME: fixture.data };
  execFileSync("trash-put", relatives.map((r) => path.join(fixture.home, r)), { env });
}

// A long sleep started under a name of our choosing, so the process list shows that name.
function startNamedProgram(fixture, name) {
  const dir = path.join(fixture.root, "programs");
  fs.mkdirSync(dir, { recursive: true });
  const link = path.join(dir, name);
  if (!fs.existsSync(link)) fs.symlinkSync(fs.realpathSync("/bin/sleep"), link);
  const child = spawn(link, ["600"], { stdio: "ignore" });
  const stop = () => child.kill("SIGKILL");
  // A suite that ends early still takes its program with it.
  process.once("exit", stop);
  return { name, pid: child.pid, stop };
}

// The computer the page searches: returns what a test checks the rows against.
function furnish(fixture) {
  const now = Date.now();
  const files = {
    sheet: fixture.write("Documents/budget-2026.xlsx", "year,total\n2026,1200\n"),
    summary: fixture.write("Documents/budgets-overview.txt", "Every budget in one place.\n"),
    notes: fixture.write("Projects/atlas/budget-notes.md", "# Notes\n"),
    other: fixture.write("Pictures/holiday.jpg", "not really a picture")
  };
  fixture.write("Documents/quarterly-budget-old.ods", "old");
  trashFiles(fixture, ["Documents/quarterly-budget-old.ods"]);
  writeHistory(fixture.config, [
    { url: "https://planner.example/budget?session=secret", title: "Budget planner", t: now - 3600000 },
    { url: "https://news.example/today", title: "Morning news", t: now - 7200000 }
  ]);
  // Unique per run, since other runs may share the machine's process list; at most 15 characters.
  const program = startNamedProgram(fixture, "budgetproc" + String(process.pid % 100000).padStart(5, "0"));
  return { files, program, trashed: "quarterly-budget-old.ods", historyTitle: "Budget planner" };
}

// The home walk starts with the first status; tests wait for it to finish so every search sees it all.
async function waitForHomeWalk(core, home) {
  await core.request("status", {});
  for (let i = 0; i < 200; i++) {
    const [, done] = await core.request("place_progress", { path: home });
    if (done) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error("the home walk did not finish");
}

// A real plocate database of the fixture's home folder, so the system index answers.
function indexHome(fixture) {
  const db = path.join(fixture.root, "plocate.db");
  execFileSync("updatedb", ["-o", db, "-U", fixture.home, "-l", "0", "--prunepaths", "", "--prunefs", ""]);
  return db;
}

// One furnished computer and its real core for a whole test file: answered by the home walk (done before
// the first test) or, with `index`, by a plocate database; a page is opened on it with `open`'s options
// unless `open` is null. `assign` receives { home, computer, core, suite, page } once ready and may
// finish the set-up (awaited before the first test); at the end
// the page must have logged nothing but `expectedProblems`, and everything is stopped and removed.
function shareComputer(assign, { index = false, open = {}, expectedProblems = [] } = {}) {
  const { before, after } = require("node:test");
  const assert = require("node:assert/strict");
  const { startSuite } = require("./harness");
  const shared = {};
  before(async () => {
    shared.home = makeFixture();
    shared.computer = furnish(shared.home);
    shared.core = await startCore(index ? { fixture: shared.home, index: indexHome(shared.home) } : { fixture: shared.home });
    if (!index) await waitForHomeWalk(shared.core, shared.home.home);
    shared.suite = await startSuite();
    if (open) shared.page = await shared.suite.open({ core: shared.core, ...open });
    await assign(shared);
  });
  after(async () => {
    if (shared.page) assert.deepEqual(shared.page.problems.filter((p) => !expectedProblems.includes(p)), []);
    await shared.suite.close();
    await shared.core.close();
    shared.computer.program.stop();
    shared.home.remove();
  });
}

module.exports = { furnish, waitForHomeWalk, writeHistory, trashFiles, indexHome, shareComputer };
