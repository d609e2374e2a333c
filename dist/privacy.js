// The session's privacy: Wipe and the idle wipe, the live network check and the privacy checks.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, DEMO = sv.DEMO, IDLE_MS = sv.IDLE_MS, state = sv.state, html = sv.html, joinHtml = sv.joinHtml, setHtml = sv.setHtml, nf = sv.nf,
    fmtSize = sv.fmtSize, plural = sv.plural, toast = sv.toast, $ = sv.$;

  // ---- Session: Wipe and the idle wipe -------------------------------------------------------------
  var WIPED = "Wiped. Folders released, searches and previews cleared 🧹";
  var IDLE_WIPED = "Your searches were cleared after 5 idle minutes, as promised 🧹 Add a folder again whenever you like.";

  function hasSessionData() {
    // A clean-up scan on hand, or still running, is what the user found too.
    return state.folders.length > 0 || state.sessionPlaces.length > 0 || state.q !== "" || state.recent.length > 0 || !!state.openItem ||
      !!state.clean.scan || !!state.clean.token;
  }
  // The one list of what a session gathered. Anything new that holds what the user searched, found,
  // picked or allowed must be cleared here too.
  function wipe(message) {
    // 1. Picked folders: marking them removed stops their walks and metadata loops at the next step.
    state.folders.forEach(function (f) {
      f.cancelled = true;
      f.items = [];
    });
    state.folders = [];
    // 2. Recent searches.
    state.recent = [];
    // 3. Core answers, the held request key (a later answer to an older request is ignored), scope and consents.
    clearTimeout(state.nativeTimer);
    state.nativeHits = [];
    state.nativeQ = null;
    state.nativePending = undefined;
    state.nativeSeq++;
    state.nativeMs = undefined;
    state.nativeErrors = undefined;
    state.scope = sv.defaultScope();
    state.sessionPlaces = [];
    state.consented = new Set();
    state.askedEverywhere = undefined;
    state.mapToggle = new Map();
    state.mapQ = undefined;
    state.mapOpen = new Map();
    // 4. The demo bin comes back whole on next use; the restore question is forgotten.
    state.demoBin = null;
    state.restoring = null;
    $("restore").close(); // closing a dialog that is not open does nothing
    // 5. The core drops its walks, its bin listing and any running clean-up scan.
    sv.stopWatchingPlace();
    sv.stopWatchingHome();
    state.placeCount = undefined;
    state.placeDone = undefined;
    if (NATIVE) NATIVE.forget().catch(function () {});
    // 6. Clean up: the scan on screen, its ticks and any scan still running (the forget above stops the core's).
    sv.forgetClean();
    // 7. Query, preview counters and the drawer.
    state.q = "";
    $("q").value = "";
    state.navigated = false;
    state.reads = 0;
    state.readBytes = 0;
    sv.closePreview();
    // 8. Show the empty session. Hidden elements keep what they last showed until drawn again, so
    // every element that showed session data is emptied here.
    clearSessionMarkup();
    sv.renderFolders();
    sv.renderRecent();
    sv.search();
    toast(message || WIPED);
  }
  // Elements that show what a session found, previewed, scanned or allowed, with their text at start.
  var SESSION_MARKUP = {
    results: "", mapSvg: "", mapNote: "", empty: "", stat: "", facetKinds: "", scopeMenu: "",
    pvName: "", pvPath: "", pvMeta: "", pvBody: "", pvFoot: "",
    clSummary: "", clDup: "", clBig: "", clMapSvg: "", clMapNote: "", clSelText: "Nothing ticked", clBusyText: "Listing files…",
    clConfirmBody: "", checkList: "", consentIcon: "💾", consentTitle: "Allow Sorvane to look here?", consentWhere: "", consentReads: "",
    restoreWhere: "", restoreMsg: ""
  };
  function clearSessionMarkup() {
    Object.keys(SESSION_MARKUP).forEach(function (id) {
      $(id).textContent = SESSION_MARKUP[id];
    });
    ["mapSvg", "clMapSvg"].forEach(function (id) {
      ["width", "height", "viewBox"].forEach(function (name) {
        $(id).removeAttribute(name);
      });
    });
    $("mapSvg").setAttribute("width", "0");
    $("mapSvg").setAttribute("height", "0");
    $("q").removeAttribute("aria-activedescendant");
    $("pvDot").removeAttribute("style");
    setHtml($("placeList"), html`<p class="muted">Open the menu to refresh.</p>`);
    sv.closeScopeMenu(false);
    state.menu.entries = [];
    state.results = [];
    state.counts = undefined;
    state.groups = null;
    state.pq = undefined;
    state.shown = 0;
    state.sel = -1;
  }
  function wipeNow() {
    sv.closeSidebar();
    wipe();
  }

  function idleTick() {
    var idle = Date.now() - state.lastActive;
    if (hasSessionData() && idle >= IDLE_MS) {
      wipe(IDLE_WIPED);
      sv.markActive();
      idle = 0;
    }
    renderIdle(idle);
  }
  function renderIdle(idle) {
    var long = "Searches clear after 5 min idle";
    var short = "Clears in 5 min";
    if (hasSessionData()) {
      var minutes = Math.ceil((IDLE_MS - idle) / 60000);
      long = "Searches clear in " + minutes + " min if idle";
      short = "Clears in " + minutes + " min";
    }
    $("tIdleLong").textContent = long;
    $("tIdleShort").textContent = short;
  }

  // ---- Trust strip: the live network check ---------------------------------------------------------
  // The probe asks the page's own origin for nothing, so even without the policy it could only reach
  // the host that served the page, and it carries no typed text, cookie or referrer.
  function probeNetwork() {
    var probe = "./__sv_probe__?" + Date.now();
    state.probes.add(new URL(probe, location.href).href);
    return fetch(probe, { cache: "no-store", credentials: "omit", referrerPolicy: "no-referrer" }).then(
      function () {
        setNet("open");
      },
      function () {
        setNet("blocked");
      }
    );
  }
  function setNet(status) {
    var blocked = status === "blocked";
    state.netStatus = status;
    $("tNetDot").className = "dot " + (blocked ? "dot-ok" : "dot-bad");
    $("tNetState").textContent = blocked ? "internet blocked" : "internet NOT blocked";
    $("tNetShort").textContent = blocked ? "Nothing sent" : "Network open!";
  }
  // A refused probe is told apart from a refused request of other code on the page by its exact
  // address, which that code could not guess.
  function countBlocked(event) {
    if (!/^connect-src/.test(event.effectiveDirective || event.violatedDirective || "")) return;
    state.blocked++;
    if (state.probes.has(event.blockedURI)) state.probesBlocked++;
  }
  function blockedText() {
    var others = state.blocked - state.probesBlocked;
    var text = nf(state.blocked) + " blocked " + plural(state.blocked, "attempt", "attempts") + " this session";
    if (!others) return text + ", all of them the test.";
    return text + ": " + nf(state.probesBlocked) + " of them the test, " + nf(others) + " by other code on this page.";
  }

  // ---- Privacy checks -----------------------------------------------------------------------------
  var SETTINGS_KEYS = ["sv.theme", "sv.welcomed", "sv.welcomeNever", "sv.welcomeAlways", "sv.consent", "sv.seenVersion", "sv.group"];
  var APP_FILE = /(\.html|\.css|\.js|\.svg|\.webmanifest|\/)$/;
  var MARKS = { pass: "✓", fail: "!", info: "i" };

  function openVerify() {
    sv.openDialog("verify");
    runChecks();
  }
  function storedKeys() {
    try {
      var keys = [];
      for (var i = 0; i < localStorage.length; i++) keys.push(localStorage.key(i));
      return keys.sort();
    } catch (e) {
      return [];
    }
  }
  function cookieText() {
    try {
      return document.cookie;
    } catch (e) {
      return "";
    }
  }
  // The address path of every entry of every offline cache; none when there is none or it cannot be read.
  // Only the browser-only build has an offline cache, and only its checks ask, so the window never opens one.
  function cachedPaths() {
    if (NATIVE || !window.caches) return Promise.resolve([]);
    return caches.keys().then(function (names) {
      return Promise.all(names.map(function (name) {
        return caches.open(name).then(function (cache) {
          return cache.keys();
        });
      }));
    }).then(function (lists) {
      var paths = [];
      lists.forEach(function (requests) {
        requests.forEach(function (request) {
          paths.push(new URL(request.url).pathname);
        });
      });
      return paths;
    }).catch(function () {
      return [];
    });
  }
  // The core's status asked for now; a failed request answers null.
  function freshStatus() {
    if (!NATIVE) return Promise.resolve(null);
    return NATIVE.status().then(
      function (status) {
        sv.applyStatus(status);
        return status;
      },
      function () {
        return null;
      }
    );
  }
  var RESULT_NAMES = { pass: "Passed", fail: "Failed", info: "Information", wait: "Running" };
  // One check: its result, its title, and what it found (text or markup).
  function checkRow(result, title, detail) {
    return html`<li class="check-row"><span class="mark mark-${result}" aria-label="${RESULT_NAMES[result]}">${MARKS[result] || "…"}</span><span class="check-text"><b>${title}</b><span>${detail}</span></span></li>`;
  }
  function runChecks() {
    var run = ++state.checks.run;
    setHtml($("checkList"), checkRow("wait", "Running…", ""));
    Promise.all([probeNetwork(), freshStatus(), cachedPaths()]).then(function (answers) {
      if (run !== state.checks.run) return;
      setHtml($("checkList"), html`${checkRows(answers[1], answers[2])}`);
    });
  }
  function checkRows(status, cached) {
    var keys = storedKeys();
    var demoCount = state.demo && DEMO ? DEMO.items.length : 0;
    var folderItems = 0;
    state.folders.forEach(function (f) {
      folderItems += f.items.length;
    });
    var rows = [];
    if (state.netStatus === "blocked") {
      rows.push(checkRow("pass", "Network requests are blocked",
        html`A test request just failed because this page's policy says <code>connect-src 'none'</code>. ${blockedText()}`));
    } else {
      rows.push(checkRow("fail", "Network requests are blocked",
        "The test request went through, so the security policy is not active here. Do not search anything private on this copy."));
    }
    var cookies = cookieText() === "";
    rows.push(checkRow(cookies ? "pass" : "fail", "No cookies", cookies ? "This page has set no cookies and can read none." : "Unexpected cookies are present."));
    var settingsOnly = keys.every(function (k) {
      return SETTINGS_KEYS.indexOf(k) >= 0;
    });
    var stored = joinHtml(keys.map(function (k) {
      return html`<code>${k}</code>`;
    }), ", ");
    rows.push(checkRow(settingsOnly ? "pass" : "fail", "Saved on this device: settings only", keys.length
      ? html`Stored: ${stored}. Your theme, whether you've seen the tour, the last version you used (so What's new shows once), and whether you allowed searching this computer. No searches, no paths.`
      : "Nothing at all."));
    if (!NATIVE) {
      var appOnly = cached.every(function (p) {
        return APP_FILE.test(p);
      });
      rows.push(checkRow(appOnly ? "pass" : "fail", "Offline cache holds the app only", cached.length
        ? nf(cached.length) + " app files, so it works without internet. No results or file data."
        : "No offline cache yet (it fills on the next visit)."));
    }
    rows.push(checkRow("info", "In memory right now",
      (NATIVE ? nf(state.nativeHits.length) + " results from this computer + " : "") + nf(demoCount) + " demo items + " + nf(folderItems) +
      " items from " + nf(state.folders.length) + " " + plural(state.folders.length, "folder", "folders") +
      ". Gone when you close the tab, press Wipe, or stay idle 5 minutes."));
    if (NATIVE && status) {
      var sources = (status.sources || []).map(function (s) {
        return s.label + " (" + (s.mode || "") + ")";
      }).join(", ");
      rows.push(checkRow(status.network_libraries === false ? "pass" : "fail", "Desktop core has no networking code",
        "The core that reads your files links no network library, and its build checks fail if one is ever added. " +
        "It talks to the tabs extension only through a private local socket that only you can open. Sources: " + sources + "."));
    }
    rows.push(checkRow("info", "Files read this session", state.reads
      ? nf(state.reads) + " " + plural(state.reads, "preview", "previews") + ", " + fmtSize(state.readBytes) + " in total. Only when you pressed Preview."
      : "None. Sorvane has only looked at names and dates."));
    return rows;
  }

  Object.assign(sv, { wipeNow, idleTick, probeNetwork, countBlocked, openVerify, freshStatus });
})(window.Sorvane);
