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
    placeCount: undefined,
    placeDone: undefined,
    listedPlaces: undefined,
    menuPlaces: undefined,
    upgraded: undefined,
    demoBin: null,
    nativeTimer: 0,
    restoring: null,
    tourSlide: 0
  };

  Object.assign(sv, { state, defaultScope });
})(window.Sorvane);
