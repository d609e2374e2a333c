// What a person would find wrong with the page as it stands in the window: sideways scrolling, buttons
// and links off the edge or hidden under something else, a toast that cannot be read, map labels that
// leave their drawing or lie on each other. Each function runs inside the page and answers sentences.
"use strict";

// Every fault of the page's layout as it stands. `toast`: a toast was just raised and must be readable.
function layoutFaults(toast) {
  const faults = [];
  const width = document.documentElement.clientWidth;
  const height = window.innerHeight;
  const describe = (el) => {
    const text = (el.getAttribute("aria-label") || el.textContent || "").trim().replace(/\s+/g, " ").slice(0, 40);
    return el.tagName.toLowerCase() + (el.id ? "#" + el.id : "") + (text ? " “" + text + "”" : "");
  };
  const scroller = document.scrollingElement;
  if (scroller.scrollWidth > width) faults.push("the page scrolls sideways: " + scroller.scrollWidth + " px in " + width + " px");

  // With a modal dialog open, only the top one can be used; everything else lies under its backdrop.
  // The open sidebar (over its scrim) and the open scope menu likewise stand for the page while open.
  const modals = Array.from(document.querySelectorAll("dialog[open]")).filter((d) => d.matches(":modal"));
  const sidebar = document.querySelector("#sidebar.open");
  const menu = document.querySelector("#scopeMenu:not([hidden])");
  const scope = modals.length ? modals[modals.length - 1] : sidebar || menu || document;
  // The nearest fixed or sticky box around a node (a bar, a dialog's foot), or null.
  const fixedLayer = (el) => {
    for (let node = el; node && node !== document.body; node = node.parentElement) {
      const position = getComputedStyle(node).position;
      if (position === "fixed" || position === "sticky") return node;
    }
    return null;
  };
  // Whether the box that scrolls an element vertically (a dialog, the sidebar, the page) can move it.
  const canScroll = (el) => {
    for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
      const overflow = getComputedStyle(node).overflowY;
      if ((overflow === "auto" || overflow === "scroll") && node.scrollHeight > node.clientHeight) return true;
    }
    return scroller.scrollHeight > height;
  };
  // The part of a box its scrolling ancestors let through; an element scrolled away inside its own
  // box (a long list, the hex view, a wide map) is not a fault.
  const visiblePart = (el) => {
    let rect = el.getBoundingClientRect();
    let box = { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
    for (let node = el.parentElement; node && node !== document.body && node !== document.documentElement; node = node.parentElement) {
      const style = getComputedStyle(node);
      if (style.overflowX === "visible" && style.overflowY === "visible") continue;
      const clip = node.getBoundingClientRect();
      if (style.overflowX !== "visible") box = { ...box, left: Math.max(box.left, clip.left), right: Math.min(box.right, clip.right) };
      if (style.overflowY !== "visible") box = { ...box, top: Math.max(box.top, clip.top), bottom: Math.min(box.bottom, clip.bottom) };
    }
    return box;
  };
  const controls = scope.querySelectorAll("a[href], button, [role=button], summary, select");
  for (const el of controls) {
    if (!el.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
    const rect = el.getBoundingClientRect();
    if (rect.width < 1 || rect.height < 1) continue;
    if (el.closest(".vh, .skip")) continue;
    const box = visiblePart(el);
    if (box.right - box.left < 1 || box.bottom - box.top < 1) continue;
    if (rect.left < -0.5 || rect.right > width + 0.5) {
      if (box.left >= -0.5 && box.right <= width + 0.5 && (rect.left < box.left - 0.5 || rect.right > box.right + 0.5)) continue;
      faults.push(describe(el) + " lies outside the window: " + Math.round(rect.left) + " to " + Math.round(rect.right) + " of " + width + " px");
      continue;
    }
    const x = (box.left + box.right) / 2;
    const y = (box.top + box.bottom) / 2;
    if (y < 0 || y >= height) continue; // below the fold: the page scrolls down to it
    const hit = document.elementFromPoint(x, y);
    if (!hit || el === hit || el.contains(hit)) continue;
    // Below 1000 px the preview drawer lies over the results by design; it never covers the bars.
    if (hit.closest("#preview") && el.closest("#stage")) continue;
    // Under a bar that stays put (the top bar, the trust strip, a dialog's foot) while its box scrolls:
    // scrolling uncovers it.
    const cover = fixedLayer(hit);
    if (cover && !cover.contains(el) && cover !== fixedLayer(el) && canScroll(el)) continue;
    faults.push(describe(el) + " is covered at its centre by " + describe(hit));
  }

  if (toast) {
    const el = document.getElementById("toast");
    const rect = el.getBoundingClientRect();
    // The toast lets clicks through; for the look at its centre it must take them for a moment.
    el.style.pointerEvents = "auto";
    const hit = document.elementFromPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    el.style.pointerEvents = "";
    if (!el.classList.contains("show")) faults.push("no toast is showing");
    else if (!hit || !(el === hit || el.contains(hit))) faults.push("the toast “" + el.textContent + "” is covered by " + (hit ? describe(hit) : "nothing"));
    else if (rect.left < 0 || rect.right > width || rect.top < 0 || rect.bottom > height) faults.push("the toast lies outside the window");
  }
  return faults;
}

// Faults of a map drawing: a label outside the drawing, two labels on top of each other, a label
// struck through by an edge. `svgId` names the drawing.
function mapFaults(svgId) {
  const faults = [];
  const svg = document.getElementById(svgId);
  if (!svg || !svg.checkVisibility()) return faults;
  const frame = svg.getBoundingClientRect();
  const texts = Array.from(svg.querySelectorAll("text")).filter((t) => t.textContent.trim() !== "");
  const boxes = texts.map((t) => ({ text: t.textContent, rect: t.getBoundingClientRect() }));
  for (const { text, rect } of boxes) {
    if (rect.left < frame.left - 0.5 || rect.right > frame.right + 0.5 || rect.top < frame.top - 0.5 || rect.bottom > frame.bottom + 0.5) {
      faults.push("“" + text + "” runs out of the drawing");
    }
  }
  for (const band of svg.querySelectorAll(".m-band")) {
    const rect = band.getBoundingClientRect();
    if (rect.left < frame.left - 0.5 || rect.right > frame.right + 0.5 || rect.bottom > frame.bottom + 0.5) faults.push("a lane band runs past the drawing");
  }
  // Glyph boxes include the line's leading; two labels whose ink overlaps share more than 3 px each way.
  const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 3 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 3;
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      if (overlap(boxes[i].rect, boxes[j].rect)) faults.push("“" + boxes[i].text + "” overlaps “" + boxes[j].text + "”");
    }
  }
  // An edge passing through a label: sample each edge and look for points inside a label's box.
  const edges = Array.from(svg.querySelectorAll("path")).filter((p) => getComputedStyle(p).fill === "none");
  const matrix = svg.getScreenCTM();
  for (const edge of edges) {
    const length = edge.getTotalLength();
    const struck = new Set();
    for (let at = 0; at <= length; at += 3) {
      const p = edge.getPointAtLength(at).matrixTransform(matrix);
      for (const { text, rect } of boxes) {
        if (p.x > rect.left + 2 && p.x < rect.right - 2 && p.y > rect.top + 3 && p.y < rect.bottom - 3) struck.add(text);
      }
    }
    for (const text of struck) faults.push("an edge strikes through “" + text + "”");
  }
  // The clean-up map's copies are what a person ticks: each must be in sight without scrolling sideways.
  if (svgId === "clMapSvg") {
    const view = svg.parentElement.getBoundingClientRect();
    for (const copy of svg.querySelectorAll(".cm-copy")) {
      const dot = copy.querySelector("circle").getBoundingClientRect();
      if (dot.left < view.left || dot.right > view.right) faults.push("the copy " + copy.getAttribute("data-path") + " is out of sight to the side");
    }
  }
  return Array.from(new Set(faults));
}

module.exports = { layoutFaults, mapFaults };
