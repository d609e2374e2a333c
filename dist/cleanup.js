// Clean up: choose a place, watch the scan, tick copies, move them to the bin.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, DEMO = sv.DEMO, state = sv.state, CL_LIST_GROUPS = sv.CL_LIST_GROUPS, DAY = sv.DAY, PLACE_ICO = sv.PLACE_ICO,
    html = sv.html, setHtml = sv.setHtml, nf = sv.nf, fmtSize = sv.fmtSize, lastSeg = sv.lastSeg, binLabel = sv.binLabel,
    applyBinNames = sv.applyBinNames, plural = sv.plural, toast = sv.toast, $ = sv.$;

  // ---- Clean up: choose a place, watch the scan, tick copies, move them to the bin ------------------
  var clean = state.clean;
  var CL_POLL_MS = 300;

  function clStep(step) {
    clean.step = step;
    $("clStart").hidden = step !== "start";
    $("clBusy").hidden = step !== "busy";
    $("clResults").hidden = step !== "results";
  }
  function clScanning() {
    return clean.step === "busy";
  }
  function openClean() {
    sv.closeSidebar();
    applyBinNames();
    $("clConfirmYes").textContent = "Move to " + binLabel();
    if (clean.scan) renderClean();
    else if (!clScanning()) showCleanStart();
    if (!$("clean").open) sv.openDialog("clean");
  }
  function showCleanStart() {
    clStep("start");
    renderCleanPlaces();
  }

  function placeButton(index, icon, title, line) {
    return html`<button type="button" class="cl-place" data-place="${index}"><span class="cl-place-ico" aria-hidden="true">${icon}</span><span class="cl-place-text"><b>${title}</b><span class="small mono">${line}</span></span></button>`;
  }
  function drawCleanPlaces() {
    var buttons = clean.places.map(function (p, i) {
      return placeButton(i, PLACE_ICO[p.kind] || "📁", p.label, p.path);
    });
    buttons.push(placeButton("pick", "📂", "Choose a folder…", "Your system's folder picker"));
    setHtml($("clPlaces"), html`${buttons}`);
  }
  function renderCleanPlaces() {
    if (!NATIVE) {
      setHtml($("clPlaces"), placeButton("demo", "🖥️", "Demo computer", "Made-up files: try it safely"));
      return;
    }
    var ask = ++clean.placesAsk;
    setHtml($("clPlaces"), html`<p class="muted">Finding your places…</p>`);
    NATIVE.places().then(
      function (places) {
        if (ask !== clean.placesAsk) return;
        clean.places = Array.isArray(places) ? places : [];
        drawCleanPlaces();
      },
      function () {
        if (ask !== clean.placesAsk) return;
        clean.places = [];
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
    var place = clean.places[Number(which)];
    if (place) askCleanConsent(place);
  }
  function askCleanConsent(place) {
    var key = "clean:" + place.path;
    if (sv.hasConsent(key)) return startScan(place);
    var bin = binLabel();
    sv.askConsent({
      key: key,
      icon: PLACE_ICO[place.kind] || "📁",
      where: place.path,
      title: "Look for duplicates in “" + place.label + "”?",
      reads: [
        html`<b>File names, sizes and dates</b> in this place, listed into memory only. System and app folders are skipped`,
        html`<b>For files of the same size, three small samples of each</b> (48 KB in all), read in memory to compare them`,
        html`<b>Nothing is changed.</b> Files move to the ${bin} only after you tick them and confirm`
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
    clearInterval(clean.timer);
    clean.timer = null;
  }
  function showBusy(text) {
    clStep("busy");
    $("clBusyText").textContent = text;
  }
  function startScan(place) {
    var token = {};
    clean.token = token;
    stopCleanPoll();
    showBusy("Listing files…");
    clean.timer = setInterval(function () {
      NATIVE.cleanup.progress().then(function (p) {
        if (clean.token !== token || !p) return;
        $("clBusyText").textContent =
          p.phase === 2
            ? "Comparing " + nf(p.compared) + " of " + nf(p.to_compare) + " files that share a size…"
            : "Listing files… " + nf(p.files) + " so far";
      }, function () {});
    }, CL_POLL_MS);
    NATIVE.cleanup.scan(place.path).then(
      function (result) {
        if (clean.token !== token) return;
        stopCleanPoll();
        setScan(result, place.label);
      },
      function (error) {
        if (clean.token !== token) return;
        stopCleanPoll();
        showCleanStart();
        toast(String(error) === "stopped" ? "Stopped." : "Could not look there: " + error);
      }
    );
  }
  function stopScan() {
    clean.token = null;
    stopCleanPoll();
    if (NATIVE) NATIVE.cleanup.stop().then(null, function () {});
    showCleanStart();
  }
  function runDemoScan() {
    var token = {};
    clean.token = token;
    stopCleanPoll();
    showBusy("Listing files… " + nf(18402) + " so far");
    var later = function (ms, step) {
      setTimeout(function () {
        if (clean.token === token) step();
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
    clean.token = null;
    stopCleanPoll();
    holdScan(null, undefined);
    clStep("start");
    $("clConfirm").close(); // closing a dialog that is not open does nothing
    $("clean").close();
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
  // A file whose name is not valid text comes with its exact bytes (path_bytes): its key in the
  // page's lists is "bytes:" and those bytes (a path's text always starts with "/"), so two files
  // that show the same text stay two; its text is kept for showing and for sending back beside the
  // bytes.
  var EXACT = "bytes:";
  function keyFiles(result) {
    var key = function (f) {
      if (f.path_bytes == null) return;
      var text = f.path;
      f.path = EXACT + f.path_bytes;
      clean.text.set(f.path, text);
    };
    result.groups.forEach(function (g) {
      g.files.forEach(key);
    });
    result.largest.forEach(key);
  }
  function shownPath(key) {
    return clean.text && clean.text.has(key) ? clean.text.get(key) : key;
  }
  // What the core is sent for a key: the text, and the exact bytes beside it when there are any.
  function wireItem(path, keep) {
    var item = { path: shownPath(path), keep: keep == null ? null : shownPath(keep) };
    if (path.indexOf(EXACT) === 0) item.path_bytes = path.slice(EXACT.length);
    if (keep != null && keep.indexOf(EXACT) === 0) item.keep_bytes = keep.slice(EXACT.length);
    return item;
  }
  // The page's key for a path in the core's answer: its exact bytes when it sent them.
  function answerKey(text, bytes) {
    return bytes != null && clean.text && clean.text.has(EXACT + bytes) ? EXACT + bytes : text;
  }
  // The scan on hand (null: none) and where it looked, with nothing ticked or moved yet.
  function holdScan(result, label) {
    clean.text = new Map();
    if (result) keyFiles(result);
    clean.scan = result;
    clean.label = label;
    clean.sel = new Map();
    clean.skipped = [];
    clean.freed = 0;
    indexScan();
  }
  function setScan(result, label) {
    holdScan(result, label);
    clStep("results");
    setCleanTab(result.groups.length ? "dup" : "big");
  }
  function indexScan() {
    clean.group = new Map();
    clean.size = new Map();
    if (!clean.scan) return;
    clean.scan.groups.forEach(function (g, i) {
      g.files.forEach(function (f) {
        clean.group.set(f.path, i);
        clean.size.set(f.path, f.size);
      });
    });
    clean.scan.largest.forEach(function (f) {
      clean.size.set(f.path, f.size);
    });
  }
  // The copy that stays: the oldest copy of the set that is not ticked.
  function keeperOf(index) {
    var set = clean.scan && clean.scan.groups[index];
    if (!set) return null;
    var keeper = set.files.find(function (f) {
      return !clean.sel.has(f.path);
    });
    return keeper || null;
  }
  function toggleSel(path, on) {
    if (on && !clean.sel.has(path) && clean.group.has(path)) {
      var set = clean.scan.groups[clean.group.get(path)];
      var othersTicked = set.files.every(function (f) {
        return f.path === path || clean.sel.has(f.path);
      });
      if (othersTicked) {
        toast("One copy always stays. Untick another copy first.");
        renderClean();
        return false;
      }
    }
    if (on) clean.sel.set(path, true);
    else clean.sel.delete(path);
    renderClean();
    return true;
  }
  function selBytes(paths) {
    return paths.reduce(function (sum, p) {
      return sum + (clean.size.get(p) || 0);
    }, 0);
  }
  function tickedPaths() {
    return Array.from(clean.sel.keys());
  }
  function autoTick() {
    if (!clean.scan) return;
    var count = 0;
    clean.scan.groups.forEach(function (set) {
      set.files.forEach(function (f, i) {
        if (i === 0) clean.sel.delete(f.path);
        else if (!clean.sel.has(f.path)) {
          clean.sel.set(f.path, true);
          count++;
        }
      });
    });
    renderClean();
    toast(count ? "Ticked " + nf(count) + " extra " + plural(count, "copy", "copies") + ". The oldest copy of each file stays." : "Every extra copy is already ticked.");
  }
  function setCleanTab(view) {
    clean.tab = view;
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
    var next = order[(order.indexOf(clean.tab) + (event.key === "ArrowLeft" ? 2 : 1)) % 3];
    setCleanTab(next);
    $({ dup: "clTabDup", map: "clTabMap", big: "clTabBig" }[next]).focus();
  }

  // ---- Clean up: drawing ----------------------------------------------------------------------------
  function cleanSummary() {
    var s = clean.scan;
    var label = clean.label;
    var sets = s.groups.length;
    var sum;
    if (sets) {
      sum = html`${nf(sets)} ${plural(sets, "set", "sets")} <b>of duplicates</b> in ${label}: <b>${fmtSize(s.wasted)}</b> can be freed by keeping one copy of each.${
        clean.freed ? html` <b>${fmtSize(clean.freed)} freed so far.</b>` : ""}`;
    } else if (clean.freed) {
      sum = html`<b>All duplicates cleaned up</b> in ${label}: ${fmtSize(clean.freed)} freed 🎉`;
    } else {
      sum = html`<b>No duplicates found</b> in ${label} 🎉 The Largest files tab shows what takes the most space.`;
    }
    var checked = nf(s.files) + " files checked in " + (s.ms / 1000).toFixed(1) + " s" + (s.truncated ? ", stopping at 2 million" : "") + ".";
    var skipped = "";
    if (clean.skipped.length) {
      var reasons = clean.skipped.slice(0, 3).map(function (pair) {
        return lastSeg(pair[0]) + " (" + pair[1] + ")";
      }).join("; ");
      skipped = html`<p class="small cl-warn">${nf(clean.skipped.length)} not moved: ${reasons}${clean.skipped.length > 3 ? "…" : ""}</p>`;
    }
    return html`<p class="cl-sum">${sum}</p><p class="small muted">${checked}</p>${skipped}`;
  }
  function pathHtml(key) {
    return key.indexOf(EXACT) === 0 ? sv.markedBytes(key.slice(EXACT.length)) : key;
  }
  function fileRow(f, keeper, showSize) {
    var ticked = clean.sel.has(f.path);
    var when = f.t ? new Date(f.t).toLocaleDateString() : "–";
    return html`<label class="cl-row${ticked ? " ticked" : ""}"><input type="checkbox" data-path="${f.path}"${ticked ? html` checked` : ""} aria-label="${"Tick " + shownPath(f.path)}"><span class="cl-file"><span class="cl-path mono">${pathHtml(f.path)}</span>${
      keeper ? html` <span class="cl-stays">stays</span>` : ""}<span class="cl-meta small muted">${showSize ? fmtSize(f.size) + " · " : ""}${when}</span></span></label>`;
  }
  function renderCleanDup() {
    var groups = clean.scan.groups;
    if (!groups.length) return html`<p class="muted">No file is stored twice here.</p>`;
    var sets = groups.slice(0, CL_LIST_GROUPS).map(function (set, i) {
      var keeper = keeperOf(i);
      var rows = set.files.map(function (f) {
        return fileRow(f, keeper === f, false);
      });
      return html`<section class="cl-set"><p class="cl-set-head"><b class="cl-set-name">${set.files[0].name}</b><span class="small muted">${nf(set.files.length)} copies · ${fmtSize(set.size)} each</span><span class="cl-frees">frees ${fmtSize(set.wasted)}</span></p>${rows}</section>`;
    });
    var more = groups.length > CL_LIST_GROUPS ? html`<p class="small muted">Showing the ${CL_LIST_GROUPS} sets that free the most space.</p>` : "";
    return html`${sets}${more}`;
  }
  function renderCleanBig() {
    var files = clean.scan.largest;
    if (!files.length) return html`<p class="muted">No files here.</p>`;
    return html`${files.map(function (f) {
      var keeper = clean.group.has(f.path) ? keeperOf(clean.group.get(f.path)) : null;
      return fileRow(f, !!keeper && keeper.path === f.path, true);
    })}`;
  }
  // Redraws a view in place: its scroll position and the focused box survive.
  function fillCleanView(id, markup) {
    var view = $(id);
    var top = view.scrollTop;
    var active = document.activeElement;
    var focusPath = active && view.contains(active) && active.dataset ? active.dataset.path : null;
    setHtml(view, markup);
    view.scrollTop = top;
    if (focusPath != null) sv.focusAgain(view, "input[data-path]", "data-path", focusPath);
  }
  function renderClean() {
    if (!clean.scan) return;
    clStep("results");
    setHtml($("clSummary"), cleanSummary());
    if (clean.tab === "dup") fillCleanView("clDup", renderCleanDup());
    if (clean.tab === "big") fillCleanView("clBig", renderCleanBig());
    if (clean.tab === "map") sv.renderCleanMap();
    var paths = tickedPaths();
    $("clSelText").textContent = paths.length ? nf(paths.length) + " " + plural(paths.length, "file", "files") + " ticked · " + fmtSize(selBytes(paths)) : "Nothing ticked";
    $("clAuto").hidden = !clean.scan.groups.length;
    var move = $("clMove");
    move.disabled = clean.moving || !paths.length;
    move.textContent = clean.moving ? "Checking and moving…" : "Move to " + binLabel();
  }

  // ---- Clean up: confirming and moving --------------------------------------------------------------
  function confirmClean() {
    var paths = tickedPaths();
    if (!paths.length) return;
    var bin = binLabel();
    var n = paths.length;
    $("clConfirmTitle").textContent = "Move " + nf(n) + " " + plural(n, "file", "files") + " to the " + bin + "?";
    var shown = paths.slice(0, 8).map(function (p) {
      return html`<li>${pathHtml(p)}</li>`;
    });
    var more = n > 8 ? html`<li class="cl-more">…and ${nf(n - 8)} more</li>` : "";
    setHtml($("clConfirmBody"), html`<p>This frees about ${fmtSize(selBytes(paths))}. Please check the list:</p><ul class="cl-list mono">${shown}${more}</ul>`);
    $("clConfirmYes").textContent = "Move to " + bin;
    sv.openDialog("clConfirm");
    $("clConfirmNo").focus();
  }
  // Every ticked path, with the copy that stays in its set; a file of no set stays alone (keep null).
  // The page's keys of the files sent come beside the items.
  function moveRequest() {
    var request = { items: [], keys: [] };
    var add = function (path, keep) {
      request.keys.push(path);
      request.items.push(wireItem(path, keep));
    };
    tickedPaths().forEach(function (path) {
      if (!clean.group.has(path)) return add(path, null);
      var keeper = keeperOf(clean.group.get(path));
      // Without a copy to keep, nothing of the set may go; the ticking rule should make this impossible.
      if (keeper) add(path, keeper.path);
    });
    return request;
  }
  function doClean() {
    $("clConfirm").close();
    var request = moveRequest();
    var items = request.items;
    if (!items.length) return;
    var bin = binLabel();
    var paths = request.keys;
    if (!NATIVE) {
      applyMoveAnswer({ moved: paths, skipped: [], freed: selBytes(paths) });
      toast("Demo: in the desktop app, " + nf(paths.length) + " " + plural(paths.length, "file", "files") + " would now be in the " + bin + " 🧹");
      return;
    }
    var scan = clean.scan;
    clean.moving = true;
    renderClean();
    NATIVE.cleanup.trash(items).then(
      function (answer) {
        clean.moving = false;
        var moved = answer.moved || [];
        toast(moved.length ? "Moved " + nf(moved.length) + " " + plural(moved.length, "file", "files") + " to the " + bin + " · " + fmtSize(answer.freed) + " freed 🧹" : "Nothing was moved. The summary says why.");
        if (clean.scan === scan) applyMoveAnswer(answer);
      },
      function (error) {
        clean.moving = false;
        toast("Could not move files: " + error);
        renderClean();
      }
    );
  }
  function applyMoveAnswer(answer) {
    clean.skipped = answer.skipped || [];
    clean.freed += answer.freed || 0;
    clean.skipped.forEach(function (pair) {
      clean.sel.delete(answerKey(pair[0], pair[2]));
    });
    dropFromScan((answer.moved || []).map(function (text, i) {
      return answerKey(text, answer.moved_bytes ? answer.moved_bytes[i] : null);
    }));
    renderClean();
  }
  function dropFromScan(moved) {
    var gone = new Set(moved);
    moved.forEach(function (p) {
      clean.sel.delete(p);
    });
    var keep = function (f) {
      return !gone.has(f.path);
    };
    var s = clean.scan;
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
    holdScan(null, undefined);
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
      sv.cleanMapAction(event.target, false);
    });
  }

  Object.assign(sv, { openClean, forgetClean, keeperOf, toggleSel, moveCleanTab, wireClean, shownCleanPath: shownPath });
})(window.Sorvane);
