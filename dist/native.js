// The desktop bridge: in the Sorvane window, SV_NATIVE calls the core's commands through the shell's
// script interface; each method sends exactly its command's argument keys and returns its promise,
// which rejects with the core's sentence. In a plain browser tab the interface is absent and this
// defines nothing.
(function () {
  'use strict';
  var shell = window.__SV_SHELL__;
  if (!shell || typeof shell.invoke !== 'function') return;

  function call(command, args) {
    return shell.invoke(command, args || {});
  }
  // Loaded in the page's head, the bridge asks for the status at once: the core starts its work
  // (listing the home folder when there is no index) while the page is still being laid out, and
  // the page's first status() takes this answer.
  var firstStatus = call('status');
  firstStatus.then(null, function () {});
  // A path the core sent with its exact bytes beside it (a name that is not valid text) goes back
  // with them, untouched; other paths send just their text.
  function pathArgs(path, pathBytes) {
    var args = { path: path };
    if (pathBytes != null) args.path_bytes = pathBytes;
    return args;
  }

  var native = {
    locate: function (query, sources, scope) {
      return call('locate', { query: query, sources: sources, limit: 400, scope: scope == null ? null : scope });
    },
    places: function () { return call('places'); },
    pickFolder: function () { return call('pick_folder'); },
    placeProgress: function (path, pathBytes) { return call('place_progress', pathArgs(path, pathBytes)); },
    forget: function () { return call('forget'); },
    preview: function (path, pathBytes) { return call('preview', pathArgs(path, pathBytes)); },
    reveal: function (path, url, pathBytes) {
      var args = pathArgs(path == null ? null : path, path == null ? null : pathBytes);
      args.url = url == null ? null : url;
      return call('reveal', args);
    },
    status: function () {
      var answer = firstStatus || call('status');
      firstStatus = null;
      return answer;
    },
    setupTabs: function () { return call('setup_tabs'); },
    restore: function (ids) { return call('trash_restore', { ids: ids }); },
    openBin: function () { return call('open_bin'); },
    // The words the window was opened to search for by the desktop's search box, or null.
    launchSearch: typeof shell.launchSearch === 'string' && shell.launchSearch.trim() ? shell.launchSearch : null,
    onFocusRequest: function (handler) {
      if (typeof shell.listen === 'function') shell.listen('sv-focus', handler);
    },
    // Words handed over by a later start (the desktop's search box while the window is open).
    onSearchRequest: function (handler) {
      if (typeof shell.listenForSearch === 'function') shell.listenForSearch(handler);
    },
    cleanup: Object.freeze({
      scan: function (path) { return call('cleanup_scan', { path: path }); },
      progress: function () { return call('cleanup_progress'); },
      stop: function () { return call('cleanup_stop'); },
      trash: function (items) { return call('cleanup_trash', { items: items }); }
    })
  };

  document.documentElement.classList.add('native');
  window.SV_NATIVE = Object.freeze(native);
})();
