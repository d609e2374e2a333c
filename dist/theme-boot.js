// Sets the theme before the first paint, so the page never flashes the wrong palette.
(function () {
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
