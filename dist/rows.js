// The result list's rows and group heads, drawn into the elements already on screen: a keystroke
// rewrites only the parts of a row whose text changed, so the rows below the fold keep their skipped
// layout and an unchanged list costs no DOM work at all. Every value goes in as text, never as markup.
(function (sv) {
  "use strict";
  var KIND_LABEL = sv.KIND_LABEL, state = sv.state, html = sv.html, setHtml = sv.setHtml, nf = sv.nf, fmtSize = sv.fmtSize, fmtAgo = sv.fmtAgo,
    fmtDate = sv.fmtDate, extOf = sv.extOf, dirOf = sv.dirOf, lastSeg = sv.lastSeg, bareUrl = sv.bareUrl,
    binLabel = sv.binLabel, kindKey = sv.kindKey, isBinItem = sv.isBinItem, refNow = sv.refNow;

  // ---- Highlighting ------------------------------------------------------------------------------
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
  // The stretches of `text` that hold a word, in order, overlapping and touching ones merged.
  function wordRanges(text, words) {
    var ranges = [];
    if (!words.length) return ranges;
    var low = lowerSameLength(text);
    for (var w = 0; w < words.length; w++) {
      var word = words[w];
      if (!word) continue;
      var from = 0;
      var at;
      while ((at = low.indexOf(word, from)) >= 0) {
        ranges.push([at, at + word.length]);
        from = at + word.length;
      }
    }
    if (ranges.length < 2) return ranges;
    ranges.sort(function (a, b) {
      return a[0] - b[0];
    });
    var merged = [ranges[0]];
    for (var i = 1; i < ranges.length; i++) {
      var last = merged[merged.length - 1];
      if (ranges[i][0] <= last[1]) last[1] = Math.max(last[1], ranges[i][1]);
      else merged.push(ranges[i]);
    }
    return merged;
  }
  function appendText(parent, text) {
    if (text) parent.appendChild(document.createTextNode(text));
  }
  // `box` holds `text` alone, with each stretch that holds a word in a <mark>.
  function fillHighlighted(box, text, words) {
    fillMarked(box, text, wordRanges(text, words));
  }
  function fillMarked(box, text, ranges) {
    box.textContent = "";
    appendMarked(box, text, ranges);
  }
  function appendHighlighted(box, text, words) {
    appendMarked(box, text, wordRanges(text, words));
  }
  function appendMarked(box, text, ranges) {
    var pos = 0;
    ranges.forEach(function (r) {
      appendText(box, text.slice(pos, r[0]));
      var mark = document.createElement("mark");
      mark.textContent = text.slice(r[0], r[1]);
      box.appendChild(mark);
      pos = r[1];
    });
    appendText(box, text.slice(pos));
  }

  // `box` holds `lead` and then a path's exact bytes (escaped as the core sends them): each byte that
  // is not text as a marked code, the text between highlighted.
  function fillExact(box, lead, escaped, words) {
    fillHighlighted(box, lead, words);
    sv.bytePieces(escaped).forEach(function (piece) {
      if (piece.text != null) return appendHighlighted(box, piece.text, words);
      var mark = document.createElement("span");
      mark.className = "badbyte";
      mark.setAttribute("title", sv.badByteTitle(piece.bad));
      mark.textContent = piece.bad;
      box.appendChild(mark);
    });
  }

  // ---- What a row shows --------------------------------------------------------------------------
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
  // The row's buttons, each [action, label, accessible name or null].
  function rowButtons(item) {
    var buttons = [];
    if (sv.canPreview(item)) buttons.push(["preview", "Preview", null]);
    if (sv.canRestore(item)) buttons.push(["restore", "Restore", null]);
    else if (item.native && isBinItem(item)) buttons.push(["showbin", "Show in " + binLabel(), null]);
    if (item.native && item.s === "files") buttons.push(["reveal", "Show in folder", null]);
    if (item.url) buttons.push(["open", "Open", null]);
    buttons.push(["copy", "Copy", "Copy " + (item.url ? "address" : "path")]);
    return buttons;
  }
  // The facts under the name: the source's badge, then the size and the age, each [text, title or null].
  function rowFacts(item) {
    var facts = [[item.src + (item.demo ? " · demo" : ""), null]];
    if (item.z) facts.push([fmtSize(item.z), null]);
    if (item.t != null) facts.push([(isBinItem(item) ? "deleted " : "") + fmtAgo(item.t, refNow(item)), fmtDate(item.t)]);
    return facts;
  }
  // Whether two lists (of strings, or of such lists) hold the same values in the same order.
  function sameList(a, b) {
    if (!a || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) {
      if (Array.isArray(a[i]) ? !sameList(a[i], b[i]) : a[i] !== b[i]) return false;
    }
    return true;
  }

  // ---- Drawing -----------------------------------------------------------------------------------
  // The fixed frames of a row and of a group head: cloned, then filled part by part.
  var ROW_FRAME = html`<div class="row" role="row" id="" data-i="" aria-selected="false"><div class="cell-main" role="gridcell"><span class="kico" aria-hidden="true"></span><span class="rtext"><span class="rname"></span><span class="rwhere mono" title=""><bdi></bdi></span><span class="rfacts"></span></span></div><div class="cell-acts" role="gridcell"></div></div>`;
  var HEAD_FRAME = html`<div class="ghead" role="row"><span role="rowheader" aria-colspan="2" title=""><span class="gname"></span> <span class="gcount"></span></span></div>`;
  var frames = new Map();
  function frame(markup) {
    if (!frames.has(markup)) {
      var holder = document.createElement("div");
      setHtml(holder, markup);
      frames.set(markup, holder.firstChild);
    }
    return frames.get(markup).cloneNode(true);
  }

  // Whether `value` differs from what the element was last given under `key`; it is kept as the new one.
  function changed(drawn, key, value) {
    if (drawn[key] === value) return false;
    drawn[key] = value;
    return true;
  }
  // The same for a list of values (the query's words, a row's facts or buttons).
  function changedList(drawn, key, list) {
    if (sameList(drawn[key], list)) return false;
    drawn[key] = list;
    return true;
  }
  // Attributes are compared with the element's own, since selecting a row sets one directly.
  function setAttr(el, name, value) {
    if (el.getAttribute(name) !== value) el.setAttribute(name, value);
  }
  function fillFacts(box, facts) {
    box.textContent = "";
    facts.forEach(function (fact, i) {
      var span = document.createElement("span");
      span.className = i ? "fact" : "badge";
      if (fact[1] != null) span.setAttribute("title", fact[1]);
      span.textContent = fact[0];
      box.appendChild(span);
    });
  }
  function fillButtons(box, buttons) {
    box.textContent = "";
    buttons.forEach(function (b) {
      var button = document.createElement("button");
      button.setAttribute("type", "button");
      button.className = "rbtn";
      button.setAttribute("data-act", b[0]);
      if (b[2] != null) button.setAttribute("aria-label", b[2]);
      button.textContent = b[1];
      box.appendChild(button);
    });
  }
  function newRow() {
    var row = frame(ROW_FRAME);
    var parts = row.querySelectorAll("span");
    row.svParts = { icon: parts[0], name: parts[2], where: parts[3], bdi: parts[3].firstChild, facts: parts[4], acts: row.lastChild };
    row.svDrawn = {};
    return row;
  }
  // Fills a row (new, or showing anything before) with `item` at `index` as the query's words mark it.
  function drawRow(row, item, index, words) {
    var drawn = row.svDrawn;
    var parts = row.svParts;
    drawn.item = item;
    var bin = isBinItem(item);
    setAttr(row, "class", bin ? "row bin" : "row");
    setAttr(row, "id", "r" + index);
    setAttr(row, "data-i", String(index));
    setAttr(row, "aria-selected", String(index === state.sel));
    var kind = kindKey(item);
    setAttr(parts.icon, "class", "kico k-" + kind);
    var icon = iconText(item);
    if (changed(drawn, "icon", icon)) parts.icon.textContent = icon;
    var newWords = changedList(drawn, "words", words);
    // A name that is not valid text is drawn from the exact bytes the core sent beside its text.
    var exact = item.pb && !item.url ? item.pb : null;
    var newExact = changed(drawn, "exact", exact);
    var lead = bin && item.id ? "from " : "";
    var where = lead + whereText(item);
    setAttr(parts.where, "title", where);
    if (exact) {
      if (changed(drawn, "name", item.n) || newExact || newWords) fillExact(parts.name, "", lastSeg(exact), words);
      if (changed(drawn, "where", where) || newExact || newWords) fillExact(parts.bdi, lead, lastSeg(item.p) === item.n ? dirOf(exact) : exact, words);
    } else {
      // Text is drawn again only where its marks moved: the next letter typed often leaves a place's
      // marks (often none) as they were.
      drawMarked(parts.name, drawn, "name", item.n, words, newExact);
      drawMarked(parts.bdi, drawn, "where", where, words, newExact);
    }
    var facts = rowFacts(item);
    if (changedList(drawn, "facts", facts)) fillFacts(parts.facts, facts);
    var buttons = rowButtons(item);
    if (changedList(drawn, "buttons", buttons)) fillButtons(parts.acts, buttons);
  }
  function drawMarked(box, drawn, key, text, words, redraw) {
    var ranges = wordRanges(text, words);
    var newText = changed(drawn, key, text);
    if (changedList(drawn, key + "Marks", ranges) || newText || redraw) fillMarked(box, text, ranges);
  }
  function newHead() {
    var head = frame(HEAD_FRAME);
    var header = head.firstChild;
    head.svParts = { header: header, name: header.firstChild, count: header.lastChild };
    head.svDrawn = {};
    return head;
  }
  function drawHead(head, label, count, mono) {
    var drawn = head.svDrawn;
    var parts = head.svParts;
    setAttr(head, "class", mono ? "ghead mono" : "ghead");
    setAttr(parts.header, "title", label);
    if (changed(drawn, "label", label)) parts.name.textContent = label;
    var shown = nf(count);
    if (changed(drawn, "count", shown)) parts.count.textContent = shown;
  }

  // A row that holds the focus keeps it only while it shows the same item: a row handed to another
  // item is replaced instead, so the focus leaves with the item it was on.
  function reusable(slot, isRow, item) {
    if (!slot || !slot.svDrawn || slot.classList.contains("row") !== isRow) return false;
    if (!isRow || slot.svDrawn.item === item) return true;
    return !slot.contains(document.activeElement);
  }
  // Draws the list of `entries` into `box`, each {head: [label, count, mono]} or {item, index},
  // reusing the elements already there in order and dropping those left over.
  function drawList(box, entries, words) {
    var slot = box.firstElementChild;
    for (var i = 0; i < entries.length; i++) {
      var entry = entries[i];
      var isRow = !entry.head;
      var el = slot;
      if (!reusable(slot, isRow, entry.item)) {
        el = isRow ? newRow() : newHead();
        if (slot && slot.svDrawn && slot.contains(document.activeElement)) {
          box.replaceChild(el, slot);
          slot = el;
        } else box.insertBefore(el, slot);
      }
      if (isRow) drawRow(el, entry.item, entry.index, words);
      else drawHead(el, entry.head[0], entry.head[1], entry.head[2]);
      slot = el.nextElementSibling;
    }
    while (slot) {
      var next = slot.nextElementSibling;
      box.removeChild(slot);
      slot = next;
    }
  }

  Object.assign(sv, { drawList });
})(window.Sorvane);
