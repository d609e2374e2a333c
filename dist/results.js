// The results: status line, kind facets, the list and its selection, the tabs, the empty answer.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, PAGE = sv.PAGE, KINDS = sv.KINDS, state = sv.state, storeSet = sv.storeSet, html = sv.html,
    joinHtml = sv.joinHtml, setHtml = sv.setHtml, nf = sv.nf, binLabel = sv.binLabel, plural = sv.plural, toast = sv.toast, $ = sv.$;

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
    sv.renderWebTexts(query);
    sv.renderScope();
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
    else if (count) sv.renderMap();
    else if (noMatch) sv.renderCoverage();
    schedulePlaceInk();
    updateActiveDescendant();
  }

  function renderStatus(busy, count, time) {
    var stat = $("stat");
    var line;
    var tone;
    if (busy) {
      line = html`<span class="blink" aria-hidden="true"></span> Searching ${sv.scopeLook()[1].toLowerCase()}…${count ? html` <b>${nf(count)}</b> so far` : ""}`;
      tone = "busy";
    } else if (count) {
      line = html`✓ Search complete · <b>${nf(count)}</b> ${plural(count, "location", "locations")} · ${time}`;
      tone = "ok";
    } else {
      line = html`✓ Search complete · no matches · ${time}`;
      tone = "warn";
    }
    setHtml(stat, line);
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
    // The chips are made again only when the kinds shown change; a keystroke mostly changes the numbers.
    var chips = [html`<button type="button" class="fchip" data-kind="all" aria-pressed="${state.kind === "all"}">All <span class="n"></span></button>`];
    var numbers = [total];
    KINDS.forEach(function (k) {
      var id = k[0];
      if (id === "all" || (!counts[id] && state.kind !== id)) return;
      chips.push(html`<button type="button" class="fchip" data-kind="${id}" aria-pressed="${state.kind === id}"><span class="kdot k-${id}" aria-hidden="true"></span>${k[1]} <span class="n"></span></button>`);
      numbers.push(counts[id] || 0);
    });
    var box = $("facetKinds");
    sv.setMarkup(box, html`${chips}`);
    var shown = box.querySelectorAll(".n");
    numbers.forEach(function (n, i) {
      sv.setText(shown[i], nf(n));
    });
    $("facetAge").value = state.age;
    $("groupSeg").querySelectorAll("button").forEach(function (b) {
      b.setAttribute("aria-pressed", b.dataset.group === state.group ? "true" : "false");
    });
  }
  function setKind(kind) {
    state.kind = state.kind === kind && kind !== "all" ? "all" : kind;
    sv.renderSideChips();
    sv.search();
  }
  function setGroup(mode) {
    state.group = mode;
    storeSet("sv.group", mode);
    sv.search();
  }

  function renderList() {
    var words = state.pq ? state.pq.toks : [];
    var entries = [];
    var previousKey = null;
    var grouped = state.group !== "none" && state.groups;
    for (var i = 0; i < state.shown; i++) {
      var item = state.results.at(i);
      if (grouped) {
        var key = sv.groupKey(item, state.group);
        if (key !== previousKey) {
          entries.push({ head: [sv.groupLabel(key, state.group), state.groups[key] || 0, state.group === "folder"] });
          previousKey = key;
        }
      }
      entries.push({ item: item, index: i });
    }
    sv.drawList($("results"), entries, words);
    var left = state.results.length - state.shown;
    var more = $("moreBtn");
    more.hidden = left <= 0;
    if (left > 0) more.textContent = "Show " + Math.min(PAGE, left) + " more";
    sv.verifyVisible();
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
      var item = state.results.at(state.sel);
      if (item && sv.canPreview(item)) sv.openPreview(item);
      return;
    }
    sv.runSearchNow();
  }

  function onResultsClick(event) {
    var row = event.target.closest(".row");
    if (!row) return;
    var index = Number(row.dataset.i);
    select(index, false);
    var button = event.target.closest("button[data-act]");
    if (button) runRowAction(button.dataset.act, state.results.at(index));
  }
  function onResultsDoubleClick(event) {
    var row = event.target.closest(".row");
    if (!row || event.target.closest("button")) return;
    var item = state.results.at(Number(row.dataset.i));
    if (item && sv.canPreview(item)) sv.openPreview(item);
  }
  function runRowAction(act, item) {
    if (!item) return;
    if (act === "preview") sv.openPreview(item);
    else if (act === "copy") sv.copyPath(item);
    else if (act === "reveal" || act === "open") sv.handoff(item);
    else if (act === "restore") sv.askRestore(item);
    else if (act === "showbin") {
      NATIVE.reveal(item.p, null, item.pb).catch(function (error) {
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
  var schedulePlaceInk = sv.oncePerFrame(placeInk);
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
    return html`<button type="button" class="chip" data-act="${act}"${value != null ? html` data-value="${value}"` : ""}>${text}</button>`;
  }
  function renderEmpty(time) {
    var q = state.q.trim();
    var bin = binLabel();
    var inBin = state.scope.type === "trash";
    var box = $("empty");
    if (inBin && !q) {
      setHtml(box, html`<div class="face" aria-hidden="true">🗑️</div><h2>Your ${bin} is empty</h2><p>Nothing is waiting there: it was emptied, or nothing was deleted to it.</p><ul class="tips"><li>Deleted something anyway? ${chip("help", "What to do if it skipped the bin")}</li></ul>`);
      return;
    }
    var pq = state.pq || sv.parseQuery(q);
    var tips = [];
    // A quoted phrase is one word: its chip shows it bare and puts it back in quotes.
    var words = sv.queryWords(q);
    var typed = function (w) {
      return /\s/.test(w) ? '"' + w + '"' : w;
    };
    if (words.length > 1) {
      tips.push(html`Every word must match. Try one word at a time: ${joinHtml(words.slice(0, 4).map(function (w) {
        return chip("fill", w, typed(w));
      }), " ")}`);
    } else if (words.length && words[0].length > 2) {
      var one = words[0];
      var shorter = [chip("fill", one.slice(0, -1), typed(one.slice(0, -1)))];
      if (one.length > 5) {
        var half = one.slice(0, Math.ceil(one.length / 2));
        shorter.push(chip("fill", half, typed(half)));
      }
      tips.push(html`Try fewer letters: ${joinHtml(shorter, " ")}`);
    }
    tips.push(html`Names don't need to be complete, but the letters must be in that order: <i>budg</i> finds <i>Budget_2026.xlsx</i>.`);
    if (pq.labels.length) {
      tips.push("Your search has filters (" + pq.labels.join(", ") + ")." + (NATIVE && !pq.toks.length ? " Add a few letters of the name too." : " Try it without them."));
    }
    if (!inBin) tips.push(html`Deleted it by mistake? ${chip("bin", "🗑️ Search the " + bin)} ${chip("help", "What else can I do?")}`);
    else tips.push(html`Not in the ${bin}? ${chip("help", "What to do if it skipped the bin")}`);
    var sideFilters = sv.sideFilterLabels();
    if (sideFilters.length) tips.push(html`Filters are on (${sideFilters.join(", ")}). ${chip("clear", "Clear filters")}`);
    if (!sv.isDefaultScope()) tips.push(html`You searched one place only. ${chip("everywhere", "Search everywhere")}`);
    tips.push(html`Look somewhere else: ${chip("scopes", "Search in…")}${NATIVE ? "" : html` ${chip("pick", "Choose a folder")}`}`);
    var tipItems = tips.map(function (t) {
      return html`<li>${t}</li>`;
    });
    setHtml(box, html`<div class="face" aria-hidden="true">${inBin ? "🗑️" : "🔍"}</div><h2>No matches for “${q}”</h2><p>The search finished in ${time} and looked in <b>${sv.scopeLook()[1]}</b>. There is nothing by that name there.</p><ul class="tips">${tipItems}</ul>`);
  }
  // One place for the small actions behind chips and links in generated markup.
  function runChipAction(button) {
    switch (button.dataset.act) {
      case "fill":
        sv.setQuery(button.dataset.value);
        $("q").focus();
        break;
      case "bin":
        sv.openBinScope();
        break;
      case "help":
        sv.openDeleted();
        break;
      case "clear":
        state.kind = "all";
        state.age = "any";
        sv.renderSideChips();
        sv.search();
        break;
      case "everywhere":
        sv.setScope(sv.defaultScope());
        break;
      case "scopes":
        sv.openScopeMenu();
        break;
      case "pick":
        sv.chooseFolder();
        break;
      case "allow":
        sv.askEverywhere();
        break;
      case "openbin":
        sv.openBinFolder();
        break;
    }
  }

  Object.assign(sv, { render, setKind, setGroup, showMore, moveSelection, enterInSearch, onResultsClick,
    onResultsDoubleClick, setTab, schedulePlaceInk, switchTabByKey, runChipAction });
})(window.Sorvane);
