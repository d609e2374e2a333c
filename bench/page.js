// Measures the page in Debian's Chromium; run by bench/page.sh.
"use strict";
const path = require("node:path");
const { launchChromium } = require(path.resolve(__dirname, "../tests/page/harness.js"));
const { serve } = require(path.resolve(__dirname, "../tests/page/server.js"));

const LOADS = 15;
const ROUNDS = 25;
// Every prefix of these, as typed one key at a time: narrow words, a wide one, a filter.
const QUERIES = ["budget", "invoice 2025", "img_", "a", "ext:pdf report"];

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (ms) => ms.toFixed(ms < 10 ? 2 : 1) + " ms";

async function main() {
  const server = await serve(path.resolve(__dirname, "../dist"));
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();

    const starts = { script: [], demo: [], paint: [] };
    for (let i = 0; i < LOADS; i++) {
      await page.goto(server.url + "?load=" + i);
      await page.waitForFunction(() => performance.getEntriesByName("sv-ready").length > 0);
      await page.waitForFunction(() => performance.getEntriesByType("paint").length > 0);
      const t = await page.evaluate(() => {
        const at = (name) => performance.getEntriesByName(name)[0].startTime;
        const paint = performance.getEntriesByType("paint").find((p) => p.name === "first-contentful-paint");
        // The page's own scripts: building the demo computer, then base.js's first line to ready.
        const demo = at("sv-demo-ready") - at("sv-script-start");
        return { script: demo + at("sv-ready") - at("sv-app-start"), demo, paint: paint ? paint.startTime : NaN };
      });
      for (const key of Object.keys(starts)) starts[key].push(t[key]);
    }

    // One search = the input event's handler (parse, match, score, sort, render) plus the layout it causes.
    const samples = await page.evaluate(({ queries, rounds }) => {
      const field = document.getElementById("q");
      const run = [];
      const script = [];
      const pipeline = [];
      const stat = document.getElementById("stat");
      for (let r = 0; r < rounds; r++) {
        for (const query of queries) {
          for (let n = 1; n <= query.length; n++) {
            field.value = query.slice(0, n);
            const t0 = performance.now();
            field.dispatchEvent(new Event("input", { bubbles: true }));
            const t1 = performance.now();
            void document.getElementById("results").offsetHeight;
            const t2 = performance.now();
            script.push(t1 - t0);
            run.push(t2 - t0);
            const shown = /([\d.]+) ms$/.exec(stat.textContent);
            if (shown) pipeline.push(parseFloat(shown[1]));
          }
        }
      }
      // A fixed piece of work, so figures from a busy machine can be read against a quiet one.
      const t0 = performance.now();
      const numbers = [];
      for (let i = 0; i < 200000; i++) numbers.push((i * 2654435761) % 1000003);
      numbers.sort((a, b) => a - b);
      const calibration = performance.now() - t0;
      return { run, script, pipeline, calibration };
    }, { queries: QUERIES, rounds: ROUNDS });

    const searchMs = median(samples.run);
    const scriptMs = median(starts.script);
    console.log(`page: ${samples.run.length} searches over the demo computer (${QUERIES.length} queries typed key by key)`);
    const pipelineMs = median(samples.pipeline);
    console.log(`  search pipeline, parse to sorted and grouped results (median): ${fmt(pipelineMs)}  budget 2 ms  ratio ${(pipelineMs / 2).toFixed(2)}`);
    console.log(`  keystroke to rendered list, 100 rows drawn and laid out (median): ${fmt(searchMs)}  budget 2 ms  ratio ${(searchMs / 2).toFixed(2)}`);
    console.log(`    of which script: ${fmt(median(samples.script))}; 90th percentile of the whole: ${fmt(samples.run.slice().sort((a, b) => a - b)[Math.floor(samples.run.length * 0.9)])}`);
    console.log(`  page script at start (median of ${LOADS} loads): ${fmt(scriptMs)}  budget 50 ms  ratio ${(scriptMs / 50).toFixed(2)}`);
    console.log(`    of which the demo computer: ${fmt(median(starts.demo))}; first contentful paint: ${fmt(median(starts.paint))}`);
    console.log(`  machine calibration (sort 200,000 numbers in the page): ${fmt(samples.calibration)} (scale the figures above by it when the machine is busy)`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
