// The keyboard: every shortcut in one table, and the rules for which table a key goes to.
(function (sv) {
  "use strict";
  var state = sv.state, $ = sv.$;

  // ---- Keyboard: every shortcut in one table --------------------------------------------------------
  // page: anywhere outside text fields; search: in the search field; tabs: on the result tabs;
  // menu: in the scope menu; map: on a focused map node; tour: while the welcome tour is open.
  var SHORTCUTS = {
    page: {
      "/": function () {
        $("q").focus();
        $("q").select();
      },
      s: sv.toggleSidebar,
      S: sv.toggleSidebar,
      t: sv.flipTheme,
      T: sv.flipTheme,
      "?": sv.openWelcome,
      1: function () {
        if (state.q !== "") sv.setTab("list");
      },
      2: function () {
        if (state.q !== "") sv.setTab("map");
      }
    },
    search: {
      ArrowDown: function () {
        sv.moveSelection(1);
      },
      ArrowUp: function () {
        sv.moveSelection(-1);
      },
      Enter: sv.enterInSearch
    },
    tabs: { ArrowLeft: sv.switchTabByKey, ArrowRight: sv.switchTabByKey },
    menu: {
      ArrowDown: function () {
        sv.moveMenuFocus(1);
      },
      ArrowUp: function () {
        sv.moveMenuFocus(-1);
      },
      Escape: function () {
        sv.closeScopeMenu(true);
      }
    },
    map: {
      Enter: function (event) {
        sv.mapAction(event.target, true);
      },
      " ": function (event) {
        sv.mapAction(event.target, true);
      }
    },
    tour: {
      ArrowRight: function () {
        sv.showSlide(state.tour.slide + 1);
      },
      ArrowLeft: function () {
        sv.showSlide(state.tour.slide - 1);
      }
    },
    cleanTabs: { ArrowLeft: sv.moveCleanTab, ArrowRight: sv.moveCleanTab },
    cleanMap: {
      Enter: function (event) {
        sv.cleanMapAction(event.target, true);
      },
      " ": function (event) {
        sv.cleanMapAction(event.target, true);
      }
    }
  };
  // Escape closes the nearest thing first: the preview, the sidebar, the query, then the bin scope.
  function escapeAction() {
    if (state.openItem) return sv.closePreview();
    if (sv.sidebarOpen()) return sv.closeSidebar();
    if (state.q !== "") {
      sv.setQuery("");
      $("q").focus();
      return;
    }
    if (state.scope.type === "trash") sv.setScope(sv.defaultScope());
  }
  function inTextField(el) {
    if (!el) return false;
    var tag = el.tagName;
    if (tag === "TEXTAREA" || el.isContentEditable) return true;
    if (tag !== "INPUT") return false;
    return ["checkbox", "radio", "button", "submit", "reset", "file", "range", "color"].indexOf(el.type) < 0;
  }
  function runShortcut(table, event) {
    var action = Object.prototype.hasOwnProperty.call(table, event.key) ? table[event.key] : null;
    if (!action) return false;
    event.preventDefault();
    action(event);
    return true;
  }
  function onLocalKey(event) {
    var target = event.target;
    var table = null;
    if ($("welcome").open) table = SHORTCUTS.tour;
    else if (target === $("q")) table = SHORTCUTS.search;
    else if (target.getAttribute && target.getAttribute("role") === "tab" && target.closest("#tabs")) table = SHORTCUTS.tabs;
    else if (target.closest && target.closest("#scopeMenu")) table = SHORTCUTS.menu;
    else if (target.closest && target.closest("#mapSvg")) table = SHORTCUTS.map;
    else if (target.closest && target.closest("#clMapSvg")) table = SHORTCUTS.cleanMap;
    else if (target.getAttribute && target.getAttribute("role") === "tab" && target.closest("#clResults")) table = SHORTCUTS.cleanTabs;
    if (table && !event.altKey && !event.ctrlKey && !event.metaKey && runShortcut(table, event)) event.stopPropagation();
  }
  function onPageKey(event) {
    if (sv.dialogHoldsKeys()) return;
    if (event.key === "Escape") {
      if (sv.anyDialogOpen()) return;
      event.preventDefault(); // the search field would otherwise clear itself too
      if (state.menu.open) return sv.closeScopeMenu(true);
      escapeAction();
      return;
    }
    if (inTextField(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
    runShortcut(SHORTCUTS.page, event);
  }
  function markActive() {
    state.lastActive = Date.now();
  }

  Object.assign(sv, { onLocalKey, onPageKey, markActive });
})(window.Sorvane);
