// The desktop build in Chromium: a real core host (build/sorvane-core) behind the shell's script
// interface, so the real page talks to the real core.
//
//   const home = makeFixture();                       // temporary HOME, XDG_CONFIG_HOME, XDG_DATA_HOME
//   const core = await startCore({ fixture: home });  // no system index: the home walk answers
//   const page = await suite.open({ core });          // harness option: injects window.__SV_SHELL__
//   core.calls                                        // every invoke: { cmd, args, at, time } (at: ms, monotonic;
//                                                     //   time: Date.now() when the page's call arrived)
//   core.delay = (cmd, args) => 0;                    // hold an answer back this many ms, or until a promise settles
//   core.answer = (cmd, args) => undefined;           // or { ok } / { err }: the test answers instead
//   await core.request("place_progress", { path })    // ask the core directly, outside the page
//   await core.emit(page, "sv-focus")                 // an event from the shell
//   core.launchSearch = "budget"                      // the window opened to search for these words
//   await core.close(); home.remove();
//
// startCore options: `fixture` (from makeFixture), `env` (more variables, e.g. LOCATE_PATH), `index`
// (a plocate database path: the system index answers; default none, so the home walk answers even on a
// machine whose own locate database exists), `bin` (folders put first on PATH, e.g. a fake xdg-open).
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const readline = require("node:readline");
const { spawn } = require("node:child_process");

const CORE = process.env.SORVANE_CORE || path.resolve(__dirname, "../../build/sorvane-core");
const INDEX_PROGRAMS = new Set(["plocate", "mlocate", "locate"]);

// A temporary home for one suite; never the real user's files.
function makeFixture() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "sv-page-"));
  const dirs = { root, home: path.join(root, "home"), config: path.join(root, "config"), data: path.join(root, "data") };
  for (const dir of [dirs.home, dirs.config, dirs.data]) fs.mkdirSync(dir, { recursive: true });
  return {
    ...dirs,
    // Writes a file under the home folder, making its folders; returns its full path.
    write(relative, content = "") {
      const full = path.join(dirs.home, relative);
      fs.mkdirSync(path.dirname(full), { recursive: true });
      fs.writeFileSync(full, content);
      return full;
    },
    remove() {
      fs.rmSync(root, { recursive: true, force: true });
    }
  };
}

// The machine's programs minus the locate family, so the core finds no system index unless given one.
function pathWithoutIndex(root) {
  const dir = path.join(root, "sysbin");
  if (fs.existsSync(dir)) return dir;
  fs.mkdirSync(dir);
  for (const from of (process.env.PATH || "/usr/bin:/bin").split(":")) {
    let names;
    try {
      names = fs.readdirSync(from);
    } catch {
      continue;
    }
    for (const name of names) {
      if (INDEX_PROGRAMS.has(name) || fs.existsSync(path.join(dir, name))) continue;
      fs.symlinkSync(path.join(from, name), path.join(dir, name));
    }
  }
  return dir;
}

function coreEnvironment({ fixture, env = {}, index = null, bin = [] }) {
  if (!fixture) throw new Error("startCore needs a fixture (makeFixture()): tests never touch the real home");
  const system = index ? process.env.PATH || "/usr/bin:/bin" : pathWithoutIndex(fixture.root);
  const result = {
    PATH: [...bin, system].join(":"),
    HOME: fixture.home,
    XDG_CONFIG_HOME: fixture.config,
    XDG_DATA_HOME: fixture.data,
    LANG: "C.UTF-8",
    ...env
  };
  if (index) result.LOCATE_PATH = index;
  return result;
}

async function startCore(options) {
  if (!fs.existsSync(CORE)) throw new Error(`no core host at ${CORE}: build it first (ninja -C build sorvane-core)`);
  const child = spawn(CORE, [], { env: coreEnvironment(options), stdio: ["pipe", "pipe", "inherit"] });
  const waiting = new Map();
  let nextId = 1;
  let exited = null;
  const started = Date.now();

  readline.createInterface({ input: child.stdout }).on("line", (line) => {
    const answer = JSON.parse(line);
    const resolve = waiting.get(answer.id);
    if (!resolve) return;
    waiting.delete(answer.id);
    resolve(answer);
  });
  child.on("exit", (code, signal) => {
    exited = signal || code;
    for (const resolve of waiting.values()) resolve({ err: `the core host stopped (${exited})` });
    waiting.clear();
  });

  // One request to the host; answers { ok } or { err } as the host wrote it.
  function send(cmd, args) {
    if (exited !== null) return Promise.resolve({ err: `the core host stopped (${exited})` });
    const id = nextId++;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      child.stdin.write(JSON.stringify({ id, cmd, args: args || {} }) + "\n");
    });
  }

  const core = {
    calls: [],
    delay: () => 0,
    answer: () => undefined,
    env: coreEnvironment(options),

    // What the page's invoke reaches: recorded, maybe answered by the test, maybe held back.
    async fromPage(cmd, args) {
      core.calls.push({ cmd, args, at: Date.now() - started, time: Date.now() });
      const own = core.answer(cmd, args);
      const answer = own === undefined ? await send(cmd, args) : own;
      const wait = core.delay(cmd, args);
      if (wait && typeof wait.then === "function") await wait;
      else if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
      return "err" in answer ? { err: answer.err } : { ok: answer.ok };
    },

    async request(cmd, args) {
      const answer = await send(cmd, args);
      if ("err" in answer) throw new Error(answer.err);
      return answer.ok;
    },

    callsOf(cmd) {
      return core.calls.filter((call) => call.cmd === cmd);
    },

    emit(page, event) {
      return page.evaluate((name) => window.__svShellEmit(name), event);
    },

    async close() {
      if (exited !== null) return;
      const done = new Promise((resolve) => child.once("exit", resolve));
      child.stdin.end();
      const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
      await done;
      clearTimeout(timer);
    }
  };
  return core;
}

// Defines window.__SV_SHELL__ in every page of the context, as the window's injected script does:
// invoke resolves with the answer or rejects with the core's sentence as a plain string;
// launchSearch is the text the window was opened to search for, or null.
async function attachCore(context, core) {
  await context.exposeBinding("__svCoreInvoke", (_source, cmd, args) => core.fromPage(cmd, args));
  await context.addInitScript((launchSearch) => {
    const handlers = {};
    Object.defineProperty(window, "__svShellEmit", {
      value: (event) => (handlers[event] || []).forEach((handler) => handler())
    });
    window.__SV_SHELL__ = Object.freeze({
      invoke: (command, args) => window.__svCoreInvoke(command, args).then((answer) => ("err" in answer ? Promise.reject(answer.err) : answer.ok)),
      listen(event, handler) {
        (handlers[event] = handlers[event] || []).push(handler);
      },
      launchSearch
    });
  }, core.launchSearch == null ? null : core.launchSearch);
}

module.exports = { makeFixture, startCore, attachCore, CORE };
