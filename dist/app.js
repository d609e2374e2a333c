// Start-up: wires each area of the page, applies the core's status, and starts the page.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, IDLE_TICK_MS = sv.IDLE_TICK_MS, AGES = sv.AGES, state = sv.state, storeGet = sv.storeGet,
    html = sv.html, setHtml = sv.setHtml, applyBinNames = sv.applyBinNames, toast = sv.toast, $ = sv.$;

  // ---- Browser-only build: the offline worker ----------------------------------------------------
  // Only where the browser allows workers: a secure origin, or this machine's loopback address.
  function registerOfflineWorker() {
    if (NATIVE || !navigator.serviceWorker) return;
    var host = location.hostname;
    if (location.protocol !== "https:" && host !== "localhost" && host !== "127.0.0.1") return;
    navigator.serviceWorker.register("sw.js?v=" + encodeURIComponent(sv.SV_VERSION)).catch(function () {
      /* the page works without it; it just will not open offline */
    });
  }

  function attachHandlers() {
    $("menuBtn").addEventListener("click", sv.openSidebarFromMenu);
    $("sideClose").addEventListener("click", sv.closeSidebar);
    $("scrim").addEventListener("click", sv.closeSidebar);
    $("themeBtn").addEventListener("click", sv.flipTheme);
    $("helpBtn").addEventListener("click", sv.openWelcome);
    $("kindChips").addEventListener("click", sv.chooseSideChip);
    $("ageChips").addEventListener("click", sv.chooseSideChip);
    document.querySelectorAll("[data-trick]").forEach(function (button) {
      button.addEventListener("click", function () {
        sv.runTrick(button.dataset.trick);
      });
    });
    $("recentList").addEventListener("click", function (event) {
      var b = event.target.closest("[data-recent]");
      if (b) sv.useRecent(b.dataset.recent);
    });
    $("srcDemo").addEventListener("change", function () {
      sv.setDemo($("srcDemo").checked);
    });
    $("optHidden").addEventListener("change", function () {
      state.includeHidden = $("optHidden").checked;
      toast("Applies to folders you add from now on.");
    });
    $("addFolderSide").addEventListener("click", sv.chooseFolder);
    $("placeList").addEventListener("click", sv.choosePlaceFromList);
    $("nativeSources").addEventListener("change", sv.switchSource);
    $("nativeSources").addEventListener("click", function (event) {
      if (event.target.closest("#setupTabs")) sv.setupTabs();
    });
    $("folderList").addEventListener("click", function (event) {
      var b = event.target.closest("[data-remove]");
      if (b) sv.removeFolder(Number(b.dataset.remove));
    });
    $("dirInput").addEventListener("change", sv.onDirInput);
    $("safetyLine").addEventListener("click", sv.onWebTextClick);
    $("webNote").addEventListener("click", sv.onWebTextClick);
    $("cleanSide").addEventListener("click", sv.openClean);
    $("deletedSide").addEventListener("click", sv.openDeleted);
    $("wipeNow").addEventListener("click", sv.wipeNow);
    $("verifySide").addEventListener("click", sv.openVerify);
    $("trustVerify").addEventListener("click", sv.openVerify);
    $("aboutNews").addEventListener("click", sv.openWhatsNew);

    $("scopeBtn").addEventListener("click", function () {
      if (!state.menu.open) sv.openScopeMenu();
      else sv.closeScopeMenu(false);
    });
    $("scopeMenu").addEventListener("click", function (event) {
      var entry = event.target.closest("[data-entry]");
      if (entry) sv.chooseMenuEntry(Number(entry.dataset.entry));
    });
    document.addEventListener("click", function (event) {
      if (!event.target.closest("#scopeMenu, #scopeBtn, [data-act=scopes]")) sv.closeScopeMenu(false);
    });

    var field = $("q");
    field.addEventListener("input", function () {
      state.q = field.value;
      state.navigated = false;
      sv.search();
    });
    $("goBtn").addEventListener("click", sv.runSearchNow);

    $("tabList").addEventListener("click", function () {
      sv.setTab("list");
    });
    $("tabMap").addEventListener("click", function () {
      sv.setTab("map");
    });
    $("facetKinds").addEventListener("click", function (event) {
      var b = event.target.closest("[data-kind]");
      if (b) sv.setKind(b.dataset.kind);
    });
    $("facetAge").addEventListener("change", function () {
      state.age = $("facetAge").value;
      sv.renderSideChips();
      sv.search();
    });
    $("groupSeg").addEventListener("click", function (event) {
      var b = event.target.closest("[data-group]");
      if (b) sv.setGroup(b.dataset.group);
    });
    $("results").addEventListener("click", sv.onResultsClick);
    $("results").addEventListener("dblclick", sv.onResultsDoubleClick);
    $("moreBtn").addEventListener("click", sv.showMore);
    $("mapSvg").addEventListener("click", function (event) {
      sv.mapAction(event.target, false);
    });
    ["empty", "scopeLine"].forEach(function (id) {
      $(id).addEventListener("click", function (event) {
        var b = event.target.closest("button[data-act]");
        if (b) sv.runChipAction(b);
      });
    });

    $("pvClose").addEventListener("click", sv.closePreview);
    $("pvCopy").addEventListener("click", function () {
      if (state.openItem) sv.copyPath(state.openItem);
    });
    $("pvReveal").addEventListener("click", function () {
      if (state.openItem) sv.handoff(state.openItem);
    });
    $("restoreYes").addEventListener("click", sv.doRestore);
    $("restore").addEventListener("close", function () {
      state.restoring = null;
    });
    document.querySelectorAll("#deleted [data-os]").forEach(function (tab) {
      tab.addEventListener("click", function () {
        sv.showHelpSystem(tab.dataset.os);
      });
    });
    $("deletedBin").addEventListener("click", sv.searchBinFromHelp);
    sv.wireDialogs();
    sv.wireIntro();
    sv.wireClean();

    // Every key and pointer action is use, seen before any handler can stop it.
    ["keydown", "pointerdown", "input", "wheel"].forEach(function (type) {
      window.addEventListener(type, sv.markActive, { capture: true, passive: true });
    });
    document.addEventListener("keydown", sv.onLocalKey, true);
    document.addEventListener("keydown", sv.onPageKey);
    window.addEventListener("scroll", sv.onScroll, { passive: true });
    window.addEventListener("resize", sv.schedulePlaceInk);
    document.addEventListener("securitypolicyviolation", sv.countBlocked);
  }

  function applyStatus(status) {
    state.nativeStatus = status;
    sv.watchHomeWalk();
    applyBinNames();
    sv.renderAbout();
    sv.showTabsClaims();
    sv.renderNativeSources();
    if (status) sv.showHotkey(status.hotkey);
    sv.render();
  }

  function start() {
    setHtml($("facetAge"), html`${AGES.map(function (a) {
      return html`<option value="${a[0]}">${a[1]}</option>`;
    })}`);
    attachHandlers();
    applyBinNames();
    if (NATIVE) {
      state.demo = false;
      $("srcDemo").checked = false;
      NATIVE.status().then(applyStatus, function () {});
      if (NATIVE.onFocusRequest) {
        NATIVE.onFocusRequest(function () {
          sv.markActive();
          $("q").focus();
          $("q").select();
        });
      }
      if (NATIVE.onSearchRequest) {
        NATIVE.onSearchRequest(function (text) {
          sv.markActive();
          sv.searchLaunched(text);
        });
      }
    }
    var storedGroup = storeGet("sv.group");
    if (storedGroup === "kind" || storedGroup === "place" || storedGroup === "folder") state.group = storedGroup;
    sv.applyTheme(state.theme);
    sv.renderSideChips();
    sv.renderFolders();
    sv.renderRecent();
    sv.render();
    sv.schedulePlaceInk();
    sv.probeNetwork();
    sv.idleTick();
    setInterval(sv.idleTick, IDLE_TICK_MS);
    sv.renderAbout();
    sv.startIntro();
    // Start-up cost of the page's own scripts, for the page benchmark.
    if (performance.mark) performance.mark("sv-ready");
    registerOfflineWorker();
  }

  start();

  Object.assign(sv, { applyStatus });
})(window.Sorvane);
