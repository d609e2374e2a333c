// The desktop bridge. In a plain browser tab the shell's interface is absent and this defines nothing.
(function () {
  if (!window.__SV_SHELL__) return;
})();
