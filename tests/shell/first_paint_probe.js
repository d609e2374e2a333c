// The first-paint probe's user script: from the start of the document until it has loaded, it notes
// what the page would paint each time the parser adds to it and at each animation frame, then reports
// those states to the probe. Rendered text only (innerText), so hidden elements do not count.
(function () {
  "use strict";
  var states = [];
  function note(when) {
    var shown = Array.prototype.filter.call(document.querySelectorAll(".web-only"), function (el) {
      return el.getClientRects().length > 0;
    });
    states.push({
      when: when,
      native: document.documentElement.classList.contains("native"),
      // The scripts at the end of the body have begun (the bridge in the head runs before any of it).
      pageScript: typeof window.Sorvane !== "undefined",
      hero: !!document.getElementById("hero"),
      text: document.body ? document.body.innerText : "",
      webOnlyShown: shown.map(function (el) {
        return el.id || el.className;
      })
    });
  }
  var shellAtStart = !!(window.__SV_SHELL__ && typeof window.__SV_SHELL__.invoke === "function");
  new MutationObserver(function () {
    note("parse");
  }).observe(document, { childList: true, subtree: true });
  function frame() {
    note("frame");
    if (document.readyState !== "complete") requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
  window.addEventListener("load", function () {
    note("load");
    var report = JSON.stringify({ shellAtStart: shellAtStart, states: states });
    window.webkit.messageHandlers.probe.postMessage(report);
  });
})();
