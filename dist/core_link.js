// Requests to the core: one request per pause in typing, and only the latest answer counts.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, state = sv.state, kindOf = sv.kindOf, lastSeg = sv.lastSeg, bareUrl = sv.bareUrl,
    toast = sv.toast, prep = sv.prep;

  // ---- Search bar: asking the core -----------------------------------------------------------------
  // One request per pause in typing; only the answer to the latest request counts. Until it lands,
  // the page keeps showing the previous hits, filtered by the new text.
  var NATIVE_PAUSE_MS = 60;
  function nativeScope() {
    var s = state.scope;
    if (s.type !== "place") return null;
    var scope = { path: s.place.path, indexed: !!s.place.indexed };
    if (s.place.path_bytes != null) scope.path_bytes = s.place.path_bytes;
    return scope;
  }
  function requestKey(text) {
    var s = state.scope;
    return text + "\u0000" + (s.type === "trash" ? "trash" : s.type === "place" ? (s.place.path_bytes || s.place.path) : "*");
  }
  function nativeSources() {
    if (state.scope.type === "trash") return ["trash"];
    return Object.keys(state.native).filter(function (id) {
      return state.native[id];
    });
  }
  function requestNative(text) {
    var key = requestKey(text);
    if (key === state.nativeQ || key === state.nativePending) return;
    var type = state.scope.type;
    if (text && type === "everywhere" && !sv.hasConsent("everywhere")) {
      state.nativeHits = [];
      if (!state.askedEverywhere) sv.askEverywhere();
      return;
    }
    if (type === "trash" && !sv.hasConsent("trash")) {
      state.nativeHits = [];
      return;
    }
    state.nativePending = key;
    // What to send is taken now: a scope or switch change makes a new request that cancels this one.
    var request = { text: text, key: key, inBin: type === "trash", sources: nativeSources(), scope: nativeScope() };
    clearTimeout(state.nativeTimer);
    state.nativeTimer = setTimeout(function () {
      sendNative(request);
    }, NATIVE_PAUSE_MS);
  }
  function sendNative(request) {
    var seq = ++state.nativeSeq;
    if (!request.text && !request.inBin) {
      // An empty query searches nothing, except in the bin, which it lists newest first.
      state.nativeHits = [];
      state.nativeQ = request.key;
      state.nativePending = undefined;
      sv.scheduleSearch();
      return;
    }
    NATIVE.locate(request.text, request.sources, request.scope).then(
      function (answer) {
        if (seq !== state.nativeSeq) return;
        takeAnswer(request.key, answer || {});
      },
      function (error) {
        if (seq !== state.nativeSeq) return;
        state.nativePending = undefined;
        toast("Searching this computer failed: " + error);
        sv.render();
      }
    );
  }
  // The core found a history page by its title or address and a program by its name, none of which
  // its path holds; the page matches later text against the same words, so such hits stay until
  // the next answer instead of vanishing from the list.
  function hitItem(hit) {
    hit.native = true;
    if (!hit.k) hit.k = kindOf(hit.n);
    if (hit.url && hit.n === hit.url) hit.n = bareUrl(hit.url);
    prep(hit);
    if (lastSeg(hit.p) !== hit.n) hit.lp = (hit.p + "\n" + hit.n + (hit.url ? "\n" + hit.url : "")).toLowerCase();
    return hit;
  }
  function takeAnswer(key, answer) {
    state.nativeHits = (Array.isArray(answer.hits) ? answer.hits : []).map(hitItem);
    state.nativeQ = key;
    state.nativePending = undefined;
    state.nativeMs = answer.ms;
    state.nativeErrors = Array.isArray(answer.errors) ? answer.errors : [];
    if (state.nativeErrors.length) console.warn("Sorvane sources: " + state.nativeErrors.join("; "));
    sv.search();
  }
  // Forgets the held and the pending answer, so that the next search asks the core again.
  function refreshNative() {
    state.nativeQ = null;
    state.nativePending = undefined;
    sv.scheduleSearch();
  }

  Object.assign(sv, { requestNative, refreshNative });
})(window.Sorvane);
