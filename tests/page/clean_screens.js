// What a person reads off the clean-up screens, shared by the clean-up page tests.
"use strict";
const fs = require("node:fs");

const AXE = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

// The results step as text: summary lines, the open view, each set with its rows, the selection bar.
function readClean(page) {
  return page.evaluate(() => {
    const row = (label) => ({
      path: label.querySelector(".cl-path").textContent,
      ticked: label.querySelector("input").checked,
      box: label.querySelector("input").getAttribute("aria-label"),
      stays: !!label.querySelector(".cl-stays"),
      struck: getComputedStyle(label.querySelector(".cl-path")).textDecorationLine === "line-through",
      meta: label.querySelector(".cl-meta").textContent
    });
    const tab = document.querySelector('#clResults [role=tab][aria-selected="true"]');
    return {
      summary: Array.from(document.querySelectorAll("#clSummary p")).map((p) => p.textContent),
      warn: (document.querySelector("#clSummary .cl-warn") || {}).textContent || null,
      tab: tab ? tab.textContent : null,
      sets: Array.from(document.querySelectorAll("#clDup .cl-set")).map((set) => ({
        head: set.querySelector(".cl-set-head").textContent,
        rows: Array.from(set.querySelectorAll(".cl-row")).map(row)
      })),
      dupText: document.getElementById("clDup").textContent,
      bigRows: Array.from(document.querySelectorAll("#clBig .cl-row")).map(row),
      selText: document.getElementById("clSelText").textContent,
      autoHidden: document.getElementById("clAuto").hidden,
      moveDisabled: document.getElementById("clMove").disabled,
      moveText: document.getElementById("clMove").textContent
    };
  });
}

// Ticks or unticks one row's box by clicking it, as a person would.
async function setRow(page, path, on) {
  const box = page.locator("#clResults .cl-view:not([hidden]) input[type=checkbox]").filter({ has: page.locator("xpath=.") });
  const all = await box.all();
  for (const b of all) {
    if ((await b.getAttribute("data-path")) !== path) continue;
    if ((await b.isChecked()) !== on) await b.click();
    return;
  }
  throw new Error("no box for " + path);
}

function readConfirm(page) {
  return page.evaluate(() => ({
    title: document.getElementById("clConfirmTitle").textContent,
    text: document.querySelector("#clConfirmBody p").textContent,
    items: Array.from(document.querySelectorAll("#clConfirmBody li")).map((li) => li.textContent),
    demoNote: !!document.querySelector("#clConfirm .web-only") && getComputedStyle(document.querySelector("#clConfirm .web-only")).display !== "none",
    yes: document.getElementById("clConfirmYes").textContent,
    focused: document.activeElement.id
  }));
}

// Serious and critical findings of axe-core on the page as it stands.
async function audit(page) {
  await page.evaluate(AXE);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => v.id + ": " + v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(" | "));
  });
}

module.exports = { readClean, setRow, readConfirm, audit };
