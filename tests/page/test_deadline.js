// Loaded before a page suite (node --require): every test gets a deadline unless it sets its own, so a
// test that hangs fails with its name. The suite's own deadline is run_suites.js's.
"use strict";
const nodeTest = require("node:test");

const TEST_MS = Number(process.env.SORVANE_PAGE_TEST_MS) || 240000;

// test([name][, options][, fn]): the deadline joins the options, or becomes them.
function withDeadline(define) {
  return function (...args) {
    const at = args.findIndex((arg) => arg !== null && typeof arg === "object");
    if (at >= 0) args[at] = { timeout: TEST_MS, ...args[at] };
    else args.splice(typeof args[0] === "string" ? 1 : 0, 0, { timeout: TEST_MS });
    return define.apply(this, args);
  };
}
nodeTest.test = withDeadline(nodeTest.test);
