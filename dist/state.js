// The one state object the page renders from.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE;

  // Where a search looks until another place is chosen: the whole computer, or all the tab holds.
  function defaultScope() {
    return { type: NATIVE ? "everywhere" : "all" };
  }

  // ---- The state ---------------------------------------------------------------------------------
  var state = {
    demo: true,
    folders: [],
    includeHidden: false,
    kind: "all",
    age: "any",
    q: "",
    pq: undefined,
    results: [],
    counts: undefined,
    groups: null,
    shown: 0,
    sel: -1,
    navigated: false,
    tab: "list",
    group: "none",
    ms: undefined,
    recent: [],
    reads: 0,
    readBytes: 0,
    blocked: 0,
    probes: new Set(), // addresses of the page's own network probes
    probesBlocked: 0, // blocked attempts that were one of those probes
    netStatus: "checking",
    lastActive: Date.now(),
    openItem: null,
    objectUrl: null,
    mapToggle: new Map(),
    mapQ: undefined,
    native: { files: true, tabs: true, history: true, proc: true },
    nativeHits: [],
    nativeQ: null,
    nativePending: undefined,
    nativeSeq: 0,
    nativeStatus: null,
    nativeMs: undefined,
    nativeErrors: undefined,
    askedEverywhere: undefined,
    scope: defaultScope(),
    sessionPlaces: [],
    consented: new Set(),
    placeTimer: undefined,
    homeTimer: undefined,
    placeCount: undefined,
    placeDone: undefined,
    listedPlaces: undefined,
    menuPlaces: undefined,
    upgraded: undefined,
    demoBin: null,
    nativeTimer: 0,
    // The folder open or closed on the map as last drawn, by its key.
    mapOpen: new Map(),
    // The bin item the restore question is about.
    restoring: null,
    // The theme on screen; the head script chose it before the page's scripts ran.
    theme: document.documentElement.getAttribute("data-theme") === "dark" ? "dark" : "light",
    // The toast on screen, and the timer that takes it away.
    toast: { shown: false, timer: null },
    // The sidebar: open or closing, and the timer that hides it once it has slid away.
    sidebar: { open: false, hideTimer: null },
    // The scope menu: open or not, the entries it shows, and the ticket of its latest opening.
    menu: { open: false, entries: [], opening: 0 },
    // The browser-only build's note under the field: done once the first query is typed.
    webNoteDone: false,
    // Picked folders: the last id given out, and whether a check of the shown files is running.
    picked: { lastId: 0, checking: false },
    // Dialogs in the order they were opened (the last one still open is on top), and the answer of
    // the consent question on screen (null: none).
    dialogs: { order: [], consentAnswer: null },
    // The welcome tour: the slide on show, and whether it closes quietly into Clean up.
    tour: { slide: 0, quietClose: false },
    // The privacy checks: the ticket of the latest run.
    checks: { run: 0 },
    // Clean up. The page decides what to move and makes sure every duplicate set keeps one copy
    // before anything is sent; the core checks each copy again, byte for byte, before it moves it.
    clean: {
      step: "start", // start, busy or results
      scan: null,
      label: undefined,
      sel: new Map(), // ticked path -> true, in the order ticked
      group: new Map(), // path -> index of its duplicate set
      size: new Map(), // path -> bytes
      skipped: [],
      freed: 0,
      tab: "dup",
      timer: null,
      token: null,
      places: [],
      text: new Map(), // key of a file whose name is not valid text -> its text
      placesAsk: 0, // ticket of the latest listing of places
      moving: false
    }
  };

  Object.assign(sv, { state, defaultScope });
})(window.Sorvane);
