// The page's ground: the shared namespace every page script adds its part to, the build it runs in,
// the tables, settings storage, formatting and the toast. Loaded first; every later script takes
// from window.Sorvane what it needs.
(function (sv) {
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
  // Markup built by `html` below: put into other markup as it is, never escaped again.
  function Markup(text) {
    this.text = text;
  }
  Markup.prototype.toString = function () {
    return this.text;
  };
  // The one way the page builds markup: html`<b>${name}</b>`. The template's own text is markup; every
  // value put into it is escaped, unless it is markup `html` built. A list puts in each of its values
  // that way, one after another, so a list of rows needs no join.
  function html(strings) {
    var out = strings[0];
    for (var i = 1; i < strings.length; i++) out += markupOf(arguments[i]) + strings[i];
    return new Markup(out);
  }
  function markupOf(value) {
    if (value instanceof Markup) return value.text;
    if (Array.isArray(value)) return value.map(markupOf).join("");
    return esc(value);
  }
  // Markup pieces with `separator` (text, escaped) between them.
  function joinHtml(pieces, separator) {
    return new Markup(pieces.map(markupOf).join(esc(separator)));
  }
  // The one door for markup into the page: an element's content becomes markup `html` built. Anything
  // else is refused, so no text can reach the page as markup by mistake.
  function setHtml(el, markup) {
    if (!(markup instanceof Markup)) throw new TypeError("setHtml takes markup built by html``");
    el.innerHTML = markup.text;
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
  // The formatters answer the same for the same value all along (their locale and time zone are fixed
  // when made), and a keystroke asks them for a hundred rows: each text is made once.
  var FORMATTED_MAX = 4096;
  function remembered(cache, key, make) {
    var text = cache.get(key);
    if (text === undefined) {
      if (cache.size >= FORMATTED_MAX) cache.clear();
      text = make();
      cache.set(key, text);
    }
    return text;
  }
  var relativeTexts = new Map();
  function relative(value, unit) {
    return remembered(relativeTexts, unit + (Object.is(value, -0) ? "-0" : value), function () {
      return relativeFormat.format(value, unit);
    });
  }
  // `now` is the clock the time is read against: the demo computer's for demo items.
  function fmtAgo(t, now) {
    if (t == null) return "–";
    if (!relativeFormat) return new Date(t).toLocaleDateString();
    var from = now == null ? Date.now() : now;
    var diff = (t - from) / 1000;
    var secs = Math.abs(diff);
    var sign = diff < 0 ? -1 : 1;
    if (secs < 60) return relative(sign * Math.round(secs), "second");
    if (secs < 3600) return relative(sign * Math.round(secs / 60), "minute");
    if (secs < 86400) return relative(sign * Math.round(secs / 3600), "hour");
    if (secs < 30 * 86400) return relative(calendarDays(from, t), "day");
    if (secs < 365 * 86400) return relative(sign * Math.round(secs / (30 * 86400)), "month");
    return relative(sign * Math.round(secs / (365 * 86400)), "year");
  }
  // Local calendar days from one time to another, as the age filters count them: 35 hours before
  // ten in the morning is two days ago, not yesterday.
  function calendarDays(from, to) {
    var a = new Date(from);
    var b = new Date(to);
    return Math.round((Date.UTC(b.getFullYear(), b.getMonth(), b.getDate()) - Date.UTC(a.getFullYear(), a.getMonth(), a.getDate())) / 86400000);
  }
  var dateFormat = new Intl.DateTimeFormat(undefined, { year: "numeric", month: "numeric", day: "numeric", hour: "numeric", minute: "numeric", second: "numeric" });
  var dateTexts = new Map();
  function fmtDate(t) {
    if (t == null) return "–";
    return remembered(dateTexts, t, function () {
      return dateFormat.format(t);
    });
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
  // A path's exact bytes as the core escapes them: "%XX" is one byte (XX in hexadecimal), "%25"
  // being "%" itself; everything else is text. Its pieces: runs of text, and each byte that is not
  // text as its two hexadecimal digits ({text} or {bad}).
  function bytePieces(escaped) {
    var pieces = [], text = "";
    for (var i = 0; i < escaped.length; i++) {
      var hex = escaped.charAt(i) === "%" ? escaped.slice(i + 1, i + 3) : "";
      if (!/^[0-9A-Fa-f]{2}$/.test(hex)) {
        text += escaped.charAt(i);
        continue;
      }
      i += 2;
      if (hex === "25") {
        text += "%";
        continue;
      }
      if (text) pieces.push({ text: text });
      text = "";
      pieces.push({ bad: hex.toUpperCase() });
    }
    if (text) pieces.push({ text: text });
    return pieces;
  }
  var BAD_BYTE_TITLE = "A byte that is not text (%s); the name is kept exactly";
  function badByteTitle(hex) {
    return BAD_BYTE_TITLE.replace("%s", hex);
  }
  // The same as markup: each stretch of text escaped, each byte that is not text a marked code.
  function markedBytes(escaped) {
    return html`${bytePieces(escaped).map(function (piece) {
      if (piece.text != null) return piece.text;
      return html`<span class="badbyte" title="${badByteTitle(piece.bad)}">${piece.bad}</span>`;
    })}`;
  }
  function bareUrl(url) {
    var cut = url.search(/[?#]/);
    return cut < 0 ? url : url.slice(0, cut);
  }
  function binName() {
    return /Win/.test(navigator.platform || "") ? "Recycle Bin" : "Trash";
  }
  function binLabel() {
    return sv.state.nativeStatus && sv.state.nativeStatus.bin ? sv.state.nativeStatus.bin : binName();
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
  function toast(text) {
    var el = $("toast");
    var shown = sv.state.toast;
    el.textContent = text;
    shown.shown = true;
    el.classList.add("show");
    keepToastInSight();
    clearTimeout(shown.timer);
    shown.timer = setTimeout(function () {
      shown.shown = false;
      el.classList.remove("show");
      if (el.matches(":popover-open")) el.hidePopover();
    }, TOAST_MS);
  }
  // A showing toast lives in the dialog on top, if any: everything outside an open modal dialog lies
  // under its backdrop and is hidden from assistive technology. Shown again as a popover, it goes to
  // the top of the top layer, above that dialog. Called again whenever a dialog closes.
  function keepToastInSight() {
    var el = $("toast");
    if (!sv.state.toast.shown) return;
    var host = (sv.topDialog && sv.topDialog()) || document.body;
    if (el.parentNode !== host) host.appendChild(el);
    if (!el.showPopover) return; // without popovers it stays an ordinary fixed box
    if (el.matches(":popover-open")) el.hidePopover();
    el.showPopover();
  }
  function $(id) {
    return document.getElementById(id);
  }
  // Puts markup `html` built into an element, skipping the parse and the redraw when it is the markup
  // last put there and the element still holds what that made (anything written over it since has
  // replaced its first node).
  function setMarkup(el, markup) {
    if (markup instanceof Markup && el.svMarkup === markup.text && el.firstChild === el.svFirst) return;
    setHtml(el, markup);
    el.svMarkup = markup.text;
    el.svFirst = el.firstChild;
  }
  // The same for text, read back from the element itself.
  function setText(el, text) {
    if (el.textContent !== text) el.textContent = text;
  }
  // After a redraw: the focus goes back to the new element in `box` that stands for the one that had it
  // (matching `selector`, with `value` in its attribute `attr`), without scrolling.
  function focusAgain(box, selector, attr, value) {
    var again = Array.prototype.find.call(box.querySelectorAll(selector), function (el) {
      return el.getAttribute(attr) === value;
    });
    if (again) again.focus({ preventScroll: true });
  }
  // `work` wrapped so that any number of calls before the next frame run it once, in that frame.
  function oncePerFrame(work) {
    var frame = 0;
    return function () {
      if (frame) return;
      frame = requestAnimationFrame(function () {
        frame = 0;
        work();
      });
    };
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
  function demoBin() {
    if (sv.state.demoBin) return sv.state.demoBin;
    var built = Date.now();
    sv.state.demoBin = DEMO_BIN_ROWS.map(function (row, i) {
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
    return sv.state.demoBin;
  }

  // The download page ships with the page files, so its links work wherever they are published.
  var DOWNLOAD_URL = "download.html";

  Object.assign(sv, { NATIVE, DEMO, PREVIEW_MAX, IMAGE_MAX, IDLE_MS, PAGE, MAP_LEAVES, ITEM_CAP, SKIP_DIRS,
    CL_MAP_GROUPS, CL_LIST_GROUPS, IDLE_TICK_MS, DAY, KINDS, KIND_NAME, KIND_LABEL, AGES, PLACE_ICO,
    TYPE_OF, UNIT, WHEN, PERIOD_DAYS, storeGet, storeSet, html, joinHtml, setHtml, nf, fmtSize, fmtAgo, fmtDate, extOf, kindOf, dirOf,
    lastSeg, markedBytes, bytePieces, badByteTitle, bareUrl, binLabel, applyBinNames, trunc, plural, toast, keepToastInSight, $, setMarkup, setText, focusAgain, oncePerFrame, prep, kindKey, isBinItem, refNow, demoBin,
    DOWNLOAD_URL });
})((window.Sorvane = {}));
