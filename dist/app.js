// Sorvane's page script: one state object, rendered from; every value escaped where markup is built.
(function () {
  "use strict";
  if (window.performance && performance.mark) performance.mark("sv-app-start");

  // ---- Build, constants and tables -------------------------------------------------------------
  var NATIVE = window.SV_NATIVE || null;
  var DEMO = window.SV_DEMO && Array.isArray(window.SV_DEMO.items) ? window.SV_DEMO : null;

  var PREVIEW_MAX = 65536;
  var IMAGE_MAX = 10 * 1024 * 1024;
  var IDLE_MS = 5 * 60 * 1000;
  var PAGE = 100;
  var MAP_LEAVES = 150;
  var ITEM_CAP = 500000;
  var SKIP_DIRS = ["node_modules", "__pycache__", ".git"];
  var CL_MAP_GROUPS = 40;
  var CL_LIST_GROUPS = 200;
  var SV_VERSION = "0.3.0";
  var TOAST_MS = 3800;
  var IDLE_TICK_MS = 15000;
  var DAY = 86400000;

  var KINDS = [
    ["all", "All"],
    ["doc", "Documents"],
    ["data", "Sheets & data"],
    ["img", "Images"],
    ["media", "Audio & video"],
    ["code", "Code"],
    ["arch", "Archives"],
    ["web", "Web pages"],
    ["folder", "Folders"],
    ["proc", "Apps"],
    ["other", "Other"]
  ];
  var KIND_NAME = {};
  KINDS.forEach(function (k) {
    KIND_NAME[k[0]] = k[1];
  });
  var KIND_LABEL = {
    doc: "DOC", data: "DATA", img: "IMG", media: "AV", code: "CODE", arch: "ZIP",
    web: "WEB", folder: "DIR", proc: "PROC", other: "FILE"
  };

  var EXT_KIND = {};
  [
    ["doc", "pdf doc docx md markdown txt rtf odt pages tex epub ppt pptx key odp"],
    ["data", "xls xlsx csv tsv numbers ods json xml yaml yml toml sqlite db parquet"],
    ["img", "png jpg jpeg gif webp svg heic heif bmp tif tiff ico avif raw psd"],
    ["media", "mp4 mov mkv avi webm mp3 wav m4a flac ogg aac"],
    ["code", "js mjs cjs ts tsx jsx py rs go java kt swift c h cpp hpp cs rb php html htm css scss sh bash zsh ps1 lua sql vue svelte"],
    ["arch", "zip gz tgz tar 7z rar bz2 xz dmg iso"]
  ].forEach(function (row) {
    row[1].split(" ").forEach(function (ext) {
      EXT_KIND[ext] = row[0];
    });
  });

  var AGES = [
    ["any", "Any time", 0],
    ["1d", "24 hours", 1],
    ["7d", "7 days", 7],
    ["30d", "30 days", 30],
    ["1y", "1 year", 365]
  ];

  var PLACE_ICO = { home: "🏠", cloud: "☁️", usb: "💾", drive: "🗄️", network: "📡", folder: "📁" };

  var TYPE_WORDS = {
    doc: "doc docs document documents text pdf",
    data: "data sheet sheets spreadsheet spreadsheets table",
    img: "img image images photo photos picture pictures pic pics",
    media: "media video videos audio music movie movies sound",
    code: "code source script scripts",
    arch: "arch archive archives zip zips compressed",
    folder: "folder folders dir dirs directory",
    web: "web page pages site sites history url",
    proc: "proc app apps process processes program"
  };
  var TYPE_OF = {};
  Object.keys(TYPE_WORDS).forEach(function (kind) {
    TYPE_WORDS[kind].split(" ").forEach(function (word) {
      TYPE_OF[word] = kind;
    });
  });
  var UNIT = { b: 1, k: 1024, kb: 1024, m: 1048576, mb: 1048576, g: 1073741824, gb: 1073741824, t: 1099511627776, tb: 1099511627776 };
  var WHEN = { today: 1, yesterday: 2, week: 7, month: 30, year: 365 };
  var PERIOD_DAYS = { d: 1, w: 7, m: 30, y: 365 };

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
    scope: { type: NATIVE ? "everywhere" : "all" },
    sessionPlaces: [],
    consented: new Set(),
    placeTimer: undefined,
    placeCount: undefined,
    placeDone: undefined,
    listedPlaces: undefined,
    menuPlaces: undefined,
    upgraded: undefined
  };

  // ---- Settings storage: a failure reads as "no value" and a failed write is dropped -------------
  function storeGet(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }
  function storeSet(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) {
      /* storage blocked or full: settings simply do not stick */
    }
  }

  // ---- Formatting --------------------------------------------------------------------------------
  var ESC = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };
  function esc(value) {
    return String(value == null ? "" : value).replace(/[&<>"']/g, function (c) {
      return ESC[c];
    });
  }
  var numberFormat = new Intl.NumberFormat();
  function nf(n) {
    return numberFormat.format(n);
  }
  function fmtSize(bytes) {
    if (bytes == null || typeof bytes !== "number" || isNaN(bytes)) return "–";
    if (bytes < 1024) return bytes + " B";
    var units = ["KB", "MB", "GB", "TB"];
    var value = bytes / 1024;
    var unit = 0;
    while (value >= 1024 && unit < units.length - 1) {
      value /= 1024;
      unit++;
    }
    return (value < 10 ? value.toFixed(1) : String(Math.round(value))) + " " + units[unit];
  }
  var relativeFormat = window.Intl && Intl.RelativeTimeFormat ? new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }) : null;
  // `now` is the clock the time is read against: the demo computer's for demo items.
  function fmtAgo(t, now) {
    if (t == null) return "–";
    if (!relativeFormat) return new Date(t).toLocaleDateString();
    var diff = (t - (now == null ? Date.now() : now)) / 1000;
    var secs = Math.abs(diff);
    var sign = diff < 0 ? -1 : 1;
    if (secs < 60) return relativeFormat.format(sign * Math.round(secs), "second");
    if (secs < 3600) return relativeFormat.format(sign * Math.round(secs / 60), "minute");
    if (secs < 86400) return relativeFormat.format(sign * Math.round(secs / 3600), "hour");
    if (secs < 30 * 86400) return relativeFormat.format(sign * Math.round(secs / 86400), "day");
    if (secs < 365 * 86400) return relativeFormat.format(sign * Math.round(secs / (30 * 86400)), "month");
    return relativeFormat.format(sign * Math.round(secs / (365 * 86400)), "year");
  }
  var dateFormat = new Intl.DateTimeFormat(undefined, { year: "numeric", month: "numeric", day: "numeric", hour: "numeric", minute: "numeric", second: "numeric" });
  function fmtDate(t) {
    return t == null ? "–" : dateFormat.format(t);
  }
  function extOf(name) {
    var dot = name.lastIndexOf(".");
    if (dot < 0) return "";
    var ext = name.slice(dot + 1);
    return /[\/\\]/.test(ext) ? "" : ext.toLowerCase();
  }
  function kindOf(name) {
    return EXT_KIND[extOf(name)] || "other";
  }
  function lastSepIndex(path) {
    return Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  }
  function dirOf(path) {
    var i = lastSepIndex(path);
    return i <= 0 ? "" : path.slice(0, i);
  }
  function lastSeg(path) {
    return path.slice(lastSepIndex(path) + 1);
  }
  function bareUrl(url) {
    var cut = url.search(/[?#]/);
    return cut < 0 ? url : url.slice(0, cut);
  }
  function binName() {
    return /Win/.test(navigator.platform || "") ? "Recycle Bin" : "Trash";
  }
  function binLabel() {
    return state.nativeStatus && state.nativeStatus.bin ? state.nativeStatus.bin : binName();
  }
  function applyBinNames() {
    var name = binLabel();
    document.querySelectorAll(".cl-bin").forEach(function (el) {
      el.textContent = name;
    });
  }
  function trunc(text, length) {
    return text.length <= length ? text : text.slice(0, Math.max(0, length - 1)) + "…";
  }
  function plural(n, one, many) {
    return n === 1 ? one : many;
  }
  var toastTimer = null;
  function toast(text) {
    var el = $("toast");
    el.textContent = text;
    el.classList.add("show");
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () {
      el.classList.remove("show");
    }, TOAST_MS);
  }
  function $(id) {
    return document.getElementById(id);
  }

  // ---- Items -------------------------------------------------------------------------------------
  function prep(item) {
    item.ln = item.n.toLowerCase();
    item.lp = item.p.toLowerCase();
    return item;
  }
  function kindKey(item) {
    return KIND_LABEL[item.k] ? item.k : "other";
  }
  function isBinItem(item) {
    return item.s === "trash";
  }
  function refNow(item) {
    return item.demo && !item.liveClock && DEMO ? DEMO.now : Date.now();
  }
  if (DEMO) DEMO.items.forEach(prep);

  // The demo bin, dated against the real clock, built on first use.
  var DEMO_BIN_ROWS = [
    ["Budget_2026 (final).xlsx", "Documents/Finance", 48213, 2 / 24],
    ["Q3 board deck.pptx", "Documents/Work", 6.2 * 1048576, 26 / 24],
    ["IMG_2207.HEIC", "Pictures/2026/Goa", 3.1 * 1048576, 3],
    ["thesis-draft-v7.docx", "Documents/University", 1.4 * 1048576, 5],
    ["invoice-0042.pdf", "Downloads", 220 * 1024, 9],
    ["project-atlas", "Projects", null, 12],
    ["passport-scan.pdf", "Documents/Travel", 0.9 * 1048576, 20],
    ["wedding-video-edit.mov", "Movies", 1210 * 1048576, 26]
  ];
  var demoBinItems = null;
  function demoBin() {
    if (demoBinItems) return demoBinItems;
    var built = Date.now();
    demoBinItems = DEMO_BIN_ROWS.map(function (row, i) {
      return prep({
        n: row[0],
        p: "/Users/alex/" + row[1] + "/" + row[0],
        s: "trash",
        src: binLabel(),
        k: row[2] == null ? "folder" : kindOf(row[0]),
        z: row[2] == null ? null : Math.round(row[2]),
        t: built - Math.round(row[3] * DAY),
        demo: true,
        liveClock: true,
        id: "demo-" + i
      });
    });
    return demoBinItems;
  }

  // ---- Top bar: theme and scroll border -----------------------------------------------------------
  function applyTheme(theme) {
    var root = document.documentElement;
    root.setAttribute("data-theme", theme);
    $("themeBtn").setAttribute("aria-checked", theme === "dark" ? "true" : "false");
    var meta = document.querySelector('meta[name="theme-color"]');
    if (meta) meta.setAttribute("content", theme === "dark" ? "#0b0d12" : "#f6f7fb");
  }
  function currentTheme() {
    return document.documentElement.getAttribute("data-theme") === "dark" ? "dark" : "light";
  }
  function flipTheme() {
    var next = currentTheme() === "dark" ? "light" : "dark";
    applyTheme(next);
    storeSet("sv.theme", next);
  }
  function onScroll() {
    $("topbar").classList.toggle("scrolled", window.scrollY > 4);
  }

  // ---- Sidebar -----------------------------------------------------------------------------------
  var sidebarHideTimer = null;
  function sidebarOpen() {
    return !$("sidebar").hidden && $("sidebar").classList.contains("open");
  }
  function openSidebar() {
    var side = $("sidebar");
    clearTimeout(sidebarHideTimer);
    side.hidden = false;
    requestAnimationFrame(function () {
      side.classList.add("open");
    });
    $("scrim").hidden = false;
    $("menuBtn").setAttribute("aria-expanded", "true");
    setTimeout(function () {
      $("sideClose").focus();
    }, 50);
  }
  function closeSidebar() {
    var side = $("sidebar");
    if (side.hidden) return;
    side.classList.remove("open");
    $("scrim").hidden = true;
    $("menuBtn").setAttribute("aria-expanded", "false");
    clearTimeout(sidebarHideTimer);
    sidebarHideTimer = setTimeout(function () {
      if (!side.classList.contains("open")) side.hidden = true;
    }, 300);
  }
  function toggleSidebar() {
    if (sidebarOpen()) closeSidebar();
    else openSidebar();
  }

  function renderSideChips() {
    $("kindChips").innerHTML = KINDS.map(function (k) {
      return (
        '<button type="button" class="chip" data-kind="' + esc(k[0]) + '" aria-pressed="' + (state.kind === k[0]) + '">' +
        (k[0] === "all" ? "" : '<span class="kdot k-' + esc(k[0]) + '" aria-hidden="true"></span>') +
        esc(k[1]) + "</button>"
      );
    }).join("");
    $("ageChips").innerHTML = AGES.map(function (a) {
      return '<button type="button" class="chip" data-age="' + esc(a[0]) + '" aria-pressed="' + (state.age === a[0]) + '">' + esc(a[1]) + "</button>";
    }).join("");
  }
  function chooseSideChip(event) {
    var chip = event.target.closest("button");
    if (!chip) return;
    if (chip.dataset.kind) state.kind = chip.dataset.kind;
    if (chip.dataset.age) state.age = chip.dataset.age;
    renderSideChips();
    scheduleSearch();
  }

  function runTrick(trick) {
    var before = $("q").value.trim();
    var next = before ? before + " " + trick : NATIVE ? trick : "a " + trick;
    $("q").value = next;
    state.q = next;
    state.navigated = false;
    closeSidebar();
    search();
    $("q").focus();
    if (!before) toast("Now type a few letters of the name too.");
  }

  function renderFolders() {
    $("folderList").innerHTML = state.folders.map(function (f) {
      return (
        '<div class="folder-row"><span class="folder-name" title="' + esc(f.name) + '">📁 ' + esc(f.name) + "</span>" +
        '<span class="folder-count">' + nf(f.items.length) + (f.done ? "" : "…") + "</span>" +
        '<button type="button" class="icon-btn small" data-remove="' + f.id + '" aria-label="Remove ' + esc(f.name) +
        '" title="Release this folder">×</button></div>'
      );
    }).join("");
  }

  function addRecent(query) {
    if (!query) return;
    state.recent = [query].concat(state.recent.filter(function (r) {
      return r !== query;
    })).slice(0, 8);
    renderRecent();
  }
  function renderRecent() {
    $("recentList").innerHTML = state.recent.length
      ? state.recent.map(function (r) {
          return '<button type="button" class="chip mono" data-recent="' + esc(r) + '">' + esc(r) + "</button>";
        }).join("")
      : '<p class="muted">Nothing yet.</p>';
  }
  function useRecent(text) {
    setQuery(text);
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
    return (
      '<span class="space-bar" role="img" aria-label="' + used + '% used"><span class="space-fill w' + share + (used > 90 ? " full" : "") + '"></span></span>'
    );
  }
  function renderPlaces() {
    var places = state.listedPlaces || [];
    $("placeList").innerHTML = places.length
      ? places.map(function (place, i) {
          var space = placeSpace(place);
          return (
            '<button type="button" class="place-row" data-place="' + i + '" title="' + esc("Search only in " + place.label) + '">' +
            '<span class="pl-ico" aria-hidden="true">' + esc(PLACE_ICO[place.kind] || "📁") + "</span>" +
            '<span class="pl-text"><b class="pl-label">' + esc(place.label) + '</b><span class="pl-path mono small">' + esc(place.path) + "</span>" +
            placeBar(place) + (space ? '<span class="pl-space small">' + esc(space) + "</span>" : "") + "</span></button>"
          );
        }).join("")
      : '<p class="muted">No drives found.</p>';
  }
  function choosePlaceFromList(event) {
    var button = event.target.closest("[data-place]");
    var place = button && (state.listedPlaces || [])[Number(button.dataset.place)];
    if (!place) return;
    closeSidebar();
    choosePlace(place);
  }

  function renderNativeSources() {
    var status = state.nativeStatus;
    var box = $("nativeSources");
    if (!status || !Array.isArray(status.sources)) return;
    box.innerHTML = status.sources.map(function (src) {
      var on = state.native[src.id] === true && !!src.available;
      var mode = src.mode || "";
      if (src.id === "files" && typeof src.age_ms === "number") mode += " · updated " + fmtAgo(Date.now() - src.age_ms);
      var row =
        '<label class="switch-row src-row"><input type="checkbox" data-src="' + esc(src.id) + '"' + (on ? " checked" : "") + (src.available ? "" : " disabled") + ">" +
        '<span class="switch" aria-hidden="true"></span><span><span class="sw-title">' + esc(src.label) +
        (src.degraded ? ' <span class="limited">limited</span>' : "") + "</span>" +
        '<span class="sw-note">' + esc(mode) + "</span>" + (src.note ? '<span class="sw-note">' + esc(src.note) + "</span>" : "") + "</span></label>";
      if (src.id === "tabs" && src.available) {
        row += '<button type="button" class="btn btn-small" id="setupTabs">Set up open tabs</button><div class="tabs-help" id="tabsHelp"></div>';
      }
      return row;
    }).join("");
    box.hidden = false;
  }
  function switchSource(event) {
    var input = event.target.closest("input[data-src]");
    if (!input) return;
    state.native[input.dataset.src] = input.checked;
    refreshNative();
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
        pages.push('<span class="mono">' + esc(TABS_STEPS[b]) + "</span> (" + esc(b) + ")");
        var how = b === "Firefox" ? "in Firefox: This Firefox, Load Temporary Add-on, pick manifest.json" : "turn on Developer mode, choose Load unpacked";
        if (hows.indexOf(how) < 0) hows.push(how);
      });
      var steps = pages.length ? ["<li>Open " + pages.join(", ") + "</li>", "<li>" + esc(hows.join("; ")) + "</li>"] : [];
      $("tabsHelp").innerHTML =
        "<p>Registered with " + esc(browsers.join(", ")) + " ✅ Now add the extension:</p><ol>" + steps.join("") + "</ol>" +
        (answer && answer.extension_dir ? '<button type="button" class="btn btn-small" id="showExtension">Show the extension folder</button>' : "");
      var show = $("showExtension");
      if (show) {
        show.addEventListener("click", function () {
          NATIVE.reveal(answer.extension_dir.replace(/[\/\\]+$/, "") + "/manifest.json", null).catch(function (error) {
            toast(String(error));
          });
        });
      }
    }, function (error) {
      toast(String(error));
    });
  }
  // ---- Browser-only build: picked folders ----------------------------------------------------------
  // A picked folder is listed into memory: names first, so search works the moment a name is seen,
  // then sizes and dates in batches. Removing the folder stops either loop at its next step.
  var WALK_YIELD_MS = 250;
  var METADATA_BATCH = 200;
  var folderSeq = 0;

  function chooseFolderWeb() {
    askConsent({
      icon: "📂",
      title: "Let Sorvane look in a folder on this device?",
      reads: [
        "Your browser's folder picker opens next. <b>Sorvane sees only the folder you pick</b>, and only until you close this tab",
        "<b>File and folder names, sizes and dates</b> inside it"
      ],
      allow: "Allow and search"
    }).then(function (allowed) {
      if (allowed) addFolder();
    });
  }
  function addFolder() {
    if (typeof window.showDirectoryPicker === "function") {
      window.showDirectoryPicker({ mode: "read" }).then(walkHandle, function (error) {
        if (error && error.name === "AbortError") return;
        toast("Could not open that folder: " + (error && error.message ? error.message : String(error)));
      });
      return;
    }
    $("dirInput").click();
  }
  function newFolder(name) {
    folderSeq++;
    var folder = { id: folderSeq, name: name, items: [], done: false, cancelled: false };
    state.folders.push(folder);
    setScope({ type: "folder", id: folder.id });
    renderFolders();
    renderScope();
    return folder;
  }
  function findFolder(id) {
    return state.folders.find(function (f) {
      return f.id === id;
    });
  }
  // `keepHidden` is the switch as it stood when the folder was picked: turning it on later changes
  // nothing for folders already listed.
  function skipDir(name, keepHidden) {
    if (keepHidden) return false;
    return SKIP_DIRS.indexOf(name) >= 0 || name.charAt(0) === ".";
  }
  function folderItem(folder, name, path, isFolder) {
    return prep({ n: name, p: path, s: "folder", src: "Your folder · " + folder.name, k: isFolder ? "folder" : kindOf(name), z: null, t: null });
  }
  function nextTurn() {
    return new Promise(function (resolve) {
      setTimeout(resolve, 0);
    });
  }
  // While a folder grows: a search shows the new names when there is a query, else the scope line counts.
  function folderGrew() {
    renderFolders();
    if (state.q.trim()) scheduleSearch();
    else renderScope();
  }
  function readyText(folder) {
    return "Ready 😊 " + nf(folder.items.length) + " items from “" + folder.name + "”.";
  }

  async function walkHandle(root) {
    var folder = newFolder(root.name);
    var keepHidden = state.includeHidden;
    var stack = [[root, root.name]];
    var drawn = performance.now();
    var failed = false;
    try {
      while (stack.length && !folder.cancelled) {
        var top = stack.pop();
        for await (var entry of top[0].values()) {
          if (folder.cancelled) break;
          var path = top[1] + "/" + entry.name;
          if (entry.kind === "directory") {
            if (skipDir(entry.name, keepHidden)) continue;
            stack.push([entry, path]);
            folder.items.push(folderItem(folder, entry.name, path, true));
          } else {
            if (!keepHidden && entry.name.charAt(0) === ".") continue;
            var item = folderItem(folder, entry.name, path, false);
            item.h = entry;
            folder.items.push(item);
          }
          if (folder.items.length >= ITEM_CAP) {
            stack.length = 0;
            toast("Stopped at " + nf(ITEM_CAP) + " items to keep memory bounded.");
            break;
          }
          if (performance.now() - drawn > WALK_YIELD_MS) {
            folderGrew();
            await nextTurn();
            drawn = performance.now();
          }
        }
      }
    } catch (error) {
      failed = true;
      if (!folder.cancelled) toast("Some sub-folders could not be read: " + (error && error.message ? error.message : String(error)));
    }
    if (folder.cancelled) return;
    folder.done = true;
    folderGrew();
    // After a failed read the folder keeps what was found, and the failure stays on screen.
    if (!failed) toast(readyText(folder) + " Try typing part of a name.");
    fillMetadata(folder);
  }

  async function fillMetadata(folder) {
    var files = folder.items.filter(function (item) {
      return item.h;
    });
    for (var at = 0; at < files.length && !folder.cancelled; at += METADATA_BATCH) {
      await Promise.all(files.slice(at, at + METADATA_BATCH).map(function (item) {
        return item.h.getFile().then(
          function (file) {
            item.z = file.size;
            item.t = file.lastModified;
          },
          function () {
            /* no size or date: the item never passes a size or age filter */
          }
        );
      }));
    }
    if (!folder.cancelled && state.q.trim()) scheduleSearch();
  }

  // The folder input hands over every file at once, each with its path inside the picked folder.
  function addFromInput(files) {
    if (!files.length) return;
    var firstPath = files[0].webkitRelativePath || files[0].name;
    var folder = newFolder(firstPath.split("/")[0]);
    var keepHidden = state.includeHidden;
    var listed = new Set();
    for (var i = 0; i < files.length && folder.items.length < ITEM_CAP; i++) {
      var file = files[i];
      var parts = (file.webkitRelativePath || folder.name + "/" + file.name).split("/");
      var skipped = false;
      for (var p = 1; p < parts.length && !skipped; p++) skipped = skipDir(parts[p], keepHidden);
      if (skipped) continue;
      for (var d = 1; d < parts.length - 1 && folder.items.length < ITEM_CAP; d++) {
        var dirPath = parts.slice(0, d + 1).join("/");
        if (listed.has(dirPath)) continue;
        listed.add(dirPath);
        folder.items.push(folderItem(folder, parts[d], dirPath, true));
      }
      if (folder.items.length >= ITEM_CAP) break;
      var item = folderItem(folder, file.name, parts.join("/"), false);
      item.z = file.size;
      item.t = file.lastModified;
      item.file = file;
      folder.items.push(item);
    }
    folder.done = true;
    folderGrew();
    toast(readyText(folder) + " Nothing was uploaded, your browser just calls it that.");
  }
  function onDirInput() {
    var input = $("dirInput");
    var files = Array.prototype.slice.call(input.files || []);
    input.value = ""; // so the same folder can be picked again
    addFromInput(files);
  }

  function removeFolder(id) {
    var folder = findFolder(id);
    if (!folder) return;
    folder.cancelled = true;
    folder.items = [];
    state.folders = state.folders.filter(function (f) {
      return f !== folder;
    });
    if (state.scope.type === "folder" && state.scope.id === id) state.scope = { type: "all" };
    if (state.openItem && !state.openItem.demo) closePreview();
    renderFolders();
    scheduleSearch();
  }
  // Files deleted after the pick leave their folder once the page notices.
  function dropItems(gone) {
    state.folders.forEach(function (folder) {
      folder.items = folder.items.filter(function (item) {
        return !gone.has(item);
      });
    });
    renderFolders();
  }
  function dropItem(item) {
    dropItems(new Set([item]));
  }

  // ---- Search bar: scope button, scope line, scope menu --------------------------------------------
  function defaultScope() {
    return { type: NATIVE ? "everywhere" : "all" };
  }
  function isDefaultScope() {
    return state.scope.type === "everywhere" || state.scope.type === "all";
  }
  function scopeFolder() {
    var id = state.scope.id;
    return state.folders.find(function (f) {
      return f.id === id;
    });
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
    $("scopeIco").textContent = look[0];
    $("scopeName").textContent = look[1];
    $("scopeBtn").setAttribute("aria-label", "Search in: " + look[1] + ". Change where to search");
  }
  // Open tabs count as searched only while the status reports the tabs source live.
  function tabsLive() {
    return !!(state.nativeStatus && (state.nativeStatus.sources || []).some(function (src) {
      return src.id === "tabs" && /^live/.test(src.mode || "");
    }));
  }
  function filterLabels() {
    var labels = state.pq ? state.pq.labels.slice() : [];
    if (state.kind !== "all") labels.push(KIND_NAME[state.kind]);
    if (state.age !== "any") labels.push("last " + ageOf(state.age)[1]);
    return labels;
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
    return '<button type="button" class="link-btn" data-act="' + act + '">' + esc(text) + "</button>";
  }
  var EVERYWHERE_LINK = " · " + linkButton("everywhere", "Search everywhere");
  function binScopeLine() {
    var bin = binLabel();
    if (!NATIVE) {
      return "Searching a <b>made-up " + esc(bin) + "</b> (demo). Your browser can't see your real one; the " +
        '<a href="' + esc(DOWNLOAD_URL) + '" target="_blank" rel="noopener noreferrer">desktop app</a> can.' + EVERYWHERE_LINK;
    }
    if (!hasConsent("trash")) {
      return "Sorvane needs your OK before it looks in your " + esc(bin) + " · " + linkButton("bin", "Review and allow") + EVERYWHERE_LINK;
    }
    var html = "Searching only your <b>" + esc(bin) + "</b>" + (state.q.trim() ? "" : ", most recently deleted first") +
      " · " + linkButton("openbin", "Open the " + bin) + EVERYWHERE_LINK;
    var error = binError();
    if (error != null) html += '<br><span class="scope-warn">' + esc(error) + "</span>";
    return html;
  }
  function placeScopeLine(place) {
    var html = "Searching only in <b>" + esc(place.label) + '</b> <span class="mono small">' + esc(place.path) + "</span>";
    if (!place.indexed && state.placeCount != null) {
      html += state.placeDone ? " (" + nf(state.placeCount) + " items listed in memory)" : " · listing… " + nf(state.placeCount) + " items so far";
    }
    return html + EVERYWHERE_LINK;
  }
  function defaultScopeLine() {
    if (NATIVE && !hasConsent("everywhere")) {
      return "Sorvane needs your OK before it searches this computer · " + linkButton("allow", "Review and allow");
    }
    var parts = [];
    if (NATIVE) {
      if (state.native.files) parts.push("<b>this computer</b>");
      if (state.native.tabs && tabsLive()) parts.push("<b>open tabs</b>");
      if (state.native.history) parts.push("<b>browser history</b>");
      if (state.native.proc) parts.push("<b>running apps</b>");
    }
    if (state.demo && DEMO) parts.push("<b>demo data</b> (" + nf(DEMO.items.length) + " made-up items)");
    state.folders.forEach(function (f) {
      parts.push("<b>" + esc(f.name) + "</b> (" + nf(f.items.length) + (f.done ? "" : "… indexing") + ")");
    });
    if (!parts.length) return "No sources yet. Choose a folder, or turn demo data back on in the sidebar.";
    var html = "Searching " + parts.join(" + ");
    var labels = filterLabels();
    if (labels.length) html += " · filtered to " + labels.map(esc).join(", ");
    return html;
  }
  function renderScope() {
    renderScopeBtn();
    var s = state.scope;
    var html = "";
    if (s.type === "trash") html = binScopeLine();
    else if (s.type === "place") html = placeScopeLine(s.place);
    else if (s.type === "folder") {
      var folder = scopeFolder();
      html = folder ? "Searching only in your folder <b>" + esc(folder.name) + "</b> (" + nf(folder.items.length) + (folder.done ? "" : "… listing") + ")" + EVERYWHERE_LINK : "";
    } else if (s.type === "demo") html = "Searching only the <b>demo computer</b> (made-up items)" + EVERYWHERE_LINK;
    else html = defaultScopeLine();
    $("scopeLine").innerHTML = html;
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
    refreshNative();
    search();
    $("q").focus();
  }
  function setDemo(on) {
    state.demo = on;
    $("srcDemo").checked = on;
    if (!on && state.openItem && state.openItem.demo) closePreview();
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
        var space = placeSpace(place);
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
  var menuEntries = [];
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
    menuEntries = scopeEntries();
    var html = '<p class="menu-head" aria-hidden="true">Where to search</p>';
    html += menuEntries.map(function (e, i) {
      var on = entryIsCurrent(e);
      return (
        '<button type="button" role="menuitemradio" class="menu-item" aria-checked="' + on + '" data-entry="' + i + '" tabindex="-1">' +
        '<span class="mi-ico" aria-hidden="true">' + esc(e.ico) + '</span><span class="mi-text"><span class="mi-title">' + esc(e.title) +
        '</span><span class="mi-line" title="' + esc(e.line) + '">' + esc(e.line) + '</span></span><span class="mi-tick" aria-hidden="true">' + (on ? "✓" : "") + "</span></button>"
      );
    }).join("");
    if (!NATIVE) html += '<p class="menu-foot">Your whole computer, every drive and browser: the desktop app.</p>';
    $("scopeMenu").innerHTML = html;
  }
  // The desktop build lists the core's places first; a failure lists none.
  var menuOpening = 0;
  function openScopeMenu() {
    if (!NATIVE) return showScopeMenu();
    var ticket = ++menuOpening;
    NATIVE.places().then(
      function (places) {
        state.menuPlaces = Array.isArray(places) ? places : [];
      },
      function () {
        state.menuPlaces = [];
      }
    ).then(function () {
      if (ticket === menuOpening) showScopeMenu();
    });
  }
  function showScopeMenu() {
    renderScopeMenu();
    $("scopeMenu").hidden = false;
    $("scopeBtn").setAttribute("aria-expanded", "true");
    var items = $("scopeMenu").querySelectorAll(".menu-item");
    var current = $("scopeMenu").querySelector('[aria-checked="true"]') || items[0];
    if (current) current.focus();
  }
  function closeScopeMenu(refocus) {
    menuOpening++;
    if ($("scopeMenu").hidden) return;
    $("scopeMenu").hidden = true;
    $("scopeBtn").setAttribute("aria-expanded", "false");
    if (refocus) $("scopeBtn").focus();
  }
  function chooseMenuEntry(index) {
    var entry = menuEntries[index];
    closeScopeMenu(false);
    if (!entry) return;
    if (entry.act === "pick") return chooseFolder();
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
    if (hasConsent("place:" + place.path)) return go();
    askPlace(place).then(function (allowed) {
      if (allowed) go();
    });
  }
  // The desktop picker: the question first, then the system's picker; the pick itself is the consent.
  function pickFolderDesktop() {
    askPickFolder().then(function (allowed) {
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
    if (!NATIVE || hasConsent("trash")) return setScope({ type: "trash" });
    askBin().then(function (allowed) {
      if (allowed) setScope({ type: "trash" });
      else renderScope();
    });
  }

  // A place the system index does not cover is listed into memory by the core; its count grows
  // while the listing runs, and a typed query is asked again on every tick so the results grow too.
  var PLACE_POLL_MS = 800;
  function watchPlace(place) {
    stopWatchingPlace();
    state.placeCount = 0;
    state.placeDone = false;
    var timer = setInterval(function () {
      NATIVE.placeProgress(place.path).then(function (answer) {
        var current = state.scope.type === "place" && state.scope.place.path === place.path;
        if (state.placeTimer !== timer || !current || !Array.isArray(answer)) return;
        state.placeCount = answer[0];
        state.placeDone = !!answer[1];
        if (state.placeDone) stopWatchingPlace();
        if (state.q.trim()) refreshNative();
        else renderScope();
      }, function () {});
    }, PLACE_POLL_MS);
    state.placeTimer = timer;
  }
  function stopWatchingPlace() {
    clearInterval(state.placeTimer);
    state.placeTimer = undefined;
  }

  // ---- Browser-only build: safety line, web note and offline worker ----------------------------------
  var webNoteDone = false;
  function renderWebTexts(query) {
    if (NATIVE) return;
    $("safetyLine").innerHTML =
      '<span aria-hidden="true">🔒</span> <b>Browser version:</b> ' +
      (query
        ? "only the demo computer or a folder you pick. Nothing leaves this tab."
        : "it searches only the <b>demo computer</b> or <b>a folder you pick</b>, after your browser asks you. It can't see the rest of your computer, can't change or delete anything, and nothing leaves this tab.") +
      ' <button type="button" class="link-btn" data-act="verify">Check it</button>';
    // The web note introduces the page; once the first query is typed it has done its job.
    if (query) webNoteDone = true;
    $("webNote").hidden = webNoteDone;
  }
  function onWebTextClick(event) {
    var button = event.target.closest("button[data-act]");
    if (!button) return;
    if (button.dataset.act === "verify") openVerify();
    else if (button.dataset.act === "demo") runDemoSearch();
  }
  // Only where the browser allows workers: a secure origin, or this machine's loopback address.
  function registerOfflineWorker() {
    if (NATIVE || !navigator.serviceWorker) return;
    var host = location.hostname;
    if (location.protocol !== "https:" && host !== "localhost" && host !== "127.0.0.1") return;
    navigator.serviceWorker.register("sw.js").catch(function () {
      /* the page works without it; it just will not open offline */
    });
  }

  // ---- Search pipeline ------------------------------------------------------------------------------
  function tokens(text) {
    return text.toLowerCase().split(/\s+/).filter(Boolean);
  }
  var FILTER_WORD = /^(ext|type|kind|size|modified|date):(.*)$/i;
  var SIZE_VALUE = /^(>=|<=|>|<)?(\d+(?:\.\d+)?)(b|kb?|mb?|gb?|tb?)?$/;
  var COUNTED_PERIOD = /^(\d+)([dwmy])$/;

  // Reads one typed filter into pq; false leaves the word an ordinary word, so a typo never hides results.
  function readFilter(pq, key, value) {
    if (key === "ext") {
      var exts = value.split(",").map(function (part) {
        return part.replace(/^\./, "");
      }).filter(Boolean);
      if (!exts.length) return false;
      pq.ext = exts;
      return exts.map(function (e) {
        return "." + e;
      }).join(", ");
    }
    if (key === "type" || key === "kind") {
      var kind = TYPE_OF[value];
      if (!kind) return false;
      pq.kind = kind;
      return KIND_NAME[kind];
    }
    if (key === "size") {
      var m = SIZE_VALUE.exec(value);
      if (!m) return false;
      var bytes = parseFloat(m[2]) * UNIT[m[3] || "b"];
      if (m[1] && m[1].charAt(0) === "<") {
        pq.max = bytes;
        return "under " + fmtSize(bytes);
      }
      pq.min = bytes;
      return "over " + fmtSize(bytes);
    }
    var days = 0;
    var label;
    if (Object.prototype.hasOwnProperty.call(WHEN, value)) {
      days = WHEN[value];
      label = value === "today" || value === "yesterday" ? "modified " + value : "modified this " + value;
    } else {
      var c = COUNTED_PERIOD.exec(value);
      if (c) days = parseInt(c[1], 10) * PERIOD_DAYS[c[2]];
      label = "modified in the last " + value;
    }
    if (!days) return false;
    pq.days = days;
    pq.cal = value === "today" || value === "yesterday" ? value : undefined;
    return label;
  }
  function parseQuery(text) {
    var pq = { words: [], text: "", toks: [], ext: null, kind: null, min: null, max: null, days: 0, cal: undefined, labels: [], any: false };
    var labelOf = {};
    text.split(/\s+/).filter(Boolean).forEach(function (word) {
      var m = FILTER_WORD.exec(word);
      var key = m ? m[1].toLowerCase() : "";
      var label = m ? readFilter(pq, key, m[2].toLowerCase()) : false;
      if (label === false) {
        pq.words.push(word);
        return;
      }
      // A later filter of the same sort replaces the earlier one, and so does its label.
      var sort = key === "type" ? "kind" : key === "date" ? "modified" : key === "size" ? (label.indexOf("under ") === 0 ? "max" : "min") : key;
      if (labelOf[sort] != null) pq.labels[labelOf[sort]] = label;
      else {
        labelOf[sort] = pq.labels.length;
        pq.labels.push(label);
      }
    });
    pq.text = pq.words.join(" ");
    pq.toks = tokens(pq.text);
    pq.any = pq.ext != null || pq.kind != null || pq.min != null || pq.max != null || pq.days > 0;
    return pq;
  }
  function ageOf(id) {
    return AGES.find(function (a) {
      return a[0] === id;
    }) || AGES[0];
  }
  function passesFilters(item, pq, days, cal) {
    if (pq.ext && pq.ext.indexOf(extOf(item.n)) < 0) return false;
    if (pq.kind && kindKey(item) !== pq.kind) return false;
    if (pq.min != null && (item.z == null || item.z < pq.min)) return false;
    if (pq.max != null && (item.z == null || item.z > pq.max)) return false;
    if (days) {
      if (item.t == null) return false;
      var ref = refNow(item);
      var midnight = new Date(ref);
      midnight.setHours(0, 0, 0, 0);
      var earliest;
      if (cal === "today") earliest = midnight.getTime();
      else if (cal === "yesterday") earliest = new Date(midnight.getFullYear(), midnight.getMonth(), midnight.getDate() - 1).getTime();
      else earliest = ref - days * DAY;
      if (item.t < earliest) return false;
      if (cal === "yesterday" && item.t >= midnight.getTime()) return false;
    }
    return true;
  }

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
        lists.push(NATIVE ? state.nativeHits.filter(isBinItem) : demoBin());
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

  var HIDDEN_SEGMENT = /[\/\\]\.[^\/\\]/;
  var SEPARATORS = /[\/\\]/g;
  // Whole-disk answers bury the obvious under caches and toolchains: prefer shallow, visible files.
  function filesSourceAdjustment(item) {
    var adjust = HIDDEN_SEGMENT.test(item.p) ? -180 : 0;
    var seps = item.p.match(SEPARATORS);
    adjust -= Math.min(60, 4 * (seps ? seps.length : 0));
    if (item.k !== "folder") adjust += 20;
    return adjust;
  }

  function search() {
    var started = performance.now();
    var now = Date.now();
    var pq = parseQuery(state.q.trim());
    var toks = pq.toks;
    var phrase = toks.join(" ");
    var inBin = state.scope.type === "trash";
    var timeWeight = inBin ? 200 : 60;
    var counts = {};
    var found = [];
    var scores = rankScores;
    if (toks.length || pq.any || inBin) {
      var lists = scopeLists();
      var listed = 0;
      for (var n = 0; n < lists.length; n++) listed += lists[n].length;
      scores = scoreSpace(listed);
      var filtering = pq.any || state.age !== "any";
      var days = pq.days || ageOf(state.age)[2];
      var cal = pq.days ? pq.cal : undefined;
      var kindFilter = state.kind;
      for (var l = 0; l < lists.length; l++) {
        var list = lists[l];
        for (var i = 0; i < list.length; i++) {
          var item = list[i];
          if (filtering && !passesFilters(item, pq, days, cal)) continue;
          var inName = true;
          var matched = true;
          for (var w = 0; w < toks.length; w++) {
            if (item.lp.indexOf(toks[w]) < 0) {
              matched = false;
              break;
            }
            if (inName && item.ln.indexOf(toks[w]) < 0) inName = false;
          }
          if (!matched) continue;
          var kind = kindKey(item);
          counts[kind] = (counts[kind] || 0) + 1;
          if (kindFilter !== "all" && kind !== kindFilter) continue;
          var score;
          if (!toks.length) score = 100;
          else if (item.ln === phrase) score = 1000;
          else if (item.ln.indexOf(phrase) === 0) score = 600;
          else if (item.ln.indexOf(phrase) > 0) score = 420;
          else if (inName) score = 260;
          else score = 100;
          if (item.t != null) score += timeWeight * Math.exp(-(now - item.t) / (120 * DAY));
          if (item.native && item.s === "files") score += filesSourceAdjustment(item);
          scores[found.length] = score;
          found.push(item);
        }
      }
    }
    var order = rankMatches(found, scores);
    var results = new Array(order.length);
    for (var r = 0; r < order.length; r++) results[r] = found[order[r]];
    state.groups = null;
    if (state.group !== "none" && results.length) results = groupResults(results);
    state.pq = pq;
    state.results = results;
    state.counts = counts;
    state.ms = performance.now() - started;
    if (NATIVE) requestNative(pq.text);
    state.shown = Math.min(PAGE, results.length);
    state.sel = results.length ? 0 : -1;
    render();
  }

  function urlHost(url) {
    var m = /^[a-z][a-z0-9+.-]*:\/\/([^\/?#]*)/i.exec(url);
    return m ? m[1] : url;
  }
  function groupKey(item) {
    if (state.group === "kind") return kindKey(item);
    if (state.group === "place") return item.src;
    if (item.url) return urlHost(item.url);
    return dirOf(item.p).replace(/\\/g, "/") || "/";
  }
  function groupLabel(key) {
    if (state.group === "kind") return key === "all" ? "Other" : KIND_NAME[key] || "Other";
    return key;
  }
  // Each group keeps its best item's place and pulls the rest of its group up behind it.
  function groupResults(results) {
    var order = [];
    var byKey = new Map();
    results.forEach(function (item) {
      var key = groupKey(item);
      var bucket = byKey.get(key);
      if (!bucket) {
        bucket = [];
        byKey.set(key, bucket);
        order.push(key);
      }
      bucket.push(item);
    });
    state.groups = {};
    var grouped = [];
    order.forEach(function (key) {
      var bucket = byKey.get(key);
      state.groups[key] = bucket.length;
      for (var i = 0; i < bucket.length; i++) grouped.push(bucket[i]);
    });
    return grouped;
  }

  var searchFrame = 0;
  function scheduleSearch() {
    if (searchFrame) return;
    searchFrame = requestAnimationFrame(function () {
      searchFrame = 0;
      search();
    });
  }

  // Lower-cases a text without changing its length, so match positions index the original.
  function lowerSameLength(text) {
    var low = text.toLowerCase();
    if (low.length === text.length) return low;
    var out = "";
    for (var i = 0; i < text.length; i++) {
      var c = text.charAt(i).toLowerCase();
      out += c.length === 1 ? c : text.charAt(i);
    }
    return out;
  }
  function highlight(text, words) {
    if (!words || !words.length) return esc(text);
    var low = lowerSameLength(text);
    var ranges = [];
    words.forEach(function (word) {
      if (!word) return;
      var from = 0;
      var at;
      while ((at = low.indexOf(word, from)) >= 0) {
        ranges.push([at, at + word.length]);
        from = at + word.length;
      }
    });
    if (!ranges.length) return esc(text);
    ranges.sort(function (a, b) {
      return a[0] - b[0];
    });
    var merged = [ranges[0].slice()];
    for (var i = 1; i < ranges.length; i++) {
      var last = merged[merged.length - 1];
      if (ranges[i][0] <= last[1]) last[1] = Math.max(last[1], ranges[i][1]);
      else merged.push(ranges[i].slice());
    }
    var html = "";
    var pos = 0;
    merged.forEach(function (r) {
      html += esc(text.slice(pos, r[0])) + "<mark>" + esc(text.slice(r[0], r[1])) + "</mark>";
      pos = r[1];
    });
    return html + esc(text.slice(pos));
  }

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

  // ---- Search pipeline: ranking many matches ----------------------------------------------------------
  // A picked folder can match hundreds of thousands of items in one keystroke, more than a comparator
  // sort can order in a frame. A stable radix sort gives the very same order (score highest first,
  // then the shorter name, then list order) in a few linear passes.
  var RADIX_FROM = 2048;
  var rankScores = new Float64Array(1024);
  var rankBits = new DataView(new ArrayBuffer(8));
  var rankCounts = new Uint32Array(65537);

  function scoreSpace(size) {
    if (rankScores.length < size) rankScores = new Float64Array(Math.max(size, 2 * rankScores.length));
    return rankScores;
  }
  // The order (indices into `matched`) of the matches by their scores.
  function rankMatches(matched, scores) {
    var count = matched.length;
    var order = new Uint32Array(count);
    for (var i = 0; i < count; i++) order[i] = i;
    if (count < RADIX_FROM) {
      return Array.from(order).sort(function (a, b) {
        return scores[b] - scores[a] || matched[a].n.length - matched[b].n.length || a - b;
      });
    }
    // Keys that sort upwards as unsigned numbers: the bits of the negated score, with the sign bit
    // flipped for positive values and every bit flipped for negative ones.
    var high = new Uint32Array(count);
    var low = new Uint32Array(count);
    var lengths = new Uint32Array(count);
    for (var k = 0; k < count; k++) {
      rankBits.setFloat64(0, -scores[k] || 0);
      var h = rankBits.getUint32(0);
      var l = rankBits.getUint32(4);
      if (h >= 0x80000000) {
        high[k] = ~h >>> 0;
        low[k] = ~l >>> 0;
      } else {
        high[k] = (h | 0x80000000) >>> 0;
        low[k] = l;
      }
      lengths[k] = Math.min(matched[k].n.length, 65535);
    }
    var spare = new Uint32Array(count);
    // Least significant first, each pass stable: the name length, then the score's four 16-bit digits.
    [[lengths, 0], [low, 0], [low, 16], [high, 0], [high, 16]].forEach(function (digit) {
      var keys = digit[0];
      var shift = digit[1];
      rankCounts.fill(0);
      for (var i = 0; i < count; i++) rankCounts[((keys[order[i]] >>> shift) & 0xffff) + 1]++;
      for (var d = 1; d <= 65536; d++) {
        if (rankCounts[d] === count) return; // every key has this digit: the order stands
        rankCounts[d] += rankCounts[d - 1];
      }
      for (var j = 0; j < count; j++) {
        var at = order[j];
        spare[rankCounts[(keys[at] >>> shift) & 0xffff]++] = at;
      }
      var swap = order;
      order = spare;
      spare = swap;
    });
    return order;
  }

  // ---- Search bar: asking the core -----------------------------------------------------------------
  // One request per pause in typing; only the answer to the latest request counts. Until it lands,
  // the page keeps showing the previous hits, filtered by the new text.
  var NATIVE_PAUSE_MS = 60;
  var nativeTimer = 0;
  function nativeScope() {
    var s = state.scope;
    return s.type === "place" ? { path: s.place.path, indexed: !!s.place.indexed } : null;
  }
  function requestKey(text) {
    var s = state.scope;
    return text + "\u0000" + (s.type === "trash" ? "trash" : s.type === "place" ? s.place.path : "*");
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
    if (text && type === "everywhere" && !hasConsent("everywhere")) {
      state.nativeHits = [];
      if (!state.askedEverywhere) askEverywhere();
      return;
    }
    if (type === "trash" && !hasConsent("trash")) {
      state.nativeHits = [];
      return;
    }
    state.nativePending = key;
    // What to send is taken now: a scope or switch change makes a new request that cancels this one.
    var request = { text: text, key: key, inBin: type === "trash", sources: nativeSources(), scope: nativeScope() };
    clearTimeout(nativeTimer);
    nativeTimer = setTimeout(function () {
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
      scheduleSearch();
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
        render();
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
    search();
  }
  // Forgets the held and the pending answer, so that the next search asks the core again.
  function refreshNative() {
    state.nativeQ = null;
    state.nativePending = undefined;
    scheduleSearch();
  }

  // ---- Results: status line, facets, list, selection, tabs ------------------------------------------
  function hasQuery() {
    return state.q.trim() !== "" || state.scope.type === "trash";
  }
  function looking() {
    return !!NATIVE && !!state.nativePending;
  }
  function timeText() {
    var pageMs = state.ms || 0;
    if (NATIVE && state.nativeMs != null && state.scope.type !== "demo" && state.scope.type !== "folder") {
      return Math.round(state.nativeMs + pageMs) + " ms";
    }
    return (pageMs < 1 ? pageMs.toFixed(2) : pageMs.toFixed(1)) + " ms";
  }

  function render() {
    var query = hasQuery();
    document.body.classList.toggle("has-query", query);
    $("resultsWrap").hidden = !query;
    renderWebTexts(query);
    renderScope();
    var field = $("q");
    field.setAttribute("aria-expanded", query && state.results.length ? "true" : "false");
    if (!query) {
      field.removeAttribute("aria-activedescendant");
      return;
    }
    var busy = looking();
    var count = state.results.length;
    var time = timeText();
    renderStatus(busy, count, time);
    renderFacets();
    var noMatch = !count && !busy;
    if (noMatch) renderEmpty(time);
    $("empty").hidden = !(noMatch && state.tab === "list");
    $("tabs").hidden = busy && !count;
    $("listPanel").hidden = !(state.tab === "list" && count);
    $("mapPanel").hidden = !(state.tab === "map" && (count || noMatch));
    if (state.tab === "list") renderList();
    else if (count) renderMap();
    else if (noMatch) renderCoverage();
    schedulePlaceInk();
    updateActiveDescendant();
  }

  function renderStatus(busy, count, time) {
    var stat = $("stat");
    var html;
    var tone;
    if (busy) {
      html = '<span class="blink" aria-hidden="true"></span> Searching ' + esc(scopeLook()[1].toLowerCase()) + "…" + (count ? " <b>" + nf(count) + "</b> so far" : "");
      tone = "busy";
    } else if (count) {
      html = "✓ Search complete · <b>" + nf(count) + "</b> " + plural(count, "location", "locations") + " · " + esc(time);
      tone = "ok";
    } else {
      html = "✓ Search complete · no matches · " + esc(time);
      tone = "warn";
    }
    stat.innerHTML = html;
    stat.dataset.tone = tone;
  }

  function renderFacets() {
    var counts = state.counts || {};
    var total = 0;
    Object.keys(counts).forEach(function (k) {
      total += counts[k];
    });
    $("facets").hidden = total === 0;
    if (!total) return;
    var html = '<button type="button" class="fchip" data-kind="all" aria-pressed="' + (state.kind === "all") + '">All <span class="n">' + nf(total) + "</span></button>";
    KINDS.forEach(function (k) {
      var id = k[0];
      if (id === "all" || (!counts[id] && state.kind !== id)) return;
      html +=
        '<button type="button" class="fchip" data-kind="' + esc(id) + '" aria-pressed="' + (state.kind === id) + '">' +
        '<span class="kdot k-' + esc(id) + '" aria-hidden="true"></span>' + esc(k[1]) + ' <span class="n">' + nf(counts[id] || 0) + "</span></button>";
    });
    $("facetKinds").innerHTML = html;
    $("facetAge").value = state.age;
    $("groupSeg").querySelectorAll("button").forEach(function (b) {
      b.setAttribute("aria-pressed", b.dataset.group === state.group ? "true" : "false");
    });
  }
  function setKind(kind) {
    state.kind = state.kind === kind && kind !== "all" ? "all" : kind;
    renderSideChips();
    search();
  }
  function setGroup(mode) {
    state.group = mode;
    storeSet("sv.group", mode);
    search();
  }

  function whereText(item) {
    if (item.url) return bareUrl(item.url);
    if (lastSeg(item.p) === item.n) return dirOf(item.p);
    return item.p;
  }
  function iconText(item) {
    var kind = kindKey(item);
    if (kind !== "other") return KIND_LABEL[kind];
    var ext = extOf(item.n);
    return ext ? ext.slice(0, 4) : "file";
  }
  function rowButtons(item) {
    var html = "";
    if (canPreview(item)) html += '<button type="button" class="rbtn" data-act="preview">Preview</button>';
    if (canRestore(item)) html += '<button type="button" class="rbtn" data-act="restore">Restore</button>';
    else if (item.native && isBinItem(item)) html += '<button type="button" class="rbtn" data-act="showbin">Show in ' + esc(binLabel()) + "</button>";
    if (item.native && item.s === "files") html += '<button type="button" class="rbtn" data-act="reveal">Show in folder</button>';
    if (item.url) html += '<button type="button" class="rbtn" data-act="open">Open</button>';
    html += '<button type="button" class="rbtn" data-act="copy" aria-label="Copy ' + (item.url ? "address" : "path") + '">Copy</button>';
    return html;
  }
  function rowHtml(item, index, words) {
    var kind = kindKey(item);
    var bin = isBinItem(item);
    var where = (bin && item.id ? "from " : "") + whereText(item);
    var facts = '<span class="badge">' + esc(item.src) + (item.demo ? " · demo" : "") + "</span>";
    if (item.z) facts += '<span class="fact">' + esc(fmtSize(item.z)) + "</span>";
    if (item.t != null) {
      facts += '<span class="fact" title="' + esc(fmtDate(item.t)) + '">' + (bin ? "deleted " : "") + esc(fmtAgo(item.t, refNow(item))) + "</span>";
    }
    return (
      '<div class="row' + (bin ? " bin" : "") + '" role="row" id="r' + index + '" data-i="' + index + '" aria-selected="' + (index === state.sel) + '">' +
      '<div class="cell-main" role="gridcell"><span class="kico k-' + esc(kind) + '" aria-hidden="true">' + esc(iconText(item)) + "</span>" +
      '<span class="rtext"><span class="rname">' + highlight(item.n, words) + "</span>" +
      '<span class="rwhere mono"><bdi>' + highlight(where, words) + "</bdi></span>" +
      '<span class="rfacts">' + facts + "</span></span></div>" +
      '<div class="cell-acts" role="gridcell">' + rowButtons(item) + "</div></div>"
    );
  }
  function renderList() {
    var words = state.pq ? state.pq.toks : [];
    var html = "";
    var previousKey = null;
    var grouped = state.group !== "none" && state.groups;
    for (var i = 0; i < state.shown; i++) {
      var item = state.results[i];
      if (grouped) {
        var key = groupKey(item);
        if (key !== previousKey) {
          var label = groupLabel(key);
          html +=
            '<div class="ghead' + (state.group === "folder" ? " mono" : "") + '" role="row"><span role="rowheader" aria-colspan="2" title="' + esc(label) + '">' +
            '<span class="gname">' + esc(label) + '</span> <span class="gcount">' + nf(state.groups[key] || 0) + "</span></span></div>";
          previousKey = key;
        }
      }
      html += rowHtml(item, i, words);
    }
    $("results").innerHTML = html;
    var left = state.results.length - state.shown;
    var more = $("moreBtn");
    more.hidden = left <= 0;
    if (left > 0) more.textContent = "Show " + Math.min(PAGE, left) + " more";
    verifyVisible();
  }
  function showMore() {
    state.shown = Math.min(state.results.length, state.shown + PAGE);
    renderList();
    updateActiveDescendant();
  }

  function select(index, scroll) {
    if (index < 0 || index >= state.results.length) return;
    if (index >= state.shown) {
      state.shown = Math.min(state.results.length, index + PAGE);
      renderList();
    }
    var old = $("r" + state.sel);
    if (old) old.setAttribute("aria-selected", "false");
    state.sel = index;
    var row = $("r" + index);
    if (row) {
      row.setAttribute("aria-selected", "true");
      if (scroll) row.scrollIntoView({ block: "nearest" });
    }
    updateActiveDescendant();
  }
  function updateActiveDescendant() {
    var field = $("q");
    if (state.tab === "list" && state.sel >= 0 && hasQuery() && $("r" + state.sel)) field.setAttribute("aria-activedescendant", "r" + state.sel);
    else field.removeAttribute("aria-activedescendant");
  }
  function moveSelection(step) {
    if (!state.results.length) return;
    var next = Math.max(0, Math.min(state.results.length - 1, state.sel + step));
    state.navigated = true;
    select(next, true);
  }
  function enterInSearch() {
    if (state.navigated && state.sel >= 0) {
      var item = state.results[state.sel];
      if (item && canPreview(item)) openPreview(item);
      return;
    }
    runSearchNow();
  }

  function onResultsClick(event) {
    var row = event.target.closest(".row");
    if (!row) return;
    var index = Number(row.dataset.i);
    select(index, false);
    var button = event.target.closest("button[data-act]");
    if (button) runRowAction(button.dataset.act, state.results[index]);
  }
  function onResultsDoubleClick(event) {
    var row = event.target.closest(".row");
    if (!row || event.target.closest("button")) return;
    var item = state.results[Number(row.dataset.i)];
    if (item && canPreview(item)) openPreview(item);
  }
  function runRowAction(act, item) {
    if (!item) return;
    if (act === "preview") openPreview(item);
    else if (act === "copy") copyPath(item);
    else if (act === "reveal" || act === "open") handoff(item);
    else if (act === "restore") askRestore(item);
    else if (act === "showbin") {
      NATIVE.reveal(item.p, null).catch(function (error) {
        toast(String(error));
      });
    }
  }

  function setTab(tab) {
    state.tab = tab;
    [["list", $("tabList")], ["map", $("tabMap")]].forEach(function (pair) {
      var on = pair[0] === tab;
      pair[1].setAttribute("aria-selected", on ? "true" : "false");
      pair[1].tabIndex = on ? 0 : -1;
    });
    render();
  }
  // Measuring the tab forces a layout; in the next frame that layout is the one painting needs anyway.
  var inkFrame = 0;
  function schedulePlaceInk() {
    if (inkFrame) return;
    inkFrame = requestAnimationFrame(function () {
      inkFrame = 0;
      placeInk();
    });
  }
  function placeInk() {
    var tab = state.tab === "map" ? $("tabMap") : $("tabList");
    var ink = $("tabInk");
    ink.style.width = tab.offsetWidth + "px";
    ink.style.transform = "translateX(" + (tab.offsetLeft - 4) + "px)";
  }
  function switchTabByKey() {
    var next = state.tab === "list" ? "map" : "list";
    setTab(next);
    (next === "list" ? $("tabList") : $("tabMap")).focus();
  }

  // ---- Results: the empty answer and its tips ----------------------------------------------------
  function chip(act, text, value) {
    return '<button type="button" class="chip" data-act="' + act + '"' + (value != null ? ' data-value="' + esc(value) + '"' : "") + ">" + esc(text) + "</button>";
  }
  function renderEmpty(time) {
    var q = state.q.trim();
    var bin = binLabel();
    var inBin = state.scope.type === "trash";
    var box = $("empty");
    if (inBin && !q) {
      box.innerHTML =
        '<div class="face" aria-hidden="true">🗑️</div><h2>Your ' + esc(bin) + " is empty</h2>" +
        "<p>Nothing is waiting there: it was emptied, or nothing was deleted to it.</p>" +
        '<ul class="tips"><li>Deleted something anyway? ' + chip("help", "What to do if it skipped the bin") + "</li></ul>";
      return;
    }
    var pq = state.pq || parseQuery(q);
    var tips = [];
    var words = q.split(/\s+/).filter(Boolean);
    if (words.length > 1) {
      tips.push("Every word must match. Try one word at a time: " + words.slice(0, 4).map(function (w) {
        return chip("fill", w, w);
      }).join(" "));
    } else if (q.length > 2) {
      var tip = "Try fewer letters: " + chip("fill", q.slice(0, -1), q.slice(0, -1));
      if (q.length > 5) {
        var half = q.slice(0, Math.ceil(q.length / 2));
        tip += " " + chip("fill", half, half);
      }
      tips.push(tip);
    }
    tips.push("Names don't need to be complete, but the letters must be in that order: <i>budg</i> finds <i>Budget_2026.xlsx</i>.");
    if (pq.labels.length) {
      tips.push("Your search has filters (" + pq.labels.map(esc).join(", ") + ")." + (NATIVE && !pq.toks.length ? " Add a few letters of the name too." : " Try it without them."));
    }
    if (!inBin) tips.push("Deleted it by mistake? " + chip("bin", "🗑️ Search the " + bin) + " " + chip("help", "What else can I do?"));
    else tips.push("Not in the " + esc(bin) + "? " + chip("help", "What to do if it skipped the bin"));
    if (state.kind !== "all" || state.age !== "any") {
      var on = [];
      if (state.kind !== "all") on.push(KIND_NAME[state.kind]);
      if (state.age !== "any") on.push("last " + ageOf(state.age)[1]);
      tips.push("Filters are on (" + on.map(esc).join(", ") + "). " + chip("clear", "Clear filters"));
    }
    if (!isDefaultScope()) tips.push("You searched one place only. " + chip("everywhere", "Search everywhere"));
    tips.push("Look somewhere else: " + chip("scopes", "Search in…") + (NATIVE ? "" : " " + chip("pick", "Choose a folder")));
    box.innerHTML =
      '<div class="face" aria-hidden="true">' + (inBin ? "🗑️" : "🔍") + "</div>" +
      "<h2>No matches for “" + esc(q) + "”</h2>" +
      "<p>The search finished in " + esc(time) + " and looked in <b>" + esc(scopeLook()[1]) + "</b>. There is nothing by that name there.</p>" +
      '<ul class="tips">' + tips.map(function (t) {
        return "<li>" + t + "</li>";
      }).join("") + "</ul>";
  }
  // One place for the small actions behind chips and links in generated markup.
  function runChipAction(button) {
    switch (button.dataset.act) {
      case "fill":
        setQuery(button.dataset.value);
        $("q").focus();
        break;
      case "bin":
        openBinScope();
        break;
      case "help":
        openDeleted();
        break;
      case "clear":
        state.kind = "all";
        state.age = "any";
        renderSideChips();
        search();
        break;
      case "everywhere":
        setScope(defaultScope());
        break;
      case "scopes":
        openScopeMenu();
        break;
      case "pick":
        chooseFolder();
        break;
      case "allow":
        askEverywhere();
        break;
      case "openbin":
        openBinFolder();
        break;
    }
  }

  // ---- Map ------------------------------------------------------------------------------------------
  var SVG_NS = "http://www.w3.org/2000/svg";
  function svgEl(tag, attrs, text) {
    var el = document.createElementNS(SVG_NS, tag);
    if (attrs) {
      Object.keys(attrs).forEach(function (name) {
        el.setAttribute(name, attrs[name]);
      });
    }
    if (text != null) el.textContent = text;
    return el;
  }
  // A parent-to-child link of a folder tree: a curve leaving and arriving level.
  function treeEdge(x1, y1, x2, y2) {
    var mid = (x1 + x2) / 2;
    return svgEl("path", { class: "m-edge", d: "M" + x1 + " " + y1 + " C" + mid + " " + y1 + " " + mid + " " + y2 + " " + x2 + " " + y2 });
  }
  function newNode(label, extra) {
    var node = { label: label, kids: new Map(), order: [], leaves: 0 };
    if (extra) Object.keys(extra).forEach(function (k) {
      node[k] = extra[k];
    });
    return node;
  }
  function childOf(parent, key, make) {
    var child = parent.kids.get(key);
    if (!child) {
      child = make();
      parent.kids.set(key, child);
      parent.order.push(key);
    }
    return child;
  }
  function isFolderNode(node) {
    return !node.lane && !node.item;
  }
  function buildTree(items) {
    var root = newNode("");
    items.forEach(function (item, index) {
      var parts = item.p.split(/[\/\\]/).filter(Boolean);
      if (parts.length && parts[parts.length - 1] === item.n) parts.pop();
      var node = childOf(root, item.src, function () {
        return newNode(item.src, { lane: true });
      });
      node.leaves++;
      parts.forEach(function (part) {
        node = childOf(node, part, function () {
          return newNode(part);
        });
        node.leaves++;
      });
      childOf(node, "\u0000" + index, function () {
        return newNode(item.n, { item: item, idx: index });
      });
    });
    foldChains(root);
    return root;
  }
  // A folder whose only child is a folder merges with it: Users, alex, Documents become one label.
  function foldChains(node) {
    node.order.forEach(function (key) {
      var child = node.kids.get(key);
      while (isFolderNode(child) && child.order.length === 1) {
        var only = child.kids.get(child.order[0]);
        if (!isFolderNode(only)) break;
        child.label += "/" + only.label;
        child.kids = only.kids;
        child.order = only.order;
      }
      foldChains(child);
    });
  }

  function annotateTree(node, key) {
    node.key = key;
    if (node.item) {
      node.minIdx = node.idx;
      return;
    }
    node.minIdx = Infinity;
    node.order.forEach(function (k) {
      var child = node.kids.get(k);
      annotateTree(child, key ? key + "/" + child.label : child.label);
      node.minIdx = Math.min(node.minIdx, child.minIdx);
    });
  }

  function mapGeometry(narrow) {
    return {
      narrow: narrow,
      row: 26,
      col: narrow ? 118 : 200,
      side: narrow ? 18 : 24,
      margin: 18,
      laneGap: 14,
      folderLen: narrow ? 14 : 26
    };
  }
  function layoutMap(root, total, geo) {
    var y = geo.margin;
    var maxDepth = 0;
    var bands = [];
    function isOpen(node) {
      if (node.lane || node.key === "") return true;
      if (state.mapToggle.has(node.key)) return state.mapToggle.get(node.key);
      return total <= 40 || node.minIdx < 12;
    }
    function layout(node, depth) {
      node.depth = depth;
      maxDepth = Math.max(maxDepth, depth);
      node.collapsed = false;
      if (node.item) {
        node.top = node.y = y;
        y += geo.row;
        return;
      }
      if (!isOpen(node)) {
        node.collapsed = true;
        node.top = node.y = y;
        y += geo.row;
        return;
      }
      var start = y;
      if (node.lane) {
        if (geo.narrow) y += 22;
        start = y;
      }
      var kids = node.order.map(function (k) {
        return node.kids.get(k);
      });
      kids.forEach(function (kid) {
        layout(kid, depth + 1);
      });
      if (node.lane && y < start + 2 * geo.row) y = start + 2 * geo.row;
      node.top = kids.length ? kids[0].top : start;
      node.y = node.lane ? node.top : kids.length ? (kids[0].y + kids[kids.length - 1].y) / 2 : start;
      if (node.lane) {
        node.band = { top: start - (geo.narrow ? 30 : 8), bottom: y - geo.row + 16 };
        bands.push(node.band);
        y += geo.laneGap;
      }
    }
    layout(root, -1);
    return { height: y + geo.margin, maxDepth: maxDepth, bands: bands };
  }

  function renderMap() {
    var svg = $("mapSvg");
    svg.textContent = "";
    var shownResults = state.results.slice(0, MAP_LEAVES);
    var root = buildTree(shownResults);
    var geo = mapGeometry($("map").clientWidth < 600);
    if (state.mapQ !== state.q) {
      state.mapToggle = new Map();
      state.mapQ = state.q;
    }
    annotateTree(root, "");
    var laid = layoutMap(root, shownResults.length, geo);
    var width = 2 * geo.side + laid.maxDepth * geo.col + (geo.narrow ? 230 : 320);
    svg.setAttribute("width", width);
    svg.setAttribute("height", laid.height);
    svg.setAttribute("viewBox", "0 0 " + width + " " + laid.height);

    var bandLayer = svgEl("g", { class: "m-bands" });
    var edgeLayer = svgEl("g", { class: "m-edges" });
    var nodeLayer = svgEl("g", { class: "m-nodes" });
    var wordLayer = svgEl("g", { class: "m-word-layer" });
    laid.bands.forEach(function (band) {
      bandLayer.appendChild(svgEl("rect", { x: 8, y: band.top, width: width - 16, height: band.bottom - band.top, rx: 12, class: "m-band" }));
    });
    var xOf = function (node) {
      return geo.side + node.depth * geo.col;
    };
    (function draw(node) {
      var open = node.key === "" || node.lane || (isFolderNode(node) && !node.collapsed);
      if (node.depth >= 0) {
        var drawn = mapNode(node, xOf(node), geo);
        nodeLayer.appendChild(drawn[0]);
        wordLayer.appendChild(drawn[1]);
      }
      if (!open || node.item) return;
      node.order.forEach(function (k) {
        var child = node.kids.get(k);
        if (node.depth >= 0) edgeLayer.appendChild(treeEdge(xOf(node) + 6, node.y, xOf(child) - 6, child.y));
        draw(child);
      });
    })(root);
    svg.appendChild(bandLayer);
    svg.appendChild(edgeLayer);
    svg.appendChild(nodeLayer);
    svg.appendChild(wordLayer);
    var total = state.results.length;
    $("mapNote").textContent =
      (total > MAP_LEAVES ? "Showing the top " + MAP_LEAVES + " of " + nf(total) + " matches. " : "") +
      "One lane per place things live. Click a file to preview it, or a folder to open or close it.";
  }

  // A node is a focusable target (dot, tooltip, an invisible hit area) plus its drawn words. The words
  // sit in a layer of their own: they are shortened, so the target carries the full label instead.
  function mapNode(node, x, geo) {
    var words = svgEl("g", { class: "m-words", "aria-hidden": "true" });
    var write = function (wx, wy, cls, text) {
      words.appendChild(svgEl("text", { x: wx, y: wy, class: cls }, text));
    };
    var target;
    if (node.lane) {
      target = svgEl("g", { class: "m-lane" });
      var count = node.leaves + " " + plural(node.leaves, "match", "matches");
      var title = node.label.toUpperCase();
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 8, class: "m-lane-dot" }));
      if (geo.narrow) {
        var ty = node.band.top + 18;
        write(18, ty, "m-lane-title", title);
        write(18 + title.length * 8 + 10, ty, "m-count m-lane-count", count);
      } else {
        write(x + 14, node.y + 4, "m-lane-title", title);
        write(x + 14, node.y + 18, "m-count m-lane-count", count);
      }
      return [target, words];
    }
    if (node.item) {
      var item = node.item;
      var name = trunc(item.n, 44);
      target = svgEl("g", { class: "m-leaf", tabindex: "0", role: "button", "data-idx": node.idx, "aria-label": "Preview " + item.n + " in " + item.p });
      target.appendChild(svgEl("title", null, item.p));
      target.appendChild(svgEl("rect", { x: x - 8, y: node.y - 11, width: 22 + name.length * 7.6, height: 22, class: "m-hit" }));
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 6, class: "m-dot k-" + kindKey(item) }));
      write(x + 12, node.y + 4, "m-leaf-name", name);
      return [target, words];
    }
    var label = node.label;
    if (geo.narrow && label.indexOf("/") >= 0) label = "…/" + label.slice(label.lastIndexOf("/") + 1);
    label = trunc(label, geo.folderLen);
    var open = !node.collapsed;
    target = svgEl("g", {
      class: "m-folder" + (open ? " open" : ""),
      tabindex: "0",
      role: "button",
      "aria-expanded": open ? "true" : "false",
      "data-key": node.key,
      "aria-label": (open ? "Close " : "Open ") + node.label + ", " + node.leaves + " matches"
    });
    target.appendChild(svgEl("title", null, node.label + " (" + node.leaves + ")"));
    if (open) {
      target.appendChild(svgEl("rect", { x: x - 7, y: node.y - 22, width: 20 + label.length * 7, height: 30, class: "m-hit" }));
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 5, class: "m-fdot" }));
      write(x + 11, node.y - 7, "m-folder-name", label);
    } else {
      var countX = x + 13 + label.length * 6.6 + 8;
      var inside = node.leaves + " inside";
      target.appendChild(svgEl("rect", { x: x - 9, y: node.y - 11, width: countX - x + 9 + inside.length * 6.6, height: 22, class: "m-hit" }));
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 7, class: "m-fdot closed" }));
      write(x, node.y + 4, "m-plus", "+");
      write(x + 13, node.y + 4, "m-folder-name", label);
      write(countX, node.y + 4, "m-count m-inside", inside);
    }
    return [target, words];
  }

  function mapAction(target, byKey) {
    var g = target.closest(".m-leaf, .m-folder");
    if (!g) return;
    if (g.classList.contains("m-folder")) {
      var key = g.getAttribute("data-key");
      state.mapToggle.set(key, g.getAttribute("aria-expanded") !== "true");
      renderMap();
      if (byKey) {
        var again = Array.prototype.find.call($("mapSvg").querySelectorAll(".m-folder"), function (el) {
          return el.getAttribute("data-key") === key;
        });
        if (again) again.focus({ preventScroll: true });
      }
      return;
    }
    var index = Number(g.getAttribute("data-idx"));
    state.sel = index;
    var item = state.results[index];
    if (item && canPreview(item)) openPreview(item);
  }

  // The drawing for a search that found nothing: it fanned out to every place and missed.
  function searchedPlaces() {
    var s = state.scope;
    var places = [];
    var demoLabels = function () {
      if (!DEMO) return;
      Object.keys(DEMO.sources).forEach(function (key) {
        places.push(DEMO.sources[key] + " (demo)");
      });
    };
    if (s.type === "place") places.push(s.place.label);
    else if (s.type === "trash") places.push(binLabel() + (NATIVE ? "" : " (demo)"));
    else if (s.type === "folder") {
      var f = scopeFolder();
      if (f) places.push("Your folder · " + f.name);
    } else if (s.type === "demo") demoLabels();
    else {
      if (NATIVE) {
        if (state.native.files) places.push("This computer");
        if (state.native.tabs && tabsLive()) places.push("Open tabs");
        if (state.native.history) places.push("Browser history");
        if (state.native.proc) places.push("Running processes");
      }
      if (state.demo) demoLabels();
      state.folders.forEach(function (f) {
        places.push("Your folder · " + f.name);
      });
    }
    return places;
  }
  function renderCoverage() {
    var svg = $("mapSvg");
    svg.textContent = "";
    var places = searchedPlaces();
    var narrow = $("map").clientWidth < 600;
    var row = narrow ? 54 : 46;
    var pad = 22;
    var qx = narrow ? 22 : 28;
    var laneX = narrow ? 112 : 230;
    var missX = 520;
    var height = Math.max(places.length, 1) * row + 2 * pad;
    var width = narrow ? Math.max(300, $("map").clientWidth - 2) : 780;
    var middle = height / 2;
    svg.setAttribute("width", width);
    svg.setAttribute("height", height);
    svg.setAttribute("viewBox", "0 0 " + width + " " + height);
    places.forEach(function (label, i) {
      var cy = pad + i * row + row / 2;
      var cx = (qx + laneX) / 2;
      svg.appendChild(svgEl("rect", { x: laneX - 16, y: cy - (row - 8) / 2, width: width - 8 - (laneX - 16), height: row - 8, rx: 12, class: "m-band" }));
      svg.appendChild(svgEl("path", { class: "m-edge", d: "M" + (qx + 10) + " " + middle + " C" + cx + " " + middle + " " + cx + " " + cy + " " + (laneX - 8) + " " + cy }));
      svg.appendChild(svgEl("circle", { cx: laneX, cy: cy, r: 7, class: "m-lane-dot" }));
      if (narrow) {
        svg.appendChild(svgEl("text", { x: laneX + 14, y: cy - 3, class: "m-leaf-name" }, trunc(label, Math.floor((width - laneX - 30) / 8))));
        svg.appendChild(svgEl("text", { x: laneX + 14, y: cy + 14, class: "m-miss" }, "✕ no match"));
      } else {
        svg.appendChild(svgEl("text", { x: laneX + 14, y: cy + 4, class: "m-leaf-name" }, trunc(label, 30)));
        svg.appendChild(svgEl("line", { x1: missX - 70, y1: cy, x2: missX - 10, y2: cy, class: "m-dash" }));
        svg.appendChild(svgEl("circle", { cx: missX, cy: cy, r: 7, class: "m-miss-ring" }));
        svg.appendChild(svgEl("text", { x: missX + 14, y: cy + 4, class: "m-miss" }, "no match"));
      }
    });
    svg.appendChild(svgEl("circle", { cx: qx, cy: middle, r: 10, class: "m-query" }));
    svg.appendChild(svgEl("text", { x: qx - 6, y: middle - 18, class: "m-leaf-name" }, "“" + trunc(state.q.trim(), narrow ? 14 : 24) + "”"));
    $("mapNote").textContent =
      "Searched " + places.length + " " + plural(places.length, "place", "places") + " for “" + state.q.trim() +
      "”. None of them has a match. The Locations tab has suggestions for what to try next.";
  }

  // ---- Preview drawer -----------------------------------------------------------------------------
  function canPreview(item) {
    if (kindKey(item) === "folder" || isBinItem(item)) return false;
    return !!(item.demo || item.h || item.file || (item.native && item.s === "files"));
  }
  function canRestore(item) {
    if (!isBinItem(item)) return false;
    return !!(item.demo || (item.id && state.nativeStatus && state.nativeStatus.can_restore));
  }
  function kindName(item) {
    return KIND_NAME[item.k] && item.k !== "all" ? KIND_NAME[item.k] : "File";
  }
  function openPreview(item) {
    closePreview();
    state.openItem = item;
    $("pvReveal").hidden = true;
    $("pvName").textContent = item.n;
    $("pvDot").className = "pv-dot k-" + kindKey(item);
    $("pvPath").textContent = item.url || item.p;
    var facts = [["Kind", kindName(item)], ["Where", item.src + (item.demo ? " (demo)" : "")]];
    if (["web", "proc", "folder"].indexOf(item.k) < 0) facts.push(["Size", fmtSize(item.z)]);
    facts.push([item.k === "web" ? "Last visit" : item.k === "proc" ? "Started" : "Modified", fmtDate(item.t)]);
    $("pvMeta").innerHTML = facts.map(function (f) {
      return "<div><dt>" + esc(f[0]) + "</dt><dd>" + esc(f[1]) + "</dd></div>";
    }).join("");
    $("pvBody").innerHTML = '<div class="spinner" role="img" aria-label="Reading"></div>';
    $("pvFoot").textContent = "";
    $("preview").hidden = false;
    document.body.classList.add("pv-open");
    addRecent(state.q.trim());
    if (item.demo) return demoPreview(item);
    if (item.native && item.s === "files") $("pvReveal").hidden = false;
    if (item.native) nativePreview(item);
    else browserPreview(item);
  }
  function closePreview() {
    if (state.objectUrl) {
      URL.revokeObjectURL(state.objectUrl);
      state.objectUrl = null;
    }
    $("pvBody").textContent = "";
    $("preview").hidden = true;
    document.body.classList.remove("pv-open");
    state.openItem = null;
  }
  var NO_PREVIEW = "No preview for this kind of file. Sorvane only reads text and images, so the details above are all there is.";
  function showMessage(html) {
    $("pvBody").innerHTML = '<p class="pv-msg">' + html + "</p>";
  }
  function showText(text) {
    var pre = document.createElement("pre");
    pre.textContent = text;
    $("pvBody").textContent = "";
    $("pvBody").appendChild(pre);
  }
  function showImage(src, alt) {
    var img = document.createElement("img");
    img.alt = alt;
    img.src = src;
    $("pvBody").textContent = "";
    $("pvBody").appendChild(img);
  }
  // The foot line counts what was read, for the privacy checks; nothing read, nothing counted.
  function foot(read, size, started, note) {
    if (!read) {
      $("pvFoot").textContent = "Nothing was read from inside this file.";
      return;
    }
    state.reads++;
    state.readBytes += read;
    $("pvFoot").textContent =
      "Read " + fmtSize(read) + " of " + fmtSize(size) + " in " + (performance.now() - started).toFixed(1) + " ms" + (note ? ", " + note : "") +
      ". Kept in this tab only and cleared when you close the preview.";
  }
  // The core reads the file; an answer for an item that is no longer open is dropped.
  function nativePreview(item) {
    var started = performance.now();
    NATIVE.preview(item.p).then(
      function (answer) {
        if (state.openItem !== item) return;
        showAnswer(item, answer, started);
      },
      function (error) {
        if (state.openItem !== item) return;
        showMessage("Could not open this file: " + esc(error) + ". It may have moved, or you may not have permission.");
      }
    );
  }
  function showAnswer(item, answer, started) {
    var read = answer.read || 0;
    if (answer.kind === "empty") {
      showMessage("This file is empty.");
      read = 0;
    } else if (answer.kind === "none") {
      showMessage(answer.body ? esc(answer.body) : esc(NO_PREVIEW));
      read = 0;
    } else if (answer.kind === "image") {
      showImage(answer.body, "Preview of " + item.n);
    } else if (answer.kind === "binary") {
      showText("Binary file. First 512 bytes as hex:\n\n" + answer.body);
    } else {
      showText(answer.body + (answer.size > PREVIEW_MAX ? "\n\n… preview stops at 64 KB" : ""));
    }
    answer.body = null; // the page keeps no copy of what it showed
    foot(read, answer.size, started, answer.kind === "image" ? "whole image, shown locally" : "");
  }
  function demoPicture(name) {
    var h = (name.length * 37) % 360;
    var svg =
      '<svg xmlns="http://www.w3.org/2000/svg" width="640" height="420" viewBox="0 0 640 420">' +
      '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="hsl(' + h + ',70%,60%)"/>' +
      '<stop offset="1" stop-color="hsl(' + ((h + 80) % 360) + ',70%,45%)"/></linearGradient></defs>' +
      '<rect width="640" height="420" fill="url(#g)"/><circle cx="470" cy="130" r="54" fill="#fff" fill-opacity="0.55"/>' +
      '<path d="M0 420 L210 210 L330 330 L430 250 L640 420 Z" fill="#000" fill-opacity="0.25"/></svg>';
    return "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
  }
  function demoPreview(item) {
    setTimeout(function () {
      if (state.openItem !== item) return;
      var when = fmtDate(item.t);
      var parts = item.p.split("/");
      if (item.k === "img") {
        showImage(demoPicture(item.n), "Demo image");
      } else if (item.k === "web") {
        showText(
          "Browser history entry (demo)\n\nTitle:    " + item.n + "\nAddress:  https://" + (parts[2] || "") + "/…\nBrowser:  " + parts[0] + ", " + (parts[1] || "") +
          "\nVisited:  " + when + "\n\nThe desktop app reads this from the browser's own history file, read-only.\nIt never opens the page."
        );
      } else if (item.k === "proc") {
        showText("Running process (demo)\n\n" + item.n + "\nOwner:    alex\nStarted:  " + when + "\n\nThe desktop app lists processes the way a task manager does.\nIt never reads their memory.");
      } else if (item.k === "media" || item.k === "arch") {
        showMessage(esc(NO_PREVIEW));
      } else if (item.k === "data") {
        var rows = ["Category,Q1,Q2,Q3,Q4"];
        ["Rent", "Payroll", "Software", "Travel", "Marketing", "Hardware", "Training", "Misc"].forEach(function (cat, i) {
          var cells = [cat];
          for (var q = 1; q <= 4; q++) cells.push(((i + 3) * 1371 * q) % 9000 + 500);
          rows.push(cells.join(","));
        });
        showText(rows.join("\n"));
      } else {
        var title = item.n.replace(/\.[^.]*$/, "").replace(/[_-]/g, " ");
        showText(
          "# " + title + "\n\nDemo content. This file does not exist; it lives in a made-up computer\nso you can see what a preview looks like before choosing a real folder.\n\n" +
          "- Owner: Alex\n- Last edited: " + when + "\n- Status: draft\n\nIn a real folder, Preview reads at most the first 64 KB of one file,\nshows it here, and keeps nothing."
        );
      }
      $("pvFoot").textContent = "Demo content, made up on the spot. Nothing on your device was read.";
    }, 60);
  }
  function copyPath(item) {
    var text = item.url || item.p;
    var what = item.url ? "Address" : "Path";
    var shown = function () {
      toast(text);
    };
    if (!navigator.clipboard || !navigator.clipboard.writeText) return shown();
    navigator.clipboard.writeText(text).then(function () {
      toast(what + " copied 📋");
    }, shown);
  }
  function handoff(item) {
    if (!NATIVE) return;
    var request = item.url ? NATIVE.reveal(null, item.url) : NATIVE.reveal(item.p, null);
    request.then(
      function () {
        toast(item.url ? "Opened in your browser 🌐" : "Showing it in your file manager 📂");
      },
      function (error) {
        toast("Could not hand off: " + error);
      }
    );
  }

  // ---- Restore from the bin ----------------------------------------------------------------------
  var restoring = null;
  function restoreFolder(item) {
    return dirOf(item.p) || item.p;
  }
  function askRestore(item) {
    restoring = item;
    $("restoreTitle").textContent = "Put “" + item.n + "” back?";
    $("restoreWhere").textContent = "Back to " + restoreFolder(item);
    $("restoreMsg").hidden = true;
    $("restoreYes").hidden = false;
    $("restoreYes").disabled = false;
    $("restoreNo").textContent = "Cancel";
    openDialog("restore");
    $("restoreNo").focus();
  }
  function doRestore() {
    var item = restoring;
    if (!item) return;
    if (item.demo) {
      var bin = demoBin();
      bin.splice(bin.indexOf(item), 1);
      return finishRestore("Demo: “" + item.n + "” is back in " + lastSeg(restoreFolder(item)) + " ♻️ In the desktop app this puts the real file back.");
    }
    $("restoreYes").disabled = true;
    NATIVE.restore([item.id]).then(
      function () {
        state.nativeHits = state.nativeHits.filter(function (hit) {
          return hit !== item;
        });
        state.nativeQ = null; // list the bin again
        finishRestore("“" + item.n + "” is back in " + restoreFolder(item) + " ♻️", item);
      },
      function (error) {
        // The reason stays in the dialog; if the dialog was closed meanwhile, it still reaches the user.
        if (restoring !== item) return toast(String(error));
        $("restoreMsg").textContent = String(error);
        $("restoreMsg").hidden = false;
        $("restoreYes").hidden = true;
        $("restoreNo").textContent = "OK";
        $("restoreNo").focus();
      }
    );
  }
  function finishRestore(text, item) {
    if (!item || restoring === item) {
      $("restore").close();
      restoring = null;
    }
    toast(text);
    search();
  }

  // ---- Deleted-file help ---------------------------------------------------------------------------
  function helpSystem() {
    var status = state.nativeStatus;
    if (status) return status.platform === "windows" ? "windows" : status.platform === "macos" ? "macos" : "linux";
    var seen = (navigator.platform || "") + " " + (navigator.userAgent || "");
    if (/Win/.test(seen)) return "windows";
    if (/Mac|iPhone|iPad/.test(seen)) return "macos";
    if (/Linux|X11|CrOS/.test(seen)) return "linux";
    return "windows";
  }
  function showHelpSystem(system) {
    document.querySelectorAll("#deleted [data-os]").forEach(function (tab) {
      var on = tab.dataset.os === system;
      tab.setAttribute("aria-selected", on ? "true" : "false");
      tab.tabIndex = on ? 0 : -1;
    });
    document.querySelectorAll("#deleted [data-for]").forEach(function (el) {
      el.hidden = el.dataset.for.split(" ").indexOf(system) < 0;
    });
  }
  function searchBinFromHelp() {
    $("deleted").close();
    openBinScope();
  }

  // ---- Preview drawer: browser reads of picked files ----------------------------------------------
  // The browser-only build reads a picked file itself, through the handle or file object the user
  // handed over; the bytes stay in the page only until they are on screen.
  var IMAGE_TYPES = ["image/png", "image/jpeg", "image/jpg", "image/gif", "image/webp", "image/avif", "image/bmp", "image/svg+xml", "image/x-icon"];
  var TEXT_EXT = new RegExp(
    "\\.(txt|md|markdown|csv|tsv|json|xml|yaml|yml|toml|ini|cfg|conf|log|js|mjs|cjs|ts|tsx|jsx|py|rs|go|java|kt|swift|c|h|cpp|hpp|cs|rb|php|" +
      "html|htm|css|scss|sh|bash|zsh|ps1|lua|sql|vue|svelte|env|gitignore|dockerfile|makefile|rtf|tex|srt|vtt)$",
    "i"
  );
  var BINARY_PROBE = 4096;
  var HEX_BYTES = 512;
  var verifying = false;

  function hexByte(b) {
    return (b < 16 ? "0" : "") + b.toString(16);
  }
  function hexdump(bytes) {
    var out = "";
    for (var offset = 0; offset < bytes.length; offset += 16) {
      var hex = [];
      var chars = "";
      for (var i = offset; i < Math.min(offset + 16, bytes.length); i++) {
        hex.push(hexByte(bytes[i]));
        chars += bytes[i] >= 32 && bytes[i] <= 126 ? String.fromCharCode(bytes[i]) : ".";
      }
      var line = hex.join(" ");
      while (line.length < 48) line += " ";
      out += ("00000" + offset.toString(16)).slice(-6) + "  " + line + "  " + chars + "\n";
    }
    return out;
  }
  function isNotFound(error) {
    return !!error && error.name === "NotFoundError";
  }

  function browserPreview(item) {
    var started = performance.now();
    var opening = item.file ? Promise.resolve(item.file) : item.h.getFile();
    opening
      .then(function (file) {
        if (state.openItem !== item) return;
        if (item.z == null) {
          item.z = file.size;
          item.t = file.lastModified;
        }
        if (file.size === 0) {
          showMessage("This file is empty.");
          return foot(0, 0, started);
        }
        var type = (file.type || "").toLowerCase();
        if ((type.indexOf("image/") === 0 || item.k === "img") && IMAGE_TYPES.indexOf(type) >= 0) return showPickedImage(item, file, started);
        if (item.k === "media" || item.k === "arch" || /pdf|officedocument|msword|zip/.test(type)) {
          showMessage(esc(NO_PREVIEW));
          return foot(0, file.size, started);
        }
        return file.slice(0, PREVIEW_MAX).arrayBuffer().then(function (buffer) {
          if (state.openItem !== item) return new Uint8Array(buffer).fill(0);
          showPickedBytes(item, file, new Uint8Array(buffer), started);
        });
      })
      .catch(function (error) {
        if (isNotFound(error)) {
          dropItem(item);
          if (state.openItem === item) showMessage("This file no longer exists, so it has been removed from your results.");
          search();
          return;
        }
        if (state.openItem !== item) return;
        showMessage("The browser would not let Sorvane open this file (" + esc((error && error.name) || "error") + "). It may have moved, or access was withdrawn.");
      });
  }
  function showPickedImage(item, file, started) {
    if (file.size > IMAGE_MAX) {
      showMessage("Image is " + esc(fmtSize(file.size)) + ". Previews stop at " + esc(fmtSize(IMAGE_MAX)) + ", so nothing was read.");
      return foot(0, file.size, started);
    }
    state.objectUrl = URL.createObjectURL(file);
    var img = document.createElement("img");
    img.alt = "Preview of " + item.n;
    img.onload = function () {
      if (state.openItem === item) foot(file.size, file.size, started, "whole image, shown locally");
    };
    img.onerror = function () {
      if (state.openItem === item) showMessage("This image format cannot be shown by your browser.");
    };
    img.src = state.objectUrl;
    $("pvBody").textContent = "";
    $("pvBody").appendChild(img);
  }
  // A zero byte early on marks a binary file, unless its name says it is text.
  function showPickedBytes(item, file, bytes, started) {
    var zeros = 0;
    for (var i = 0; i < Math.min(BINARY_PROBE, bytes.length); i++) if (bytes[i] === 0) zeros++;
    if (zeros && !TEXT_EXT.test(item.n)) {
      showText("Binary file. First " + HEX_BYTES + " bytes as hex:\n\n" + hexdump(bytes.subarray(0, HEX_BYTES)));
    } else {
      var text = new TextDecoder("utf-8").decode(bytes);
      showText(file.size > PREVIEW_MAX ? text + "\n\n… preview stops at 64 KB" : text);
    }
    bytes.fill(0);
    foot(bytes.length, file.size, started);
  }

  // Picked folders are snapshots: the files of the visible rows are looked up (no content is read),
  // and those deleted since the pick leave the results. One batch at a time.
  function verifyVisible() {
    if (NATIVE || verifying) return;
    var batch = [];
    for (var i = 0; i < state.shown && i < state.results.length; i++) {
      var item = state.results[i];
      if (item.h && !item.checked) batch.push(item);
    }
    if (!batch.length) return;
    verifying = true;
    var gone = new Set();
    Promise.all(batch.map(function (item) {
      return item.h.getFile().then(
        function () {
          item.checked = true;
        },
        function (error) {
          if (isNotFound(error)) gone.add(item);
          else item.checked = true;
        }
      );
    })).then(function () {
      verifying = false;
      if (!gone.size) return;
      dropItems(gone);
      search();
    });
  }

  // ---- Session: Wipe and the idle wipe -------------------------------------------------------------
  var WIPED = "Wiped. Folders released, searches and previews cleared 🧹";
  var IDLE_WIPED = "Your searches were cleared after 5 idle minutes, as promised 🧹 Add a folder again whenever you like.";

  function hasSessionData() {
    return state.folders.length > 0 || state.sessionPlaces.length > 0 || state.q !== "" || state.recent.length > 0 || !!state.openItem;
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
    clearTimeout(nativeTimer);
    state.nativeHits = [];
    state.nativeQ = null;
    state.nativePending = undefined;
    state.nativeSeq++;
    state.nativeMs = undefined;
    state.nativeErrors = undefined;
    state.scope = defaultScope();
    state.sessionPlaces = [];
    state.consented = new Set();
    state.askedEverywhere = undefined;
    state.mapToggle = new Map();
    state.mapQ = undefined;
    // 4. The demo bin comes back whole on next use; the restore question is forgotten.
    demoBinItems = null;
    restoring = null;
    closeDialogIfOpen("restore");
    // 5. The core drops its walks, its bin listing and any running clean-up scan.
    stopWatchingPlace();
    state.placeCount = undefined;
    state.placeDone = undefined;
    if (NATIVE) NATIVE.forget().catch(function () {});
    // 6. Clean up: the scan on screen, its ticks and any scan still running (the forget above stops the core's).
    forgetClean();
    // 7. Query, preview counters and the drawer.
    state.q = "";
    $("q").value = "";
    state.navigated = false;
    state.reads = 0;
    state.readBytes = 0;
    closePreview();
    // 8. Show the empty session.
    renderFolders();
    renderRecent();
    search();
    toast(message || WIPED);
  }
  function closeDialogIfOpen(id) {
    var dialog = $(id);
    if (dialog && dialog.open) dialog.close();
  }
  function wipeNow() {
    closeSidebar();
    wipe();
  }

  function idleTick() {
    var idle = Date.now() - state.lastActive;
    if (hasSessionData() && idle >= IDLE_MS) {
      wipe(IDLE_WIPED);
      markActive();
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
  function countBlocked(event) {
    if (/^connect-src/.test(event.effectiveDirective || event.violatedDirective || "")) state.blocked++;
  }

  // ---- Privacy checks -----------------------------------------------------------------------------
  var SETTINGS_KEYS = ["sv.theme", "sv.welcomed", "sv.welcomeNever", "sv.welcomeAlways", "sv.consent", "sv.seenVersion", "sv.group"];
  var APP_FILE = /(\.html|\.css|\.js|\.svg|\.webmanifest|\/)$/;
  var MARKS = { pass: "✓", fail: "!", info: "i" };
  var checksRun = 0;

  function openVerify() {
    openDialog("verify");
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
  function freshStatus() {
    if (!NATIVE) return Promise.resolve(null);
    return NATIVE.status().then(
      function (status) {
        applyStatus(status);
        return status;
      },
      function () {
        return null;
      }
    );
  }
  function checkRow(result, title, detail) {
    return (
      '<li class="check-row"><span class="mark mark-' + result + '" aria-label="' + { pass: "Passed", fail: "Failed", info: "Information", wait: "Running" }[result] + '">' +
      (MARKS[result] || "…") + '</span><span class="check-text"><b>' + esc(title) + "</b><span>" + detail + "</span></span></li>"
    );
  }
  function runChecks() {
    var run = ++checksRun;
    $("checkList").innerHTML = checkRow("wait", "Running…", "");
    Promise.all([probeNetwork(), freshStatus(), cachedPaths()]).then(function (answers) {
      if (run !== checksRun) return;
      $("checkList").innerHTML = checkRows(answers[1], answers[2]);
    });
  }
  function checkRows(status, cached) {
    var keys = storedKeys();
    var demoCount = state.demo && DEMO ? DEMO.items.length : 0;
    var folderItems = 0;
    state.folders.forEach(function (f) {
      folderItems += f.items.length;
    });
    var html = "";
    if (state.netStatus === "blocked") {
      html += checkRow("pass", "Network requests are blocked",
        "A test request just failed because this page's policy says <code>connect-src 'none'</code>. " + nf(state.blocked) + " blocked " +
        plural(state.blocked, "attempt", "attempts") + " this session, all of them the test.");
    } else {
      html += checkRow("fail", "Network requests are blocked",
        "The test request went through, so the security policy is not active here. Do not search anything private on this copy.");
    }
    var cookies = cookieText() === "";
    html += checkRow(cookies ? "pass" : "fail", "No cookies", cookies ? "This page has set no cookies and can read none." : "Unexpected cookies are present.");
    var settingsOnly = keys.every(function (k) {
      return SETTINGS_KEYS.indexOf(k) >= 0;
    });
    html += checkRow(settingsOnly ? "pass" : "fail", "Saved on this device: settings only", keys.length
      ? "Stored: " + keys.map(function (k) {
          return "<code>" + esc(k) + "</code>";
        }).join(", ") + ". Your theme, whether you've seen the tour, the last version you used (so What's new shows once), and whether you allowed searching this computer. No searches, no paths."
      : "Nothing at all.");
    if (!NATIVE) {
      var appOnly = cached.every(function (p) {
        return APP_FILE.test(p);
      });
      html += checkRow(appOnly ? "pass" : "fail", "Offline cache holds the app only", cached.length
        ? esc(nf(cached.length)) + " app files, so it works without internet. No results or file data."
        : "No offline cache yet (it fills on the next visit).");
    }
    html += checkRow("info", "In memory right now",
      (NATIVE ? esc(nf(state.nativeHits.length)) + " results from this computer + " : "") + esc(nf(demoCount)) + " demo items + " + esc(nf(folderItems)) +
      " items from " + esc(nf(state.folders.length)) + " " + plural(state.folders.length, "folder", "folders") +
      ". Gone when you close the tab, press Wipe, or stay idle 5 minutes.");
    if (NATIVE && status) {
      var sources = (status.sources || []).map(function (s) {
        return esc(s.label) + " (" + esc(s.mode) + ")";
      }).join(", ");
      html += checkRow(status.network_libraries === false ? "pass" : "fail", "Desktop core has no networking code",
        "The core that reads your files links no network library, and its build checks fail if one is ever added. " +
        "It talks to the tabs extension only through a private local socket that only you can open. Sources: " + sources + ".");
    }
    html += checkRow("info", "Files read this session", state.reads
      ? esc(nf(state.reads)) + " " + plural(state.reads, "preview", "previews") + ", " + esc(fmtSize(state.readBytes)) + " in total. Only when you pressed Preview."
      : "None. Sorvane has only looked at names and dates.");
    return html;
  }

  // ---- Clean up: choose a place, watch the scan, tick copies, move them to the bin ------------------
  // The page decides what to move and makes sure every duplicate set keeps one copy before anything is
  // sent; the core checks each copy again, byte for byte, before it moves it.
  var CL = {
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
    places: []
  };
  var CL_POLL_MS = 300;
  var clMoving = false;
  var clPlacesAsk = 0;

  function clStep(step) {
    $("clStart").hidden = step !== "start";
    $("clBusy").hidden = step !== "busy";
    $("clResults").hidden = step !== "results";
  }
  function clScanning() {
    return !$("clBusy").hidden;
  }
  function openClean() {
    closeSidebar();
    applyBinNames();
    $("clConfirmYes").textContent = "Move to " + binLabel();
    if (CL.scan) renderClean();
    else if (!clScanning()) showCleanStart();
    if (!$("clean").open) openDialog("clean");
  }
  function showCleanStart() {
    clStep("start");
    renderCleanPlaces();
  }

  function placeButton(index, icon, title, line) {
    return (
      '<button type="button" class="cl-place" data-place="' + index + '"><span class="cl-place-ico" aria-hidden="true">' + esc(icon) +
      '</span><span class="cl-place-text"><b>' + esc(title) + '</b><span class="small mono">' + esc(line) + "</span></span></button>"
    );
  }
  function drawCleanPlaces() {
    var html = CL.places.map(function (p, i) {
      return placeButton(i, PLACE_ICO[p.kind] || "📁", p.label, p.path);
    });
    html.push(placeButton("pick", "📂", "Choose a folder…", "Your system's folder picker"));
    $("clPlaces").innerHTML = html.join("");
  }
  function renderCleanPlaces() {
    if (!NATIVE) {
      $("clPlaces").innerHTML = placeButton("demo", "🖥️", "Demo computer", "Made-up files: try it safely");
      return;
    }
    var ask = ++clPlacesAsk;
    $("clPlaces").innerHTML = '<p class="muted">Finding your places…</p>';
    NATIVE.places().then(
      function (places) {
        if (ask !== clPlacesAsk) return;
        CL.places = Array.isArray(places) ? places : [];
        drawCleanPlaces();
      },
      function () {
        if (ask !== clPlacesAsk) return;
        CL.places = [];
        drawCleanPlaces();
      }
    );
  }
  function chooseCleanPlace(which) {
    if (which === "demo") return runDemoScan();
    if (which === "pick") {
      NATIVE.pickFolder().then(
        function (place) {
          if (place) askCleanConsent(place);
        },
        function (error) {
          toast("Could not open the folder picker: " + error);
        }
      );
      return;
    }
    var place = CL.places[Number(which)];
    if (place) askCleanConsent(place);
  }
  function askCleanConsent(place) {
    var key = "clean:" + place.path;
    if (hasConsent(key)) return startScan(place);
    var bin = esc(binLabel());
    askConsent({
      key: key,
      icon: PLACE_ICO[place.kind] || "📁",
      where: place.path,
      title: "Look for duplicates in “" + place.label + "”?",
      reads: [
        "<b>File names, sizes and dates</b> in this place, listed into memory only. System and app folders are skipped",
        "<b>For files of the same size, three small samples of each</b> (48 KB in all), read in memory to compare them",
        "<b>Nothing is changed.</b> Files move to the " + bin + " only after you tick them and confirm"
      ],
      remember: false,
      promises: false,
      allow: "Allow and look"
    }).then(function (allowed) {
      if (allowed) startScan(place);
    });
  }

  // ---- Clean up: scanning ---------------------------------------------------------------------------
  function stopCleanPoll() {
    clearInterval(CL.timer);
    CL.timer = null;
  }
  function showBusy(text) {
    clStep("busy");
    $("clBusyText").textContent = text;
  }
  function startScan(place) {
    var token = {};
    CL.token = token;
    stopCleanPoll();
    showBusy("Listing files…");
    CL.timer = setInterval(function () {
      NATIVE.cleanup.progress().then(function (p) {
        if (CL.token !== token || !p) return;
        $("clBusyText").textContent =
          p.phase === 2
            ? "Comparing " + nf(p.compared) + " of " + nf(p.to_compare) + " files that share a size…"
            : "Listing files… " + nf(p.files) + " so far";
      }, function () {});
    }, CL_POLL_MS);
    NATIVE.cleanup.scan(place.path).then(
      function (result) {
        if (CL.token !== token) return;
        stopCleanPoll();
        setScan(result, place.label);
      },
      function (error) {
        if (CL.token !== token) return;
        stopCleanPoll();
        showCleanStart();
        toast(String(error) === "stopped" ? "Stopped." : "Could not look there: " + error);
      }
    );
  }
  function stopScan() {
    CL.token = null;
    stopCleanPoll();
    if (NATIVE) NATIVE.cleanup.stop().then(null, function () {});
    showCleanStart();
  }
  function runDemoScan() {
    var token = {};
    CL.token = token;
    stopCleanPoll();
    showBusy("Listing files… " + nf(18402) + " so far");
    var later = function (ms, step) {
      setTimeout(function () {
        if (CL.token === token) step();
      }, ms);
    };
    later(450, function () {
      $("clBusyText").textContent = "Listing files… " + nf(48213) + " so far";
    });
    later(900, function () {
      $("clBusyText").textContent = "Comparing " + nf(211) + " of " + nf(486) + " files that share a size…";
    });
    later(1400, function () {
      setScan(demoScan(), "the demo computer");
    });
  }
  // Forgets the scan, the ticks and any scan still running; the core's own forgetting stops its side.
  function forgetClean() {
    CL.token = null;
    stopCleanPoll();
    CL.scan = null;
    CL.label = undefined;
    CL.sel = new Map();
    CL.skipped = [];
    CL.freed = 0;
    indexScan();
    clStep("start");
    ["clConfirm", "clean"].forEach(function (id) {
      if ($(id).open) $(id).close();
    });
  }

  // The made-up computer's scan: six sets in a home folder and on a backup volume.
  var DEMO_SETS = [
    ["wedding-photos.zip", 1.42 * 1073741824, ["/Users/alex/Downloads", "/Volumes/Backup/Downloads"]],
    ["project-atlas-demo.mp4", 182 * 1048576, ["/Users/alex/Movies", "/Users/alex/Downloads|project-atlas-demo (1).mp4", "/Volumes/Backup/Movies"]],
    ["ZoomInstaller.pkg", 68 * 1048576, ["/Users/alex/Downloads", "/Volumes/Backup/Downloads"]],
    ["VID-20260314-WA0007.mp4", 24 * 1048576, ["/Users/alex/Pictures/WhatsApp", "/Users/alex/Downloads", "/Volumes/Backup/Pictures/WhatsApp"]],
    ["IMG_2041.jpg", 4.2 * 1048576, ["/Users/alex/Pictures/2026/March", "/Users/alex/Desktop", "/Volumes/Backup/Pictures/2026/March"]],
    ["tax-return-2025.pdf", 1.1 * 1048576, ["/Users/alex/Documents/Taxes", "/Users/alex/Downloads", "/Volumes/Backup/Documents/Taxes"]]
  ];
  var DEMO_BIG = [
    ["/Users/alex/VMs/Windows 11.vdi", 22 * 1073741824, 61],
    ["/Users/alex/Downloads/Xcode_16.xip", 3.1 * 1073741824, 118],
    ["/Users/alex/Movies/wedding-film-4k.mov", 2.3 * 1073741824, 233]
  ];
  function demoScan() {
    var now = DEMO ? DEMO.now : Date.now();
    var entry = function (path, size, daysAgo) {
      return { path: path, name: lastSeg(path), size: size, t: now - daysAgo * DAY };
    };
    var groups = DEMO_SETS.map(function (set, i) {
      var size = Math.round(set[1]);
      var files = set[2].map(function (where, j) {
        var parts = where.split("|");
        return entry(parts[0] + "/" + (parts[1] || set[0]), size, 400 - 40 * i - 9 * j);
      });
      return { size: size, wasted: size * (files.length - 1), files: files };
    });
    var largest = DEMO_BIG.map(function (big) {
      return entry(big[0], Math.round(big[1]), big[2]);
    });
    groups.forEach(function (g) {
      largest = largest.concat(g.files);
    });
    largest.sort(function (a, b) {
      return b.size - a.size;
    });
    return {
      root: "Demo computer",
      files: 48213,
      groups: groups,
      wasted: groups.reduce(function (sum, g) {
        return sum + g.wasted;
      }, 0),
      largest: largest.slice(0, 12),
      ms: 1240,
      truncated: false
    };
  }

  // ---- Clean up: the result and its ticks -----------------------------------------------------------
  function setScan(result, label) {
    CL.scan = result;
    CL.label = label;
    CL.sel = new Map();
    CL.skipped = [];
    CL.freed = 0;
    indexScan();
    clStep("results");
    setCleanTab(result.groups.length ? "dup" : "big");
  }
  function indexScan() {
    CL.group = new Map();
    CL.size = new Map();
    if (!CL.scan) return;
    CL.scan.groups.forEach(function (g, i) {
      g.files.forEach(function (f) {
        CL.group.set(f.path, i);
        CL.size.set(f.path, f.size);
      });
    });
    CL.scan.largest.forEach(function (f) {
      CL.size.set(f.path, f.size);
    });
  }
  // The copy that stays: the oldest copy of the set that is not ticked.
  function keeperOf(index) {
    var set = CL.scan && CL.scan.groups[index];
    if (!set) return null;
    var keeper = set.files.find(function (f) {
      return !CL.sel.has(f.path);
    });
    return keeper || null;
  }
  function toggleSel(path, on) {
    if (on && !CL.sel.has(path) && CL.group.has(path)) {
      var set = CL.scan.groups[CL.group.get(path)];
      var othersTicked = set.files.every(function (f) {
        return f.path === path || CL.sel.has(f.path);
      });
      if (othersTicked) {
        toast("One copy always stays. Untick another copy first.");
        renderClean();
        return false;
      }
    }
    if (on) CL.sel.set(path, true);
    else CL.sel.delete(path);
    renderClean();
    return true;
  }
  function selBytes(paths) {
    return paths.reduce(function (sum, p) {
      return sum + (CL.size.get(p) || 0);
    }, 0);
  }
  function tickedPaths() {
    return Array.from(CL.sel.keys());
  }
  function autoTick() {
    if (!CL.scan) return;
    var count = 0;
    CL.scan.groups.forEach(function (set) {
      set.files.forEach(function (f, i) {
        if (i === 0) CL.sel.delete(f.path);
        else if (!CL.sel.has(f.path)) {
          CL.sel.set(f.path, true);
          count++;
        }
      });
    });
    renderClean();
    toast(count ? "Ticked " + nf(count) + " extra " + plural(count, "copy", "copies") + ". The oldest copy of each file stays." : "Every extra copy is already ticked.");
  }
  function setCleanTab(view) {
    CL.tab = view;
    [["dup", "clTabDup", "clDup"], ["map", "clTabMap", "clMap"], ["big", "clTabBig", "clBig"]].forEach(function (t) {
      var on = t[0] === view;
      $(t[1]).setAttribute("aria-selected", on ? "true" : "false");
      $(t[1]).tabIndex = on ? 0 : -1;
      $(t[2]).hidden = !on;
    });
    renderClean();
  }
  function moveCleanTab(event) {
    var order = ["dup", "map", "big"];
    var next = order[(order.indexOf(CL.tab) + (event.key === "ArrowLeft" ? 2 : 1)) % 3];
    setCleanTab(next);
    $({ dup: "clTabDup", map: "clTabMap", big: "clTabBig" }[next]).focus();
  }

  // ---- Clean up: drawing ----------------------------------------------------------------------------
  function cleanSummary() {
    var s = CL.scan;
    var label = esc(CL.label);
    var sets = s.groups.length;
    var html;
    if (sets) {
      html = nf(sets) + " " + plural(sets, "set", "sets") + " <b>of duplicates</b> in " + label + ": <b>" + esc(fmtSize(s.wasted)) + "</b> can be freed by keeping one copy of each.";
      if (CL.freed) html += " <b>" + esc(fmtSize(CL.freed)) + " freed so far.</b>";
    } else if (CL.freed) {
      html = "<b>All duplicates cleaned up</b> in " + label + ": " + esc(fmtSize(CL.freed)) + " freed 🎉";
    } else {
      html = "<b>No duplicates found</b> in " + label + " 🎉 The Largest files tab shows what takes the most space.";
    }
    html = '<p class="cl-sum">' + html + "</p>";
    html += '<p class="small muted">' + nf(s.files) + " files checked in " + (s.ms / 1000).toFixed(1) + " s" + (s.truncated ? ", stopping at 2 million" : "") + ".</p>";
    if (CL.skipped.length) {
      html += '<p class="small cl-warn">' + nf(CL.skipped.length) + " not moved: " + CL.skipped.slice(0, 3).map(function (pair) {
        return esc(lastSeg(pair[0])) + " (" + esc(pair[1]) + ")";
      }).join("; ") + (CL.skipped.length > 3 ? "…" : "") + "</p>";
    }
    return html;
  }
  function fileRow(f, keeper, showSize) {
    var ticked = CL.sel.has(f.path);
    var when = f.t ? new Date(f.t).toLocaleDateString() : "–";
    return (
      '<label class="cl-row' + (ticked ? " ticked" : "") + '"><input type="checkbox" data-path="' + esc(f.path) + '"' + (ticked ? " checked" : "") +
      ' aria-label="' + esc("Tick " + f.path) + '"><span class="cl-file"><span class="cl-path mono">' + esc(f.path) + "</span>" +
      (keeper ? ' <span class="cl-stays">stays</span>' : "") +
      '<span class="cl-meta small muted">' + (showSize ? esc(fmtSize(f.size)) + " · " : "") + esc(when) + "</span></span></label>"
    );
  }
  function renderCleanDup() {
    var groups = CL.scan.groups;
    if (!groups.length) return '<p class="muted">No file is stored twice here.</p>';
    var html = groups.slice(0, CL_LIST_GROUPS).map(function (set, i) {
      var keeper = keeperOf(i);
      return (
        '<section class="cl-set"><p class="cl-set-head"><b class="cl-set-name">' + esc(set.files[0].name) + '</b><span class="small muted">' +
        nf(set.files.length) + " copies · " + esc(fmtSize(set.size)) + ' each</span><span class="cl-frees">frees ' + esc(fmtSize(set.wasted)) + "</span></p>" +
        set.files.map(function (f) {
          return fileRow(f, keeper === f, false);
        }).join("") + "</section>"
      );
    }).join("");
    if (groups.length > CL_LIST_GROUPS) html += '<p class="small muted">Showing the ' + CL_LIST_GROUPS + " sets that free the most space.</p>";
    return html;
  }
  function renderCleanBig() {
    var files = CL.scan.largest;
    if (!files.length) return '<p class="muted">No files here.</p>';
    return files.map(function (f) {
      var keeper = CL.group.has(f.path) ? keeperOf(CL.group.get(f.path)) : null;
      return fileRow(f, !!keeper && keeper.path === f.path, true);
    }).join("");
  }
  // Redraws a view in place: its scroll position and the focused box survive.
  function fillCleanView(id, html) {
    var view = $(id);
    var top = view.scrollTop;
    var active = document.activeElement;
    var focusPath = active && view.contains(active) && active.dataset ? active.dataset.path : null;
    view.innerHTML = html;
    view.scrollTop = top;
    if (focusPath != null) {
      var again = Array.prototype.find.call(view.querySelectorAll("input[data-path]"), function (box) {
        return box.dataset.path === focusPath;
      });
      if (again) again.focus({ preventScroll: true });
    }
  }
  function renderClean() {
    if (!CL.scan) return;
    clStep("results");
    $("clSummary").innerHTML = cleanSummary();
    if (CL.tab === "dup") fillCleanView("clDup", renderCleanDup());
    if (CL.tab === "big") fillCleanView("clBig", renderCleanBig());
    if (CL.tab === "map") renderCleanMap();
    var paths = tickedPaths();
    $("clSelText").textContent = paths.length ? nf(paths.length) + " " + plural(paths.length, "file", "files") + " ticked · " + fmtSize(selBytes(paths)) : "Nothing ticked";
    $("clAuto").hidden = !CL.scan.groups.length;
    var move = $("clMove");
    move.disabled = clMoving || !paths.length;
    move.textContent = clMoving ? "Checking and moving…" : "Move to " + binLabel();
  }

  // The map: one lane per set, branching to every folder that holds a copy. Green stays, red is ticked.
  var CM = { top: 12, row: 24, col: 170, side: 22, laneHead: 40, laneGap: 12 };
  function layoutCleanMap(root) {
    var y = CM.top;
    var deepest = 0;
    var bands = [];
    (function layout(node, depth) {
      node.depth = depth;
      deepest = Math.max(deepest, depth);
      if (node.item) {
        node.y = y;
        y += CM.row;
        return;
      }
      var start = y;
      if (node.lane) y += CM.laneHead;
      var kids = node.order.map(function (k) {
        return node.kids.get(k);
      });
      kids.forEach(function (kid) {
        layout(kid, depth + 1);
      });
      if (node.lane) {
        node.y = kids[0].y;
        node.band = { top: start, bottom: y + 2 };
        bands.push(node);
        y += CM.laneGap;
      } else {
        node.y = (kids[0].y + kids[kids.length - 1].y) / 2;
      }
    })(root, -1);
    return { width: 2 * CM.side + deepest * CM.col + 300, height: y + 8, bands: bands };
  }
  function renderCleanMap() {
    var svg = $("clMapSvg");
    svg.textContent = "";
    var groups = CL.scan.groups;
    var note = "Each lane is one file stored more than once, branching to every folder that holds a copy. Green stays; click a copy to tick or untick it.";
    if (!groups.length) {
      svg.setAttribute("width", 0);
      svg.setAttribute("height", 0);
      $("clMapNote").textContent = "No duplicates to map.";
      return;
    }
    var sets = groups.slice(0, CL_MAP_GROUPS);
    var entries = [];
    var laneInfo = new Map();
    sets.forEach(function (set, i) {
      var keeper = keeperOf(i);
      var lane = i + 1 + ". " + set.files[0].name;
      laneInfo.set(lane, set);
      set.files.forEach(function (f) {
        entries.push({ n: f.name, p: f.path, src: lane, stays: keeper === f });
      });
    });
    var root = buildTree(entries);
    var laid = layoutCleanMap(root);
    svg.setAttribute("width", laid.width);
    svg.setAttribute("height", laid.height);
    svg.setAttribute("viewBox", "0 0 " + laid.width + " " + laid.height);
    var bandLayer = svgEl("g");
    var edgeLayer = svgEl("g");
    var nodeLayer = svgEl("g");
    var xOf = function (node) {
      return CM.side + node.depth * CM.col;
    };
    laid.bands.forEach(function (lane) {
      var set = laneInfo.get(lane.label);
      bandLayer.appendChild(svgEl("rect", { x: 6, y: lane.band.top, width: laid.width - 12, height: lane.band.bottom - lane.band.top, rx: 12, class: "m-band" }));
      var title = svgEl("text", { x: 18, y: lane.band.top + 18, class: "cm-title" });
      title.appendChild(svgEl("tspan", { class: "cm-lane-name" }, trunc(lane.label, 60)));
      title.appendChild(svgEl("tspan", { class: "cm-facts" }, "  ·  " + nf(set.files.length) + " copies, " + fmtSize(set.size) + " each  ·  "));
      title.appendChild(svgEl("tspan", { class: "cm-frees" }, "frees " + fmtSize(set.wasted)));
      bandLayer.appendChild(title);
    });
    (function draw(node) {
      if (node.depth >= 0) nodeLayer.appendChild(cleanMapNode(node, xOf(node)));
      if (node.item) return;
      node.order.forEach(function (k) {
        var child = node.kids.get(k);
        if (node.depth >= 0) edgeLayer.appendChild(treeEdge(xOf(node) + 6, node.y, xOf(child) - 6, child.y));
        draw(child);
      });
    })(root);
    svg.appendChild(bandLayer);
    svg.appendChild(edgeLayer);
    svg.appendChild(nodeLayer);
    $("clMapNote").textContent = note + (groups.length > CL_MAP_GROUPS ? " Showing the " + CL_MAP_GROUPS + " sets that free the most space." : "");
  }
  function cleanMapNode(node, x) {
    if (node.lane) return svgEl("circle", { cx: x, cy: node.y, r: 7, class: "m-lane-dot" });
    if (!node.item) {
      var folder = svgEl("g", { class: "cm-folder" });
      folder.appendChild(svgEl("title", null, node.label));
      folder.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 5, class: "m-fdot" }));
      folder.appendChild(svgEl("text", { x: x + 11, y: node.y - 7, class: "m-folder-name" }, trunc(node.label, 22)));
      return folder;
    }
    var entry = node.item;
    var ticked = CL.sel.has(entry.p);
    var look = ticked ? " ticked" : entry.stays ? " stays" : "";
    var name = trunc(entry.n, 40) + (entry.stays ? "  (stays)" : "");
    var copy = svgEl("g", {
      class: "cm-copy" + look,
      tabindex: "0",
      role: "checkbox",
      "aria-checked": ticked ? "true" : "false",
      "aria-label": (ticked ? "Ticked: " : entry.stays ? "Stays: " : "") + entry.p,
      "data-path": entry.p
    });
    copy.appendChild(svgEl("title", null, entry.p));
    copy.appendChild(svgEl("rect", { x: x - 8, y: node.y - 11, width: 22 + name.length * 7.2, height: 22, class: "m-hit" }));
    copy.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 6, class: "cm-ring" }));
    copy.appendChild(svgEl("text", { x: x + 12, y: node.y + 4, class: "cm-name" }, name));
    return copy;
  }
  function cleanMapAction(target, byKey) {
    var copy = target.closest && target.closest(".cm-copy");
    if (!copy) return;
    var path = copy.getAttribute("data-path");
    toggleSel(path, !CL.sel.has(path));
    if (!byKey) return;
    var again = Array.prototype.find.call($("clMapSvg").querySelectorAll(".cm-copy"), function (el) {
      return el.getAttribute("data-path") === path;
    });
    if (again) again.focus({ preventScroll: true });
  }

  // ---- Clean up: confirming and moving --------------------------------------------------------------
  function confirmClean() {
    var paths = tickedPaths();
    if (!paths.length) return;
    var bin = binLabel();
    var n = paths.length;
    $("clConfirmTitle").textContent = "Move " + nf(n) + " " + plural(n, "file", "files") + " to the " + bin + "?";
    $("clConfirmBody").innerHTML =
      "<p>This frees about " + esc(fmtSize(selBytes(paths))) + '. Please check the list:</p><ul class="cl-list mono">' +
      paths.slice(0, 8).map(function (p) {
        return "<li>" + esc(p) + "</li>";
      }).join("") + (n > 8 ? '<li class="cl-more">…and ' + nf(n - 8) + " more</li>" : "") + "</ul>";
    $("clConfirmYes").textContent = "Move to " + bin;
    openDialog("clConfirm");
    $("clConfirmNo").focus();
  }
  // Every ticked path, with the copy that stays in its set; a file of no set stays alone (keep null).
  function moveRequest() {
    var items = [];
    tickedPaths().forEach(function (path) {
      if (!CL.group.has(path)) return items.push({ path: path, keep: null });
      var keeper = keeperOf(CL.group.get(path));
      // Without a copy to keep, nothing of the set may go; the ticking rule should make this impossible.
      if (keeper) items.push({ path: path, keep: keeper.path });
    });
    return items;
  }
  function doClean() {
    $("clConfirm").close();
    var items = moveRequest();
    if (!items.length) return;
    var bin = binLabel();
    var paths = items.map(function (it) {
      return it.path;
    });
    if (!NATIVE) {
      applyMoveAnswer({ moved: paths, skipped: [], freed: selBytes(paths) });
      toast("Demo: in the desktop app, " + nf(paths.length) + " " + plural(paths.length, "file", "files") + " would now be in the " + bin + " 🧹");
      return;
    }
    var scan = CL.scan;
    clMoving = true;
    renderClean();
    NATIVE.cleanup.trash(items).then(
      function (answer) {
        clMoving = false;
        var moved = answer.moved || [];
        toast(moved.length ? "Moved " + nf(moved.length) + " " + plural(moved.length, "file", "files") + " to the " + bin + " · " + fmtSize(answer.freed) + " freed 🧹" : "Nothing was moved. The summary says why.");
        if (CL.scan === scan) applyMoveAnswer(answer);
      },
      function (error) {
        clMoving = false;
        toast("Could not move files: " + error);
        renderClean();
      }
    );
  }
  function applyMoveAnswer(answer) {
    CL.skipped = answer.skipped || [];
    CL.freed += answer.freed || 0;
    CL.skipped.forEach(function (pair) {
      CL.sel.delete(pair[0]);
    });
    dropFromScan(answer.moved || []);
    renderClean();
  }
  function dropFromScan(moved) {
    var gone = new Set(moved);
    moved.forEach(function (p) {
      CL.sel.delete(p);
    });
    var keep = function (f) {
      return !gone.has(f.path);
    };
    var s = CL.scan;
    s.groups = s.groups.map(function (g) {
      var files = g.files.filter(keep);
      return { size: g.size, wasted: g.size * Math.max(0, files.length - 1), files: files };
    }).filter(function (g) {
      return g.files.length > 1;
    });
    s.wasted = s.groups.reduce(function (sum, g) {
      return sum + g.wasted;
    }, 0);
    s.largest = s.largest.filter(keep);
    indexScan();
  }
  function scanAnotherPlace() {
    CL.scan = null;
    CL.sel = new Map();
    CL.skipped = [];
    CL.freed = 0;
    indexScan();
    showCleanStart();
  }
  function wireClean() {
    $("clPlaces").addEventListener("click", function (event) {
      var b = event.target.closest("[data-place]");
      if (b) chooseCleanPlace(b.dataset.place);
    });
    $("clStop").addEventListener("click", stopScan);
    $("clAgain").addEventListener("click", scanAnotherPlace);
    $("clAuto").addEventListener("click", autoTick);
    $("clMove").addEventListener("click", confirmClean);
    $("clConfirmYes").addEventListener("click", doClean);
    [["clTabDup", "dup"], ["clTabMap", "map"], ["clTabBig", "big"]].forEach(function (t) {
      $(t[0]).addEventListener("click", function () {
        setCleanTab(t[1]);
      });
    });
    ["clDup", "clBig"].forEach(function (id) {
      $(id).addEventListener("change", function (event) {
        var box = event.target;
        if (box.dataset && box.dataset.path != null) toggleSel(box.dataset.path, box.checked);
      });
    });
    $("clMapSvg").addEventListener("click", function (event) {
      cleanMapAction(event.target, false);
    });
  }

  // ---- Dialogs ------------------------------------------------------------------------------------
  // The tour, the privacy checks and the deleted-file help also close on a click on their backdrop.
  var BACKDROP_CLOSES = ["welcome", "verify", "deleted"];
  // While one of these is open, page-wide keys stay with it.
  var HOLDS_KEYS = ["welcome", "verify", "consent", "deleted", "restore"];
  function openDialog(id) {
    var dialog = $(id);
    closeSidebar();
    closeScopeMenu(false);
    applyBinNames();
    if (!dialog.open) dialog.showModal();
  }
  function dialogHoldsKeys() {
    return HOLDS_KEYS.some(function (id) {
      return $(id).open;
    });
  }
  function anyDialogOpen() {
    return !!document.querySelector("dialog[open]");
  }
  function openDeleted() {
    closeSidebar();
    showHelpSystem(helpSystem());
    openDialog("deleted");
  }
  function chooseFolder() {
    if (NATIVE) return pickFolderDesktop();
    chooseFolderWeb();
  }
  function wireDialogs() {
    document.querySelectorAll("dialog").forEach(function (dialog) {
      dialog.addEventListener("click", function (event) {
        if (event.target === dialog && BACKDROP_CLOSES.indexOf(dialog.id) >= 0) dialog.close();
      });
    });
    document.querySelectorAll(".dlg-close").forEach(function (button) {
      button.addEventListener("click", function () {
        button.closest("dialog").close();
      });
    });
    [["wSkip", "welcome"], ["consentNo", "consent"], ["newOk", "whatsNew"], ["restoreNo", "restore"], ["clConfirmNo", "clConfirm"]].forEach(function (pair) {
      $(pair[0]).addEventListener("click", function () {
        $(pair[1]).close();
      });
    });
  }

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
        "The browser version now says plainly, under the search field, what it can and cannot see."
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
  var tourSlide = 0;
  // Set by "Free up space": the tour then closes straight into Clean up, without the closing steps.
  var tourQuietClose = false;

  function appVersion() {
    return state.nativeStatus && state.nativeStatus.version ? state.nativeStatus.version : SV_VERSION;
  }
  function renderAbout() {
    $("aboutLine").innerHTML =
      "Sorvane <b>" + esc(appVersion()) + '</b> <span class="muted">· ' + (NATIVE ? "desktop app" : "web app, always the latest") + "</span>";
  }
  // Someone who used a version from before versions were stored has been welcomed but has no seen version.
  function updatedSinceLastVisit() {
    var seen = storeGet("sv.seenVersion");
    if (seen) return seen !== SV_VERSION;
    return storeGet("sv.welcomed") === "1";
  }
  // The tour names open tabs only where the core can see them.
  function showTabsClaims() {
    var live = !!state.nativeStatus && (state.nativeStatus.sources || []).some(function (src) {
      return src.id === "tabs" && /^live/.test(src.mode || "");
    });
    document.documentElement.classList.toggle("tabs-live", live);
  }
  function wantsEverywhere() {
    return !!NATIVE && !hasConsent("everywhere") && state.scope.type === "everywhere";
  }
  // Asks for consent to search this computer after a pause, unless it was given or another dialog opened meanwhile.
  function askEverywhereAfter(ms) {
    setTimeout(function () {
      if (wantsEverywhere() && !anyDialogOpen()) askEverywhere();
    }, ms);
  }

  // At start: the tour, else the notes of a new version, else the consent question, else the search field.
  function startIntro() {
    state.upgraded = updatedSinceLastVisit();
    if (!state.upgraded) storeSet("sv.seenVersion", SV_VERSION);
    if (storeGet("sv.welcomeNever") !== "1") return openWelcome();
    if (state.upgraded) {
      state.upgraded = false;
      return openWhatsNew();
    }
    $("q").focus();
    if (wantsEverywhere()) askEverywhereAfter(CONSENT_AT_START_MS);
  }

  function openWelcome() {
    showSlide(0);
    $("wNever").checked = storeGet("sv.welcomeNever") === "1";
    openDialog("welcome");
    $("wNext").focus({ preventScroll: true });
  }
  function showSlide(index) {
    tourSlide = Math.max(0, Math.min(TOUR_SLIDES - 1, index));
    document.querySelectorAll("#welcome .slide").forEach(function (slide) {
      slide.hidden = Number(slide.dataset.slide) !== tourSlide;
    });
    var marks = "";
    for (var i = 0; i < TOUR_SLIDES; i++) marks += '<span class="w-mark' + (i === tourSlide ? " on" : "") + '"></span>';
    $("wMarks").innerHTML = marks;
    $("welcome").setAttribute("aria-labelledby", "wTitle" + tourSlide);
    $("wBack").classList.toggle("keep-place", tourSlide === 0);
    $("wNext").textContent = tourSlide === TOUR_SLIDES - 1 ? "Start searching 😊" : "Next";
    $("welcome").scrollTop = 0; // on a small screen each slide starts at its top
  }
  function nextSlide() {
    if (tourSlide === TOUR_SLIDES - 1) return closeWelcome();
    showSlide(tourSlide + 1);
  }
  function closeWelcome() {
    if ($("welcome").open) $("welcome").close();
  }
  // Every way out of the tour (Skip, Escape, the backdrop, the last Next) ends here.
  function onWelcomeClosed() {
    storeSet("sv.welcomed", "1");
    if (tourQuietClose) {
      tourQuietClose = false;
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
    tourQuietClose = true;
    closeWelcome();
    openClean();
  }
  // The web build's demo search: demo data on, "budget" in the field.
  function runDemoSearch() {
    if (!state.demo) setDemo(true);
    setQuery("budget");
    $("q").focus();
  }

  function changeMarkup(text) {
    return esc(text)
      .replace(/\*\*(.+?)\*\*/g, "<b>$1</b>")
      .replace(/`(.+?)`/g, "<code>$1</code>")
      .replace(/\{bin\}/g, '<span class="cl-bin">Recycle Bin</span>');
  }
  function changeList(items) {
    return '<ul class="ticks">' + items.map(function (item) {
      return "<li>" + changeMarkup(item) + "</li>";
    }).join("") + "</ul>";
  }
  function openWhatsNew() {
    var newest = CHANGES[0];
    $("newTitle").textContent = "What's new in " + newest.version;
    var html = '<p class="new-head"><b>' + esc(newest.title) + "</b> · " + esc(newest.date) + "</p>" + changeList(newest.items);
    CHANGES.slice(1).forEach(function (release) {
      html += '<details class="new-older"><summary>Version ' + esc(release.version) + ": " + esc(release.title) + "</summary>" + changeList(release.items) + "</details>";
    });
    $("newBody").innerHTML = html;
    storeSet("sv.seenVersion", SV_VERSION);
    openDialog("whatsNew");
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
      showSlide(tourSlide - 1);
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
      tourThen(chooseFolder);
    });
    $("wStart").addEventListener("click", closeWelcome);
    $("wClean").addEventListener("click", tourToClean);
    $("whatsNew").addEventListener("close", afterIntro);
    $("newBin").addEventListener("click", function () {
      $("whatsNew").close();
      openBinScope();
    });
    // The web build links the project's README, beside the page's folder; the desktop build hands
    // the source address to the browser.
    $("sourceLink").href = NATIVE ? SOURCE_URL : DOWNLOAD_URL;
    $("sourceLink").addEventListener("click", openSourcePage);
  }

  // ---- Dialogs: consent questions -----------------------------------------------------------------
  // One dialog asks every question. A consent lasts for the session; only searching this computer can
  // be remembered, under "sv.consent".
  function hasConsent(key) {
    return state.consented.has(key) || (key === "everywhere" && storeGet("sv.consent") === "everywhere");
  }
  function bold(text) {
    return "<b>" + esc(text) + "</b>";
  }
  var ASKS_AGAIN = esc("It asks again the next time you open Sorvane");
  var consentAnswer = null;
  // question: key, icon, title, where, reads (lines of markup), remember, promises, allow.
  function askConsent(question) {
    if (consentAnswer) consentAnswer(false, true);
    var dialog = $("consent");
    $("consentIcon").textContent = question.icon || "💾";
    $("consentTitle").textContent = question.title || "Allow Sorvane to look here?";
    $("consentWhere").textContent = question.where || "";
    $("consentWhere").hidden = !question.where;
    $("consentReads").innerHTML = (question.reads || []).map(function (line) {
      return "<li>" + line + "</li>";
    }).join("");
    $("consentRememberRow").hidden = !question.remember;
    $("consentRemember").checked = true;
    $("consentPromises").hidden = question.promises === false;
    $("consentYes").textContent = question.allow || "Allow and search";
    return new Promise(function (resolve) {
      var allowed = false;
      var onYes = function () {
        allowed = true;
        dialog.close();
      };
      // A newer question replaces an open one in the same dialog, which then stays open.
      var finish = function (answer, replaced) {
        $("consentYes").removeEventListener("click", onYes);
        dialog.removeEventListener("close", onClose);
        consentAnswer = null;
        if (!replaced && dialog.open) dialog.close();
        if (answer && question.key) state.consented.add(question.key);
        if (answer && question.key && question.remember && $("consentRemember").checked) storeSet("sv.consent", question.key);
        resolve(answer);
      };
      // "Not now", Escape and the Allow button all end in the dialog closing.
      var onClose = function () {
        finish(allowed);
      };
      consentAnswer = finish;
      $("consentYes").addEventListener("click", onYes);
      dialog.addEventListener("close", onClose);
      openDialog("consent");
      $("consentYes").focus();
    });
  }
  function askEverywhere() {
    state.askedEverywhere = true;
    askConsent({
      key: "everywhere",
      icon: "💻",
      title: "Allow Sorvane to search this computer?",
      remember: true,
      reads: [
        bold("File and folder names, sizes and dates") + esc(" on this computer and connected drives, from the search index your system already keeps"),
        bold("Your browsers' history") + esc(", read-only. Private windows keep none, so they are never seen"),
        bold("Names of running apps") + esc(", the way a task manager shows them"),
        bold("Open tabs") + esc(", only if you add the Sorvane Tabs extension")
      ]
    }).then(function (allowed) {
      state.askedEverywhere = undefined;
      if (!allowed) return renderScope();
      refreshNative();
      $("q").focus();
      toast("Thanks 😊 Searching this computer now.");
    });
  }
  function askBin() {
    var bin = binLabel();
    return askConsent({
      key: "trash",
      icon: "🗑️",
      title: "Allow Sorvane to look in your " + bin + "?",
      promises: false,
      allow: "Allow and look",
      reads: [
        bold("Names, original folders, sizes and deletion dates") + esc(" of what is in your " + bin + ", read live and never copied"),
        bold("Only your own " + bin + ".") + esc(" Other accounts on this computer stay out of reach, and no administrator rights are asked for"),
        bold("Nothing is restored until you press Restore and confirm") + esc(", and nothing is ever overwritten"),
        ASKS_AGAIN
      ]
    });
  }
  function placeWhat(place) {
    if (place.kind === "usb" || place.kind === "drive") return "drive";
    return place.kind === "network" ? "network drive" : "folder";
  }
  function askPlace(place) {
    return askConsent({
      key: "place:" + place.path,
      icon: PLACE_ICO[place.kind] || "📁",
      title: "Allow Sorvane to look in “" + place.label + "”?",
      where: place.path,
      reads: [
        bold("File and folder names, sizes and dates") + esc(" in this " + placeWhat(place) +
          (place.indexed ? ", from the search index your system already keeps" : ", listed into memory only, never written to disk")),
        ASKS_AGAIN
      ]
    });
  }
  function askPickFolder() {
    return askConsent({
      icon: "📂",
      title: "Choose a folder for Sorvane to search?",
      reads: [
        esc("Your system's folder picker opens next. ") + bold("Sorvane sees only the folder you pick"),
        bold("File and folder names, sizes and dates") + esc(" inside it, listed into memory only, never written to disk")
      ]
    });
  }

  // ---- Keyboard: every shortcut in one table --------------------------------------------------------
  // page: anywhere outside text fields; search: in the search field; tabs: on the result tabs;
  // menu: in the scope menu; map: on a focused map node; tour: while the welcome tour is open.
  var SHORTCUTS = {
    page: {
      "/": function () {
        $("q").focus();
        $("q").select();
      },
      s: toggleSidebar,
      S: toggleSidebar,
      t: flipTheme,
      T: flipTheme,
      "?": openWelcome,
      1: function () {
        if (state.q !== "") setTab("list");
      },
      2: function () {
        if (state.q !== "") setTab("map");
      }
    },
    search: {
      ArrowDown: function () {
        moveSelection(1);
      },
      ArrowUp: function () {
        moveSelection(-1);
      },
      Enter: enterInSearch
    },
    tabs: { ArrowLeft: switchTabByKey, ArrowRight: switchTabByKey },
    menu: {
      ArrowDown: function () {
        moveMenuFocus(1);
      },
      ArrowUp: function () {
        moveMenuFocus(-1);
      },
      Escape: function () {
        closeScopeMenu(true);
      }
    },
    map: {
      Enter: function (event) {
        mapAction(event.target, true);
      },
      " ": function (event) {
        mapAction(event.target, true);
      }
    },
    tour: {
      ArrowRight: function () {
        showSlide(tourSlide + 1);
      },
      ArrowLeft: function () {
        showSlide(tourSlide - 1);
      }
    },
    cleanTabs: { ArrowLeft: moveCleanTab, ArrowRight: moveCleanTab },
    cleanMap: {
      Enter: function (event) {
        cleanMapAction(event.target, true);
      },
      " ": function (event) {
        cleanMapAction(event.target, true);
      }
    }
  };
  // Escape closes the nearest thing first: the preview, the sidebar, the query, then the bin scope.
  function escapeAction() {
    if (state.openItem || !$("preview").hidden) return closePreview();
    if (sidebarOpen()) return closeSidebar();
    if (state.q !== "") {
      setQuery("");
      $("q").focus();
      return;
    }
    if (state.scope.type === "trash") setScope(defaultScope());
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
    markActive();
    if (dialogHoldsKeys()) return;
    if (event.key === "Escape") {
      if (anyDialogOpen()) return;
      event.preventDefault(); // the search field would otherwise clear itself too
      if (!$("scopeMenu").hidden) return closeScopeMenu(true);
      escapeAction();
      return;
    }
    if (inTextField(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
    runShortcut(SHORTCUTS.page, event);
  }
  function markActive() {
    state.lastActive = Date.now();
  }

  // ---- Start-up -----------------------------------------------------------------------------------
  // The download page is not written yet; the project's README says how to get and build the app.
  var DOWNLOAD_URL = "../README.md";

  function attachHandlers() {
    $("menuBtn").addEventListener("click", openSidebarFromMenu);
    $("sideClose").addEventListener("click", closeSidebar);
    $("scrim").addEventListener("click", closeSidebar);
    $("themeBtn").addEventListener("click", flipTheme);
    $("helpBtn").addEventListener("click", openWelcome);
    $("kindChips").addEventListener("click", chooseSideChip);
    $("ageChips").addEventListener("click", chooseSideChip);
    document.querySelectorAll("[data-trick]").forEach(function (button) {
      button.addEventListener("click", function () {
        runTrick(button.dataset.trick);
      });
    });
    $("recentList").addEventListener("click", function (event) {
      var b = event.target.closest("[data-recent]");
      if (b) useRecent(b.dataset.recent);
    });
    $("srcDemo").addEventListener("change", function () {
      setDemo($("srcDemo").checked);
    });
    $("optHidden").addEventListener("change", function () {
      state.includeHidden = $("optHidden").checked;
      toast("Applies to folders you add from now on.");
    });
    $("addFolderSide").addEventListener("click", chooseFolder);
    $("placeList").addEventListener("click", choosePlaceFromList);
    $("nativeSources").addEventListener("change", switchSource);
    $("nativeSources").addEventListener("click", function (event) {
      if (event.target.closest("#setupTabs")) setupTabs();
    });
    $("folderList").addEventListener("click", function (event) {
      var b = event.target.closest("[data-remove]");
      if (b) removeFolder(Number(b.dataset.remove));
    });
    $("dirInput").addEventListener("change", onDirInput);
    $("safetyLine").addEventListener("click", onWebTextClick);
    $("webNote").addEventListener("click", onWebTextClick);
    $("cleanSide").addEventListener("click", openClean);
    $("deletedSide").addEventListener("click", openDeleted);
    $("wipeNow").addEventListener("click", wipeNow);
    $("verifySide").addEventListener("click", openVerify);
    $("trustVerify").addEventListener("click", openVerify);
    $("aboutNews").addEventListener("click", openWhatsNew);

    $("scopeBtn").addEventListener("click", function () {
      if ($("scopeMenu").hidden) openScopeMenu();
      else closeScopeMenu(false);
    });
    $("scopeMenu").addEventListener("click", function (event) {
      var entry = event.target.closest("[data-entry]");
      if (entry) chooseMenuEntry(Number(entry.dataset.entry));
    });
    document.addEventListener("click", function (event) {
      if (!event.target.closest("#scopeMenu, #scopeBtn, [data-act=scopes]")) closeScopeMenu(false);
    });

    var field = $("q");
    field.addEventListener("input", function () {
      state.q = field.value;
      state.navigated = false;
      search();
    });
    $("goBtn").addEventListener("click", runSearchNow);

    $("tabList").addEventListener("click", function () {
      setTab("list");
    });
    $("tabMap").addEventListener("click", function () {
      setTab("map");
    });
    $("facetKinds").addEventListener("click", function (event) {
      var b = event.target.closest("[data-kind]");
      if (b) setKind(b.dataset.kind);
    });
    $("facetAge").addEventListener("change", function () {
      state.age = $("facetAge").value;
      renderSideChips();
      search();
    });
    $("groupSeg").addEventListener("click", function (event) {
      var b = event.target.closest("[data-group]");
      if (b) setGroup(b.dataset.group);
    });
    $("results").addEventListener("click", onResultsClick);
    $("results").addEventListener("dblclick", onResultsDoubleClick);
    $("moreBtn").addEventListener("click", showMore);
    $("mapSvg").addEventListener("click", function (event) {
      mapAction(event.target, false);
    });
    ["empty", "scopeLine"].forEach(function (id) {
      $(id).addEventListener("click", function (event) {
        var b = event.target.closest("button[data-act]");
        if (b) runChipAction(b);
      });
    });

    $("pvClose").addEventListener("click", closePreview);
    $("pvCopy").addEventListener("click", function () {
      if (state.openItem) copyPath(state.openItem);
    });
    $("pvReveal").addEventListener("click", function () {
      if (state.openItem) handoff(state.openItem);
    });
    $("restoreYes").addEventListener("click", doRestore);
    $("restore").addEventListener("close", function () {
      restoring = null;
    });
    document.querySelectorAll("#deleted [data-os]").forEach(function (tab) {
      tab.addEventListener("click", function () {
        showHelpSystem(tab.dataset.os);
      });
    });
    $("deletedBin").addEventListener("click", searchBinFromHelp);
    wireDialogs();
    wireIntro();
    wireClean();

    document.addEventListener("keydown", onLocalKey, true);
    document.addEventListener("keydown", onPageKey);
    ["pointerdown", "input", "wheel"].forEach(function (type) {
      document.addEventListener(type, markActive, { passive: true });
    });
    window.addEventListener("scroll", onScroll, { passive: true });
    window.addEventListener("resize", schedulePlaceInk);
    document.addEventListener("securitypolicyviolation", countBlocked);
  }

  function applyStatus(status) {
    state.nativeStatus = status;
    applyBinNames();
    renderAbout();
    showTabsClaims();
    renderNativeSources();
    if (status && status.hotkey) {
      $("hotkeyKeys").innerHTML = String(status.hotkey).split(" ").filter(Boolean).map(function (k) {
        return "<kbd>" + esc(k) + "</kbd>";
      }).join(" ");
      $("hotkeyRow").hidden = false;
    }
    render();
  }

  function start() {
    if (NATIVE) document.documentElement.classList.add("native");
    $("facetAge").innerHTML = AGES.map(function (a) {
      return '<option value="' + esc(a[0]) + '">' + esc(a[1]) + "</option>";
    }).join("");
    attachHandlers();
    applyBinNames();
    if (NATIVE) {
      state.demo = false;
      $("srcDemo").checked = false;
      NATIVE.status().then(applyStatus, function () {});
      if (NATIVE.onFocusRequest) {
        NATIVE.onFocusRequest(function () {
          markActive();
          $("q").focus();
          $("q").select();
        });
      }
    }
    var storedGroup = storeGet("sv.group");
    if (storedGroup === "kind" || storedGroup === "place" || storedGroup === "folder") state.group = storedGroup;
    applyTheme(document.documentElement.getAttribute("data-theme") === "dark" ? "dark" : "light");
    renderSideChips();
    renderFolders();
    renderRecent();
    render();
    schedulePlaceInk();
    probeNetwork();
    idleTick();
    setInterval(idleTick, IDLE_TICK_MS);
    renderAbout();
    startIntro();
    // Start-up cost of the page's own scripts, for the page benchmark.
    if (performance.mark) performance.mark("sv-ready");
    registerOfflineWorker();
  }

  start();
})();
