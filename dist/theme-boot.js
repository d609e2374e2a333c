// Runs in the head, before the first paint: sets the theme, so the page never flashes the wrong
// palette, and marks the desktop build, so the window never shows a frame of the browser build. The
// shell's script interface exists from the start of the document; native.js builds the bridge on it
// later.
(function () {
  var shell = window.__SV_SHELL__;
  if (shell && typeof shell.invoke === "function") document.documentElement.classList.add("native");

  var stored = null;
  try {
    stored = window.localStorage.getItem("sv.theme");
  } catch (e) {
    stored = null;
  }
  var theme = stored;
  if (theme !== "light" && theme !== "dark") {
    var dark = window.matchMedia && window.matchMedia("(prefers-color-scheme: dark)").matches;
    theme = dark ? "dark" : "light";
  }
  document.documentElement.setAttribute("data-theme", theme);
})();
