// Runs every page suite (each *.test.js file) in its own Node process, two at a time, each under a
// deadline and each test in it under its own (test_deadline.js), so a hang fails with its name and the
// rest still run.
// Usage: node run_suites.js [file.test.js ...]   (default: every *.test.js here)
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const SUITE_SECONDS = 900;
const PARALLEL = 2;

const here = __dirname;
const files = process.argv.length > 2 ? process.argv.slice(2) : fs.readdirSync(here).filter((name) => name.endsWith(".test.js")).sort();

// One suite: its output is held and printed whole, so two suites never interleave their lines.
function runSuite(file) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ["--require", "./test_deadline.js", file], { cwd: here, stdio: ["ignore", "pipe", "pipe"], detached: true });
    const out = [];
    child.stdout.on("data", (chunk) => out.push(chunk));
    child.stderr.on("data", (chunk) => out.push(chunk));
    let late = false;
    const deadline = setTimeout(() => {
      late = true;
      try {
        process.kill(-child.pid, "SIGKILL"); // the suite and the browsers it started
      } catch (e) {
        /* already gone */
      }
    }, SUITE_SECONDS * 1000);
    child.on("close", (code) => {
      clearTimeout(deadline);
      process.stdout.write("-- " + file + "\n" + Buffer.concat(out).toString());
      if (late) process.stdout.write("page suite " + file + " did not finish within " + SUITE_SECONDS + " s; stopped\n");
      resolve(code === 0 && !late ? null : file);
    });
  });
}

async function main() {
  const queue = files.slice();
  const failed = [];
  const worker = async () => {
    while (queue.length) {
      const failure = await runSuite(queue.shift());
      if (failure) failed.push(failure);
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL, files.length) }, worker));
  if (failed.length) {
    process.stdout.write("page suites failed: " + failed.sort().join(" ") + "\n");
    process.exit(1);
  }
  process.stdout.write("page suites: all " + files.length + " passed\n");
}

main();
