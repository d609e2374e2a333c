// The welcome tour, What's new and About, and the start-up chain between them.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, state = sv.state, storeGet = sv.storeGet, storeSet = sv.storeSet, html = sv.html, setHtml = sv.setHtml, toast = sv.toast, $ = sv.$, DOWNLOAD_URL = sv.DOWNLOAD_URL;

  // ---- Welcome tour, What's new and About ----------------------------------------------------------
  var TOUR_SLIDES = 5;
  var INTRO_GAP_MS = 250;
  var CONSENT_AT_START_MS = 300;
  var SOURCE_URL = "https://github.com/sorvane/sorvane";
  // Release notes, newest first. In an item, **x** is bold, `x` is code and {bin} is the bin's name.
  var CHANGES = [
    {
      version: "0.3.0",
      date: "October 2026",
      title: "Get deleted files back, and find things faster",
      items: [
        "**Recycle Bin search, with Restore** (Search in → {bin}): type part of a name and see what you deleted, when, and the folder it came from. **Restore** puts it back there after you confirm, and never overwrites anything.",
        "**Deleted by mistake?** (menu): what to do when a file skipped the bin, for Windows, macOS and Linux.",
        "**Kind chips with counts** above your results, and **Group** by type, place or folder.",
        "**Search tricks**: `ext:pdf`, `size:>10mb`, `modified:week`, `type:image`, mixed with any words.",
        "**Connected places** (desktop menu): every drive, USB stick and cloud folder, with its free space and file system.",
        "**Ctrl Shift Space** brings Sorvane to the front from any app, ready to type (on X11 desktops).",
        "The browser version now says plainly, under the search field, what it can and cannot see.",
        "**Sorvane in your desktop's search** (Linux): switch it on in GNOME's Settings → Search or in KDE's Plasma Search settings, and the overview or KRunner lists Sorvane's results. It stays off until you do. `sorvane-core find` gives the same list in a terminal."
      ]
    },
    {
      version: "0.2.0",
      date: "October 2026",
      title: "Clean up: free up space, safely",
      items: [
        "**Clean up** (menu → Clean up): finds files stored more than once, and your biggest files, in a place you choose, in seconds.",
        "See them as a list, or on a **map** of every folder that holds a copy. Green stays, red goes.",
        "**Tick all extra copies** in one click. One copy of every file always stays.",
        "Nothing moves until you confirm. Each copy is checked byte for byte first, then goes to the {bin}, so you can restore it.",
        "**About** and **What's new** in the menu, so you can always see your version and what changed.",
        "Welcome tour: a new slide about Clean up, with a shortcut to it on the first slide."
      ]
    },
    {
      version: "0.1.0",
      date: "October 2026",
      title: "First release",
      items: [
        "One search across your computer, drives, cloud folders, browser history and running apps.",
        "Locations and Map views, Preview, Show in folder, light and dark themes.",
        "Private by design: no internet connection, nothing kept, consent before each place."
      ]
    }
  ];
  // The page's version is its newest release's; a test holds it equal to the project's.
  var SV_VERSION = CHANGES[0].version;

  function appVersion() {
    return state.nativeStatus && state.nativeStatus.version ? state.nativeStatus.version : SV_VERSION;
  }
  function renderAbout() {
    setHtml($("aboutLine"), html`Sorvane <b>${appVersion()}</b> <span class="muted">· ${NATIVE ? "desktop app" : "web app, always the latest"}</span>`);
  }
  // Someone who used a version from before versions were stored has been welcomed but has no seen version.
  function updatedSinceLastVisit() {
    var seen = storeGet("sv.seenVersion");
    if (seen) return seen !== SV_VERSION;
    return storeGet("sv.welcomed") === "1";
  }
  // The tour names open tabs only where the core can see them.
  function showTabsClaims() {
    document.documentElement.classList.toggle("tabs-live", sv.tabsLive());
  }
  function wantsEverywhere() {
    return !!NATIVE && !sv.hasConsent("everywhere") && state.scope.type === "everywhere";
  }
  // Asks for consent to search this computer after a pause, unless it was given or another dialog opened meanwhile.
  function askEverywhereAfter(ms) {
    setTimeout(function () {
      if (wantsEverywhere() && !sv.anyDialogOpen()) sv.askEverywhere();
    }, ms);
  }

  // At start: the tour, else the notes of a new version, else the consent question, else the search field.
  // Opened by the desktop's search box, the window searches for the user's words at once instead
  // (asking first, as ever, before it searches this computer); the tour and the notes wait.
  function startIntro() {
    state.upgraded = updatedSinceLastVisit();
    if (!state.upgraded) storeSet("sv.seenVersion", SV_VERSION);
    if (NATIVE && NATIVE.launchSearch) return searchLaunched(NATIVE.launchSearch);
    if (storeGet("sv.welcomeNever") !== "1") return openWelcome();
    if (state.upgraded) {
      state.upgraded = false;
      return openWhatsNew();
    }
    $("q").focus();
    if (wantsEverywhere()) askEverywhereAfter(CONSENT_AT_START_MS);
  }

  function searchLaunched(text) {
    sv.setQuery(text);
    $("q").focus();
  }

  function openWelcome() {
    showSlide(0);
    $("wNever").checked = storeGet("sv.welcomeNever") === "1";
    sv.openDialog("welcome");
    $("wNext").focus({ preventScroll: true });
  }
  function showSlide(index) {
    state.tour.slide = Math.max(0, Math.min(TOUR_SLIDES - 1, index));
    document.querySelectorAll("#welcome .slide").forEach(function (slide) {
      slide.hidden = Number(slide.dataset.slide) !== state.tour.slide;
    });
    var marks = [];
    for (var i = 0; i < TOUR_SLIDES; i++) marks.push(html`<span class="w-mark${i === state.tour.slide ? " on" : ""}"></span>`);
    setHtml($("wMarks"), html`${marks}`);
    $("welcome").setAttribute("aria-labelledby", "wTitle" + state.tour.slide);
    $("wBack").classList.toggle("keep-place", state.tour.slide === 0);
    $("wNext").textContent = state.tour.slide === TOUR_SLIDES - 1 ? "Start searching 😊" : "Next";
    $("welcome").scrollTop = 0; // on a small screen each slide starts at its top
  }
  function nextSlide() {
    if (state.tour.slide === TOUR_SLIDES - 1) return closeWelcome();
    showSlide(state.tour.slide + 1);
  }
  function closeWelcome() {
    $("welcome").close(); // closing a dialog that is not open does nothing
  }
  // Every way out of the tour (Skip, Escape, the backdrop, the last Next) ends here.
  function onWelcomeClosed() {
    storeSet("sv.welcomed", "1");
    if (state.tour.quietClose) {
      state.tour.quietClose = false;
      return;
    }
    $("q").focus();
    if (state.upgraded) {
      state.upgraded = false;
      setTimeout(openWhatsNew, INTRO_GAP_MS);
    } else if (wantsEverywhere()) {
      // The pause keeps the key that closed the tour (Escape) from also dismissing the question.
      askEverywhereAfter(INTRO_GAP_MS);
    }
  }
  function tourThen(action) {
    closeWelcome();
    action();
  }
  function tourToClean() {
    storeSet("sv.welcomed", "1");
    // The tour then closes straight into Clean up, without the closing steps.
    state.tour.quietClose = true;
    closeWelcome();
    sv.openClean();
  }
  // The web build's demo search: demo data on, "budget" in the field.
  function runDemoSearch() {
    if (!state.demo) sv.setDemo(true);
    sv.setQuery("budget");
    $("q").focus();
  }

  // A release note's text as markup: each piece between marks is text; **x**, `x` and {bin} become markup.
  function changeMarkup(text) {
    var pieces = [];
    var mark = /\*\*(.+?)\*\*/g;
    var at = 0;
    var found;
    while ((found = mark.exec(text))) {
      pieces.push(codeMarkup(text.slice(at, found.index)), html`<b>${codeMarkup(found[1])}</b>`);
      at = mark.lastIndex;
    }
    pieces.push(codeMarkup(text.slice(at)));
    return html`${pieces}`;
  }
  function codeMarkup(text) {
    return html`${text.split(/(`.+?`|\{bin\})/).map(function (part, i) {
      if (i % 2 === 0) return part;
      return part === "{bin}" ? html`<span class="cl-bin">Recycle Bin</span>` : html`<code>${part.slice(1, -1)}</code>`;
    })}`;
  }
  function changeList(items) {
    return html`<ul class="ticks">${items.map(function (item) {
      return html`<li>${changeMarkup(item)}</li>`;
    })}</ul>`;
  }
  function openWhatsNew() {
    var newest = CHANGES[0];
    $("newTitle").textContent = "What's new in " + newest.version;
    var older = CHANGES.slice(1).map(function (release) {
      return html`<details class="new-older"><summary>Version ${release.version}: ${release.title}</summary>${changeList(release.items)}</details>`;
    });
    setHtml($("newBody"), html`<p class="new-head"><b>${newest.title}</b> · ${newest.date}</p>${changeList(newest.items)}${older}`);
    storeSet("sv.seenVersion", SV_VERSION);
    sv.openDialog("whatsNew");
  }
  function afterIntro() {
    if ($("clean").open) return;
    if (wantsEverywhere()) askEverywhereAfter(INTRO_GAP_MS);
    else $("q").focus();
  }

  function openSourcePage(event) {
    if (!NATIVE) return; // the link opens a new tab with no opener and no referrer
    event.preventDefault();
    NATIVE.reveal(null, SOURCE_URL).then(null, function (error) {
      toast(String(error));
    });
  }

  function wireIntro() {
    $("welcome").addEventListener("close", onWelcomeClosed);
    $("wNext").addEventListener("click", nextSlide);
    $("wBack").addEventListener("click", function () {
      showSlide(state.tour.slide - 1);
    });
    $("wNever").addEventListener("change", function () {
      storeSet("sv.welcomeNever", $("wNever").checked ? "1" : "0");
    });
    $("wToClean").addEventListener("click", function () {
      showSlide(3);
    });
    $("wDemo").addEventListener("click", function () {
      tourThen(runDemoSearch);
    });
    $("wFolder").addEventListener("click", function () {
      tourThen(sv.chooseFolder);
    });
    $("wStart").addEventListener("click", closeWelcome);
    $("wClean").addEventListener("click", tourToClean);
    $("whatsNew").addEventListener("close", afterIntro);
    $("newBin").addEventListener("click", function () {
      $("whatsNew").close();
      sv.openBinScope();
    });
    // The web build links the download page's part on the source; the desktop build hands the source
    // address to the browser.
    $("sourceLink").href = NATIVE ? SOURCE_URL : DOWNLOAD_URL + "#source";
    $("sourceLink").addEventListener("click", openSourcePage);
  }

  Object.assign(sv, { SV_VERSION, renderAbout, showTabsClaims, startIntro, searchLaunched, openWelcome, showSlide, runDemoSearch,
    openWhatsNew, wireIntro });
})(window.Sorvane);
