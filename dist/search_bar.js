// The search bar: the field, the scope button, its menu and the line under it, places, the bin
// scope, and the browser-only build's safety line.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, DEMO = sv.DEMO, KIND_NAME = sv.KIND_NAME, PLACE_ICO = sv.PLACE_ICO, state = sv.state,
    html = sv.html, joinHtml = sv.joinHtml, setHtml = sv.setHtml, nf = sv.nf, binLabel = sv.binLabel, toast = sv.toast, $ = sv.$, DOWNLOAD_URL = sv.DOWNLOAD_URL;

  // ---- Search bar: scope button, scope line, scope menu --------------------------------------------
  function isDefaultScope() {
    return state.scope.type === "everywhere" || state.scope.type === "all";
  }
  function scopeFolder() {
    return sv.findFolder(state.scope.id);
  }
  function scopeLook() {
    var s = state.scope;
    switch (s.type) {
      case "everywhere": return ["🌐", "Everywhere"];
      case "all": return ["🌐", "Everything here"];
      case "demo": return ["🧪", "Demo computer"];
      case "folder": {
        var f = scopeFolder();
        return ["📁", f ? f.name : "Folder"];
      }
      case "place": return [PLACE_ICO[s.place.kind] || "📁", s.place.label];
      case "trash": return ["🗑️", binLabel()];
    }
    return ["🌐", "Everywhere"];
  }
  function renderScopeBtn() {
    var look = scopeLook();
    sv.setText($("scopeIco"), look[0]);
    sv.setText($("scopeName"), look[1]);
    $("scopeBtn").setAttribute("aria-label", "Search in: " + look[1] + ". Change where to search");
  }
  // A source's entry in the core's status, or null.
  function statusSource(status, id) {
    var sources = (status && status.sources) || [];
    for (var i = 0; i < sources.length; i++) if (sources[i].id === id) return sources[i];
    return null;
  }
  // Open tabs count as searched only while the status reports the tabs source live.
  function tabsLive() {
    var tabs = statusSource(state.nativeStatus, "tabs");
    return !!tabs && /^live/.test(tabs.mode || "");
  }
  // The sidebar's kind and age filters, as the page names them.
  function sideFilterLabels() {
    var labels = [];
    if (state.kind !== "all") labels.push(KIND_NAME[state.kind]);
    if (state.age !== "any") labels.push("last " + sv.ageOf(state.age)[1]);
    return labels;
  }
  function filterLabels() {
    return (state.pq ? state.pq.labels : []).concat(sideFilterLabels());
  }
  // The core's bin failure, without its "bin:" label, for the bin scope's line.
  function binError() {
    var errors = state.nativeErrors || [];
    for (var i = 0; i < errors.length; i++) {
      if (/^bin:/.test(errors[i])) return errors[i].replace(/^bin:\s*/, "");
    }
    return null;
  }
  function linkButton(act, text) {
    return html`<button type="button" class="link-btn" data-act="${act}">${text}</button>`;
  }
  var EVERYWHERE_LINK = html` · ${linkButton("everywhere", "Search everywhere")}`;
  function binScopeLine() {
    var bin = binLabel();
    if (!NATIVE) {
      return html`Searching a <b>made-up ${bin}</b> (demo). Your browser can't see your real one; the <a href="${DOWNLOAD_URL}" target="_blank" rel="noopener noreferrer">desktop app</a> can.${EVERYWHERE_LINK}`;
    }
    if (!sv.hasConsent("trash")) {
      return html`Sorvane needs your OK before it looks in your ${bin} · ${linkButton("bin", "Review and allow")}${EVERYWHERE_LINK}`;
    }
    var error = binError();
    return html`Searching only your <b>${bin}</b>${state.q.trim() ? "" : ", most recently deleted first"} · ${linkButton("openbin", "Open the " + bin)}${EVERYWHERE_LINK}${
      error != null ? html`<br><span class="scope-warn">${error}</span>` : ""}`;
  }
  function placeScopeLine(place) {
    var listing = "";
    if (!place.indexed && state.placeCount != null) {
      listing = state.placeDone ? " (" + nf(state.placeCount) + " items listed in memory)" : " · listing… " + nf(state.placeCount) + " items so far";
    }
    return html`Searching only in <b>${place.label}</b> <span class="mono small">${place.path}</span>${listing}${EVERYWHERE_LINK}`;
  }
  function defaultScopeLine() {
    if (NATIVE && !sv.hasConsent("everywhere")) {
      return html`Sorvane needs your OK before it searches this computer · ${linkButton("allow", "Review and allow")}`;
    }
    var parts = [];
    if (NATIVE) {
      if (state.native.files) parts.push(html`<b>this computer</b>`);
      if (state.native.tabs && tabsLive()) parts.push(html`<b>open tabs</b>`);
      if (state.native.history) parts.push(html`<b>browser history</b>`);
      if (state.native.proc) parts.push(html`<b>running apps</b>`);
    }
    if (state.demo && DEMO) parts.push(html`<b>demo data</b> (${nf(DEMO.items.length)} made-up items)`);
    state.folders.forEach(function (f) {
      parts.push(html`<b>${f.name}</b> (${nf(f.items.length)}${f.done ? "" : "… indexing"})`);
    });
    if (!parts.length) return html`No sources yet. Choose a folder, or turn demo data back on in the sidebar.`;
    var labels = filterLabels();
    return html`Searching ${joinHtml(parts, " + ")}${labels.length ? " · filtered to " + labels.join(", ") : ""}`;
  }
  function renderScope() {
    renderScopeBtn();
    var s = state.scope;
    var line = html``;
    if (s.type === "trash") line = binScopeLine();
    else if (s.type === "place") line = placeScopeLine(s.place);
    else if (s.type === "folder") {
      var folder = scopeFolder();
      if (folder) line = html`Searching only in your folder <b>${folder.name}</b> (${nf(folder.items.length)}${folder.done ? "" : "… listing"})${EVERYWHERE_LINK}`;
    } else if (s.type === "demo") line = html`Searching only the <b>demo computer</b> (made-up items)${EVERYWHERE_LINK}`;
    else line = defaultScopeLine();
    sv.setMarkup($("scopeLine"), line);
  }
  function openBinFolder() {
    NATIVE.openBin().catch(function (error) {
      toast(String(error));
    });
  }

  function setScope(scope) {
    state.scope = scope;
    stopWatchingPlace();
    if (NATIVE && scope.type === "place" && !scope.place.indexed) watchPlace(scope.place);
    sv.refreshNative();
    search();
    $("q").focus();
  }
  function setDemo(on) {
    state.demo = on;
    $("srcDemo").checked = on;
    if (!on && state.openItem && state.openItem.demo) sv.closePreview();
    scheduleSearch();
  }

  // Places listed by the core first, then this session's, each path once.
  function menuPlaceList() {
    var seen = new Set();
    return (state.menuPlaces || []).concat(state.sessionPlaces).filter(function (place) {
      if (seen.has(place.path)) return false;
      seen.add(place.path);
      return true;
    });
  }
  function scopeEntries() {
    var bin = binLabel();
    if (NATIVE) {
      var entries = [{ ico: "🌐", title: "Everywhere", line: "This computer, drives, browsers, open tabs and apps", scope: { type: "everywhere" } }];
      menuPlaceList().forEach(function (place) {
        var space = sv.placeSpace(place);
        entries.push({
          ico: PLACE_ICO[place.kind] || "📁",
          title: place.label,
          line: (space ? space + " · " : "") + place.path + (place.indexed ? "" : " · asks first"),
          place: place
        });
      });
      entries.push({ ico: "📂", title: "Choose a folder…", line: "Pick any folder. Asks first", act: "pick" });
      entries.push({ ico: "🗑️", title: bin, line: "Deleted files, with Restore. Asks first", act: "bin" });
      return entries;
    }
    var web = [
      { ico: "🌐", title: "Everything here", line: "The demo computer and folders you've added", scope: { type: "all" } },
      { ico: "🧪", title: "Demo computer", line: "A made-up computer to try things on", scope: { type: "demo" } }
    ];
    state.folders.forEach(function (f) {
      web.push({ ico: "📁", title: f.name, line: nf(f.items.length) + " items · this tab only", scope: { type: "folder", id: f.id } });
    });
    web.push({ ico: "📂", title: "Choose a folder on this device…", line: "Asks first. Nothing is uploaded", act: "pick" });
    web.push({ ico: "🗑️", title: bin + " (demo)", line: "Made-up deleted files, to try Restore", act: "bin" });
    return web;
  }
  function sameScope(a, b) {
    return a.type === b.type && a.id === b.id;
  }
  function entryIsCurrent(entry) {
    var current = state.scope;
    if (entry.place) return current.type === "place" && current.place.path === entry.place.path;
    if (entry.scope) return sameScope(entry.scope, current);
    return entry.act === "bin" && current.type === "trash";
  }
  function renderScopeMenu() {
    state.menu.entries = scopeEntries();
    var items = state.menu.entries.map(function (e, i) {
      var on = entryIsCurrent(e);
      return html`<button type="button" role="menuitemradio" class="menu-item" aria-checked="${on}" data-entry="${i}" tabindex="-1"><span class="mi-ico" aria-hidden="true">${e.ico}</span><span class="mi-text"><span class="mi-title">${e.title}</span><span class="mi-line" title="${e.line}">${e.line}</span></span><span class="mi-tick" aria-hidden="true">${on ? "✓" : ""}</span></button>`;
    });
    var foot = NATIVE ? "" : html`<p class="menu-foot">Your whole computer, every drive and browser: the desktop app.</p>`;
    setHtml($("scopeMenu"), html`<p class="menu-head" aria-hidden="true">Where to search</p>${items}${foot}`);
  }
  // The desktop build lists the core's places first; a failure lists none.
  function openScopeMenu() {
    if (!NATIVE) return showScopeMenu();
    var ticket = ++state.menu.opening;
    NATIVE.places().then(
      function (places) {
        state.menuPlaces = Array.isArray(places) ? places : [];
      },
      function () {
        state.menuPlaces = [];
      }
    ).then(function () {
      if (ticket === state.menu.opening) showScopeMenu();
    });
  }
  // The menu and its button show whether the menu is open.
  function reflectScopeMenu() {
    $("scopeMenu").hidden = !state.menu.open;
    $("scopeBtn").setAttribute("aria-expanded", state.menu.open ? "true" : "false");
  }
  function showScopeMenu() {
    state.menu.open = true;
    renderScopeMenu();
    reflectScopeMenu();
    var items = $("scopeMenu").querySelectorAll(".menu-item");
    var current = $("scopeMenu").querySelector('[aria-checked="true"]') || items[0];
    if (current) current.focus();
  }
  function closeScopeMenu(refocus) {
    state.menu.opening++;
    if (!state.menu.open) return;
    state.menu.open = false;
    reflectScopeMenu();
    if (refocus) $("scopeBtn").focus();
  }
  function chooseMenuEntry(index) {
    var entry = state.menu.entries[index];
    closeScopeMenu(false);
    if (!entry) return;
    if (entry.act === "pick") return sv.chooseFolder();
    if (entry.act === "bin") return openBinScope();
    if (entry.place) return choosePlace(entry.place);
    if (entry.scope.type === "demo" && !state.demo) setDemo(true);
    setScope(entry.scope);
  }
  function moveMenuFocus(step) {
    var items = Array.prototype.slice.call($("scopeMenu").querySelectorAll(".menu-item"));
    var at = items.indexOf(document.activeElement);
    var next = items[(at + step + items.length) % items.length];
    if (next) next.focus();
  }

  // ---- Search bar: places, picked folders and the bin ------------------------------------------------
  function choosePlace(place) {
    var go = function () {
      var known = state.sessionPlaces.some(function (p) {
        return p.path === place.path;
      });
      if (!known) state.sessionPlaces.push(place);
      setScope({ type: "place", place: place });
    };
    if (sv.hasConsent("place:" + place.path)) return go();
    sv.askPlace(place).then(function (allowed) {
      if (allowed) go();
    });
  }
  // The desktop picker: the question first, then the system's picker; the pick itself is the consent.
  function pickFolderDesktop() {
    sv.askPickFolder().then(function (allowed) {
      if (!allowed) return;
      NATIVE.pickFolder().then(
        function (place) {
          if (!place || !place.path) return;
          state.consented.add("place:" + place.path);
          choosePlace(place);
        },
        function (error) {
          toast("Could not open the folder picker: " + error);
        }
      );
    });
  }
  function openBinScope() {
    if (!NATIVE || sv.hasConsent("trash")) return setScope({ type: "trash" });
    sv.askBin().then(function (allowed) {
      if (allowed) setScope({ type: "trash" });
      else renderScope();
    });
  }

  // A listing the core grows in memory (a place the system index does not cover, or the home folder
  // when there is no index) is asked about on every tick while it runs, and a typed query is asked
  // again each time so the results grow too. `timerKey` names the watch's timer in the state; an
  // answer that lands after its watch was stopped or replaced is dropped.
  var LISTING_POLL_MS = 800;
  function watchListing(timerKey, ask, take) {
    stopWatching(timerKey);
    var timer = setInterval(function () {
      ask().then(function (answer) {
        if (state[timerKey] === timer) take(answer);
      }, function () {});
    }, LISTING_POLL_MS);
    state[timerKey] = timer;
  }
  function stopWatching(timerKey) {
    clearInterval(state[timerKey]);
    state[timerKey] = undefined;
  }

  function watchPlace(place) {
    state.placeCount = 0;
    state.placeDone = false;
    watchListing("placeTimer", function () {
      return NATIVE.placeProgress(place.path, place.path_bytes);
    }, function (answer) {
      var current = state.scope.type === "place" && state.scope.place.path === place.path;
      if (!current || !Array.isArray(answer)) return;
      state.placeCount = answer[0];
      state.placeDone = !!answer[1];
      if (state.placeDone) stopWatchingPlace();
      if (state.q.trim()) sv.refreshNative();
      else renderScope();
    });
  }
  function stopWatchingPlace() {
    stopWatching("placeTimer");
  }

  // Without a system index a search made at start-up (or handed over by the desktop's search box)
  // reads a home listing that has only just begun: the status is asked for while it runs.
  function homeWalking(status) {
    var files = statusSource(status, "files");
    return !!files && files.walking === true;
  }
  function watchHomeWalk() {
    if (!NATIVE || state.homeTimer || !homeWalking(state.nativeStatus)) return;
    watchListing("homeTimer", NATIVE.status, function (status) {
      if (!homeWalking(status)) stopWatchingHome();
      sv.applyStatus(status);
      if (state.scope.type === "everywhere" && state.q.trim()) sv.refreshNative();
    });
  }
  function stopWatchingHome() {
    stopWatching("homeTimer");
  }

  // ---- Browser-only build: safety line, web note and offline worker ----------------------------------
  function renderWebTexts(query) {
    if (NATIVE) return;
    var says = query
      ? html`only the demo computer or a folder you pick. Nothing leaves this tab.`
      : html`it searches only the <b>demo computer</b> or <b>a folder you pick</b>, after your browser asks you. It can't see the rest of your computer, can't change or delete anything, and nothing leaves this tab.`;
    sv.setMarkup($("safetyLine"), html`<span aria-hidden="true">🔒</span> <b>Browser version:</b> ${says} <button type="button" class="link-btn" data-act="verify">Check it</button>`);
    // The web note introduces the page; once the first query is typed it has done its job.
    if (query) state.webNoteDone = true;
    $("webNote").hidden = state.webNoteDone;
  }
  function onWebTextClick(event) {
    var button = event.target.closest("button[data-act]");
    if (!button) return;
    if (button.dataset.act === "verify") sv.openVerify();
    else if (button.dataset.act === "demo") sv.runDemoSearch();
  }

  // ---- Search bar: running the search ---------------------------------------------------------------
  function scopeLists() {
    var s = state.scope;
    if (s.type === "folder" && !scopeFolder()) {
      state.scope = s = { type: "all" };
    }
    var lists = [];
    switch (s.type) {
      case "demo":
        if (DEMO) lists.push(DEMO.items);
        break;
      case "folder":
        lists.push(scopeFolder().items);
        break;
      case "place":
        lists.push(state.nativeHits);
        break;
      case "trash":
        lists.push(NATIVE ? state.nativeHits.filter(sv.isBinItem) : sv.demoBin());
        break;
      default:
        if (state.demo && DEMO) lists.push(DEMO.items);
        state.folders.forEach(function (f) {
          lists.push(f.items);
        });
        if (NATIVE) {
          lists.push(state.nativeHits.filter(function (hit) {
            return state.native[hit.s] === true;
          }));
        }
    }
    return lists;
  }

  // Runs the typed query over the scope's lists and shows the answer; in the desktop build it also asks
  // the core, whose answer searches again when it lands.
  function search() {
    var started = performance.now();
    var pq = sv.parseQuery(state.q.trim());
    var inBin = state.scope.type === "trash";
    var lists = sv.findsAnything(pq, inBin) ? scopeLists() : [];
    var answer = sv.runQuery(lists, { pq: pq, kind: state.kind, age: state.age, inBin: inBin, group: state.group, now: Date.now() });
    state.groups = answer.groups;
    state.pq = pq;
    state.results = answer.results;
    state.counts = answer.counts;
    state.ms = performance.now() - started;
    if (NATIVE) sv.requestNative(pq.text);
    state.shown = Math.min(sv.PAGE, answer.results.length);
    state.sel = answer.results.length ? 0 : -1;
    sv.render();
  }

  var scheduleSearch = sv.oncePerFrame(search);

  function setQuery(text) {
    $("q").value = text;
    state.q = text;
    state.navigated = false;
    search();
  }
  function runSearchNow() {
    var field = $("q");
    if (!field.value.trim()) {
      field.focus();
      toast("Type a few letters of a name first, for example “budg”.");
      return;
    }
    state.q = field.value;
    state.nativeQ = null;
    state.nativePending = undefined;
    search();
    var stat = $("stat");
    stat.classList.remove("flash");
    void stat.offsetWidth; // restart the pulse animation
    stat.classList.add("flash");
    if (!state.results.length && !state.nativePending) $("empty").scrollIntoView({ behavior: "smooth", block: "nearest" });
  }

  Object.assign(sv, { search, scheduleSearch, isDefaultScope, scopeFolder, scopeLook, tabsLive, sideFilterLabels, renderScope, openBinFolder,
    setScope, setDemo, openScopeMenu, closeScopeMenu, chooseMenuEntry, moveMenuFocus, choosePlace, pickFolderDesktop,
    openBinScope, stopWatchingPlace, watchHomeWalk, stopWatchingHome, renderWebTexts, onWebTextClick, setQuery, runSearchNow });
})(window.Sorvane);
