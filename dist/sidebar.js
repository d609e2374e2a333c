// The top bar's theme switch and the sidebar: filter chips, search tricks, picked folders, recent
// searches, connected places and the desktop build's source switches.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, KINDS = sv.KINDS, AGES = sv.AGES, PLACE_ICO = sv.PLACE_ICO, state = sv.state,
    storeSet = sv.storeSet, html = sv.html, joinHtml = sv.joinHtml, setHtml = sv.setHtml, nf = sv.nf, fmtSize = sv.fmtSize, fmtAgo = sv.fmtAgo, toast = sv.toast,
    $ = sv.$;

  // ---- Top bar: theme and scroll border -----------------------------------------------------------
  function applyTheme(theme) {
    state.theme = theme;
    var root = document.documentElement;
    root.setAttribute("data-theme", theme);
    $("themeBtn").setAttribute("aria-checked", theme === "dark" ? "true" : "false");
    var meta = document.querySelector('meta[name="theme-color"]');
    if (meta) meta.setAttribute("content", theme === "dark" ? "#0b0d12" : "#f6f7fb");
  }
  function flipTheme() {
    var next = state.theme === "dark" ? "light" : "dark";
    applyTheme(next);
    storeSet("sv.theme", next);
  }
  function onScroll() {
    $("topbar").classList.toggle("scrolled", window.scrollY > 4);
  }

  // ---- Sidebar -----------------------------------------------------------------------------------
  function sidebarOpen() {
    return state.sidebar.open;
  }
  // The legend's last row: the global shortcut's keys as the desktop has bound them, one cap per
  // word, or no row while there is no shortcut.
  function showHotkey(hotkey) {
    if (hotkey) {
      setHtml($("hotkeyKeys"), joinHtml(String(hotkey).split(" ").filter(Boolean).map(function (k) {
        return html`<kbd>${k}</kbd>`;
      }), " "));
    }
    $("hotkeyRow").hidden = !hotkey;
  }
  // A desktop may bind the shortcut after the page has started, or the user may change its keys
  // there: the legend asks again each time the sidebar opens. A failed request changes nothing.
  function refreshHotkey() {
    if (!NATIVE) return;
    NATIVE.status().then(function (status) {
      if (status) showHotkey(status.hotkey);
    }, function () {});
  }
  function openSidebar() {
    var side = $("sidebar");
    refreshHotkey();
    clearTimeout(state.sidebar.hideTimer);
    state.sidebar.open = true;
    side.hidden = false;
    // Shown first and slid in on the next frame, so the slide is animated.
    requestAnimationFrame(function () {
      side.classList.toggle("open", state.sidebar.open);
    });
    $("scrim").hidden = false;
    $("menuBtn").setAttribute("aria-expanded", "true");
    setTimeout(function () {
      $("sideClose").focus();
    }, 50);
  }
  function closeSidebar() {
    var side = $("sidebar");
    if (!state.sidebar.open) return;
    state.sidebar.open = false;
    side.classList.remove("open");
    $("scrim").hidden = true;
    $("menuBtn").setAttribute("aria-expanded", "false");
    clearTimeout(state.sidebar.hideTimer);
    state.sidebar.hideTimer = setTimeout(function () {
      if (!state.sidebar.open) side.hidden = true;
    }, 300);
  }
  function toggleSidebar() {
    if (sidebarOpen()) closeSidebar();
    else openSidebar();
  }

  function renderSideChips() {
    setHtml($("kindChips"), html`${KINDS.map(function (k) {
      var dot = k[0] === "all" ? "" : html`<span class="kdot k-${k[0]}" aria-hidden="true"></span>`;
      return html`<button type="button" class="chip" data-kind="${k[0]}" aria-pressed="${state.kind === k[0]}">${dot}${k[1]}</button>`;
    })}`);
    setHtml($("ageChips"), html`${AGES.map(function (a) {
      return html`<button type="button" class="chip" data-age="${a[0]}" aria-pressed="${state.age === a[0]}">${a[1]}</button>`;
    })}`);
  }
  function chooseSideChip(event) {
    var chip = event.target.closest("button");
    if (!chip) return;
    if (chip.dataset.kind) state.kind = chip.dataset.kind;
    if (chip.dataset.age) state.age = chip.dataset.age;
    renderSideChips();
    sv.scheduleSearch();
  }

  function runTrick(trick) {
    var before = $("q").value.trim();
    var next = before ? before + " " + trick : NATIVE ? trick : "a " + trick;
    sv.setQuery(next);
    closeSidebar();
    $("q").focus();
    if (!before) toast("Now type a few letters of the name too.");
  }

  function renderFolders() {
    setHtml($("folderList"), html`${state.folders.map(function (f) {
      return html`<div class="folder-row"><span class="folder-name" title="${f.name}">📁 ${f.name}</span><span class="folder-count">${nf(f.items.length)}${f.done ? "" : "…"}</span><button type="button" class="icon-btn small" data-remove="${f.id}" aria-label="Remove ${f.name}" title="Release this folder">×</button></div>`;
    })}`);
  }

  function addRecent(query) {
    if (!query) return;
    state.recent = [query].concat(state.recent.filter(function (r) {
      return r !== query;
    })).slice(0, 8);
    renderRecent();
  }
  function renderRecent() {
    setHtml($("recentList"), state.recent.length
      ? html`${state.recent.map(function (r) {
          return html`<button type="button" class="chip mono" data-recent="${r}">${r}</button>`;
        })}`
      : html`<p class="muted">Nothing yet.</p>`);
  }
  function useRecent(text) {
    sv.setQuery(text);
    closeSidebar();
    $("q").focus();
  }

  // ---- Sidebar: connected places and source switches -------------------------------------------------
  function openSidebarFromMenu() {
    openSidebar();
    if (NATIVE) refreshPlaces();
  }
  // A failed listing leaves the list as it was.
  function refreshPlaces() {
    NATIVE.places().then(function (places) {
      state.listedPlaces = Array.isArray(places) ? places : [];
      renderPlaces();
    }, function () {});
  }
  function hasTotal(place) {
    return typeof place.total === "number" && place.total > 0 && typeof place.free === "number";
  }
  function placeSpace(place) {
    if (!hasTotal(place)) return place.fs || "";
    return fmtSize(place.free) + " free of " + fmtSize(place.total) + (place.fs ? " · " + place.fs : "");
  }
  function placeBar(place) {
    if (!hasTotal(place)) return "";
    var used = Math.max(0, Math.min(100, Math.round(100 * (1 - place.free / place.total))));
    var share = Math.round(used / 5) * 5;
    return html`<span class="space-bar" role="img" aria-label="${used}% used"><span class="space-fill w${share}${used > 90 ? " full" : ""}"></span></span>`;
  }
  function renderPlaces() {
    var places = state.listedPlaces || [];
    setHtml($("placeList"), places.length
      ? html`${places.map(function (place, i) {
          var space = placeSpace(place);
          return html`<button type="button" class="place-row" data-place="${i}" title="${"Search only in " + place.label}"><span class="pl-ico" aria-hidden="true">${PLACE_ICO[place.kind] || "📁"}</span><span class="pl-text"><b class="pl-label">${place.label}</b><span class="pl-path mono small">${place.path}</span>${placeBar(place)}${
            space ? html`<span class="pl-space small">${space}</span>` : ""}</span></button>`;
        })}`
      : html`<p class="muted">No drives found.</p>`);
  }
  function choosePlaceFromList(event) {
    var button = event.target.closest("[data-place]");
    var place = button && (state.listedPlaces || [])[Number(button.dataset.place)];
    if (!place) return;
    closeSidebar();
    sv.choosePlace(place);
  }

  function renderNativeSources() {
    var status = state.nativeStatus;
    var box = $("nativeSources");
    if (!status || !Array.isArray(status.sources)) return;
    setHtml(box, html`${status.sources.map(function (src) {
      var on = state.native[src.id] === true && !!src.available;
      var mode = src.mode || "";
      if (src.id === "files" && typeof src.age_ms === "number") mode += " · updated " + fmtAgo(Date.now() - src.age_ms);
      var limited = src.degraded ? html` <span class="limited">limited</span>` : "";
      var note = src.note ? html`<span class="sw-note">${src.note}</span>` : "";
      var tabs = src.id === "tabs" && src.available
        ? html`<button type="button" class="btn btn-small" id="setupTabs">Set up open tabs</button><div class="tabs-help" id="tabsHelp"></div>`
        : "";
      return html`<label class="switch-row src-row"><input type="checkbox" data-src="${src.id}"${on ? html` checked` : ""}${src.available ? "" : html` disabled`}><span class="switch" aria-hidden="true"></span><span><span class="sw-title">${src.label}${limited}</span><span class="sw-note">${mode}</span>${note}</span></label>${tabs}`;
    })}`);
    box.hidden = false;
  }
  function switchSource(event) {
    var input = event.target.closest("input[data-src]");
    if (!input) return;
    state.native[input.dataset.src] = input.checked;
    sv.refreshNative();
  }
  var TABS_STEPS = {
    Chrome: "chrome://extensions",
    Edge: "edge://extensions",
    Brave: "brave://extensions",
    Firefox: "about:debugging#/runtime/this-firefox"
  };
  function setupTabs() {
    NATIVE.setupTabs().then(function (answer) {
      var browsers = (answer && answer.browsers) || [];
      var pages = [];
      var hows = [];
      browsers.forEach(function (b) {
        if (!TABS_STEPS[b]) return;
        pages.push(html`<span class="mono">${TABS_STEPS[b]}</span> (${b})`);
        var how = b === "Firefox" ? "in Firefox: This Firefox, Load Temporary Add-on, pick manifest.json" : "turn on Developer mode, choose Load unpacked";
        if (hows.indexOf(how) < 0) hows.push(how);
      });
      var steps = pages.length ? html`<li>Open ${joinHtml(pages, ", ")}</li><li>${hows.join("; ")}</li>` : "";
      var show = answer && answer.extension_dir ? html`<button type="button" class="btn btn-small" id="showExtension">Show the extension folder</button>` : "";
      setHtml($("tabsHelp"), html`<p>Registered with ${browsers.join(", ")} ✅ Now add the extension:</p><ol>${steps}</ol>${show}`);
      var showButton = $("showExtension");
      if (showButton) {
        showButton.addEventListener("click", function () {
          NATIVE.reveal(answer.extension_dir.replace(/[\/\\]+$/, "") + "/manifest.json", null).catch(function (error) {
            toast(String(error));
          });
        });
      }
    }, function (error) {
      toast(String(error));
    });
  }

  Object.assign(sv, { applyTheme, flipTheme, onScroll, sidebarOpen, closeSidebar, toggleSidebar, renderSideChips,
    chooseSideChip, runTrick, renderFolders, addRecent, renderRecent, useRecent, openSidebarFromMenu, placeSpace,
    choosePlaceFromList, renderNativeSources, switchSource, setupTabs, showHotkey });
})(window.Sorvane);
