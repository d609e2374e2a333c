// The maps: the results as lanes of folders, the drawing of a search that found nothing, and the
// clean-up map of duplicate copies.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, DEMO = sv.DEMO, MAP_LEAVES = sv.MAP_LEAVES, CL_MAP_GROUPS = sv.CL_MAP_GROUPS,
    state = sv.state, nf = sv.nf, fmtSize = sv.fmtSize, binLabel = sv.binLabel, trunc = sv.trunc, plural = sv.plural,
    $ = sv.$, kindKey = sv.kindKey;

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
  // The drawing's size on the page, and the same in its own units.
  function sizeDrawing(svg, width, height) {
    svg.setAttribute("width", width);
    svg.setAttribute("height", height);
    svg.setAttribute("viewBox", "0 0 " + width + " " + height);
  }
  // A parent-to-child link of a folder tree: level from the parent to `clear` (past the parent's own
  // label, so the curve never strikes through it), then a curve arriving level at the child.
  function treeEdge(x1, y1, x2, y2, clear) {
    var from = Math.max(x1, Math.min(clear || x1, x2 - 24));
    var mid = (from + x2) / 2;
    return svgEl("path", {
      class: "m-edge",
      d: "M" + x1 + " " + y1 + " H" + from + " C" + mid + " " + y1 + " " + mid + " " + y2 + " " + x2 + " " + y2
    });
  }
  // Label widths as drawn: a hidden text element of the drawing per class measures a label in that
  // class (one element per class: a changed class is not always restyled before it is measured);
  // while the drawing is not laid out (a hidden tab) an estimate per character stands in.
  function labelMeter(svg) {
    var probes = new Map();
    var known = new Map();
    function probeFor(cls) {
      if (!probes.has(cls)) {
        var probe = svgEl("text", { x: 0, y: -40, visibility: "hidden", "aria-hidden": "true", class: cls });
        svg.appendChild(probe);
        probes.set(cls, probe);
      }
      return probes.get(cls);
    }
    function width(text, cls) {
      var key = cls + "\u0000" + text;
      if (!known.has(key)) {
        var probe = probeFor(cls);
        probe.textContent = text;
        known.set(key, probe.getComputedTextLength() || text.length * 7.5);
      }
      return known.get(key);
    }
    // The text shortened with "…" until it is at most `room` wide.
    function fit(text, cls, room) {
      if (width(text, cls) <= room) return text;
      var low = 1;
      var high = text.length - 1;
      while (low < high) {
        var mid = Math.ceil((low + high) / 2);
        if (width(trunc(text, mid), cls) <= room) low = mid;
        else high = mid - 1;
      }
      return trunc(text, low);
    }
    return {
      width: width,
      fit: fit,
      done: function () {
        probes.forEach(function (probe) {
          probe.remove();
        });
      }
    };
  }
  // Where each depth's column starts: past the room the widest label of the depth before needs
  // (`needs[d]`, measured), so no label reaches the next column's dots or edges.
  function columnStarts(needs, side, deepest) {
    var xs = [side];
    for (var d = 1; d <= deepest; d++) xs[d] = xs[d - 1] + (needs[d - 1] || 0);
    return xs;
  }
  // A folder's shown name, at most `length` characters: on a narrow box only the last part of a folded
  // chain, so what lies beyond it (the files, the copies a person ticks) stays in sight.
  function folderName(label, narrow, length) {
    if (narrow && label.indexOf("/") >= 0) label = "…/" + label.slice(label.lastIndexOf("/") + 1);
    return trunc(label, length);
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

  // Visits every drawn node (the children of closed folders are not drawn) with its parent.
  function eachDrawn(root, visit) {
    (function walk(node, parent) {
      if (node.depth >= 0) visit(node, parent);
      var open = node.key === "" || node.lane || (isFolderNode(node) && !node.collapsed);
      if (!open || node.item) return;
      node.order.forEach(function (k) {
        walk(node.kids.get(k), node);
      });
    })(root, null);
  }

  // ---- Both maps: one layout and one drawing -------------------------------------------------------
  // Lays a lane map out top to bottom: each lane a head line and then its tree, one row per file or
  // closed folder, each folder midway between its first and last child. The map's options: `top`,
  // `row`, `laneHead`, `laneGap` and `bottom` (room in pixels), `bandAbove` and `bandBelow` (how far a
  // lane's band reaches above its head and below its last row), `laneDotAtTop` (the lane's dot on its
  // first row, else level with its first child) and `isOpen` (whether a folder shows what it holds;
  // without it every folder does).
  function layoutLanes(root, look) {
    var y = look.top;
    var deepest = 0;
    var lanes = [];
    (function place(node, depth) {
      node.depth = depth;
      deepest = Math.max(deepest, depth);
      node.collapsed = false;
      var closed = !node.item && !node.lane && depth >= 0 && look.isOpen && !look.isOpen(node);
      if (node.item || closed) {
        node.collapsed = closed;
        node.top = node.y = y;
        y += look.row;
        return;
      }
      var laneStart = y;
      if (node.lane) y += look.laneHead;
      var start = y;
      var kids = node.order.map(function (k) {
        return node.kids.get(k);
      });
      kids.forEach(function (kid) {
        place(kid, depth + 1);
      });
      node.top = kids.length ? kids[0].top : start;
      if (node.lane) {
        node.y = look.laneDotAtTop ? node.top : kids[0].y;
        node.band = { top: laneStart - look.bandAbove, bottom: y + look.bandBelow };
        lanes.push(node);
        y += look.laneGap;
      } else {
        node.y = kids.length ? (kids[0].y + kids[kids.length - 1].y) / 2 : start;
      }
    })(root, -1);
    return { height: y + look.bottom, deepest: deepest, lanes: lanes };
  }
  // Draws a laid-out map whose drawn nodes have their column (`x`) and label widths: the lanes' bands
  // under everything, then the edges, the nodes, and on top the words. `look.draw(node)` gives a node's
  // target and its words (or null); `look.laneReach(lane, words)` how far right a lane's head reaches.
  // The drawing is as wide as its furthest word reaches, so every label stays inside it.
  function drawLanes(svg, root, laid, look) {
    var layers = ["m-bands", "m-edges", "m-nodes", "m-word-layer"].map(function (cls) {
      return svg.appendChild(svgEl("g", { class: cls }));
    });
    var reach = 0;
    eachDrawn(root, function (node, parent) {
      var drawn = look.draw(node);
      layers[2].appendChild(drawn[0]);
      if (drawn[1]) layers[3].appendChild(drawn[1]);
      reach = Math.max(reach, node.lane ? look.laneReach(node, drawn[1]) : wordsReach(node));
      if (parent && parent.depth >= 0) {
        var clear = parent.lane ? parent.x + look.laneClear : parent.x + 11 + parent.nameW + 4;
        layers[1].appendChild(treeEdge(parent.x + 6, parent.y, node.x - 6, node.y, clear));
      }
    });
    var width = Math.ceil(reach + look.side);
    sizeDrawing(svg, width, laid.height);
    laid.lanes.forEach(function (lane) {
      var inset = look.bandInset;
      layers[0].appendChild(svgEl("rect", { x: inset, y: lane.band.top, width: width - 2 * inset, height: lane.band.bottom - lane.band.top, rx: 12, class: "m-band" }));
    });
  }
  // How far right a file's or folder's words reach: its name, and a closed folder's count after it.
  function wordsReach(node) {
    if (node.item) return node.x + 12 + node.nameW;
    if (node.collapsed) return node.x + 13 + node.nameW + 8 + node.insideW;
    return node.x + 11 + node.nameW;
  }

  // ---- The results map -----------------------------------------------------------------------------
  function mapGeometry(narrow) {
    return {
      narrow: narrow,
      row: 26,
      side: narrow ? 18 : 24,
      margin: 18,
      laneGap: 14,
      // A lane's title and count sit on a line of their own, clear of an open folder's name above its first row.
      titleLine: 34,
      curve: narrow ? 30 : 44, // room an edge needs to bend between a label's end and the next dot
      laneRoom: narrow ? 40 : 56,
      folderLen: narrow ? 14 : 26
    };
  }
  // The first folders are open, and every folder of a short list; a click opens or closes one for
  // as long as the query stays.
  function resultsLayout(geo, total) {
    return {
      top: geo.margin,
      row: geo.row,
      laneHead: geo.titleLine,
      laneGap: geo.laneGap,
      bottom: geo.margin,
      bandAbove: 8,
      bandBelow: 16 - geo.row,
      laneDotAtTop: true,
      isOpen: function (node) {
        if (state.mapToggle.has(node.key)) return state.mapToggle.get(node.key);
        return total <= 40 || node.minIdx < 12;
      }
    };
  }

  // What a node shows: its words, each with its class and measured width, and how far right of its
  // dot its open label reaches (the room its column needs before the next).
  function mapWords(node, geo, meter) {
    if (node.lane) {
      var title = node.label.toUpperCase();
      var count = node.leaves + " " + plural(node.leaves, "match", "matches");
      return { title: title, count: count, titleW: meter.width(title, "m-lane-title"), countW: meter.width(count, "m-count") };
    }
    if (node.item) {
      var name = trunc(node.item.n, 44);
      return { name: name, nameW: meter.width(name, "m-leaf-name") };
    }
    var label = folderName(node.label, geo.narrow, geo.folderLen);
    var inside = node.leaves + " inside";
    return { name: label, nameW: meter.width(label, "m-folder-name"), inside: inside, insideW: meter.width(inside, "m-count") };
  }
  // One set of columns for the whole map, each as wide as the widest open folder name of its depth
  // needs; the open and closed folders as drawn are kept for a click to flip.
  function placeResultColumns(root, laid, geo, meter) {
    var needs = [geo.laneRoom];
    state.mapOpen = new Map();
    eachDrawn(root, function (node) {
      node.words = mapWords(node, geo, meter);
      node.nameW = node.words.nameW || 0;
      node.insideW = node.words.insideW || 0;
      if (isFolderNode(node)) state.mapOpen.set(node.key, !node.collapsed);
      if (isFolderNode(node) && !node.collapsed) needs[node.depth] = Math.max(needs[node.depth] || 0, 11 + node.nameW + geo.curve);
    });
    var xs = columnStarts(needs, geo.side, laid.deepest);
    eachDrawn(root, function (node) {
      node.x = xs[node.depth];
    });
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
    var laid = layoutLanes(root, resultsLayout(geo, shownResults.length));
    var meter = labelMeter(svg);
    placeResultColumns(root, laid, geo, meter);
    meter.done();
    drawLanes(svg, root, laid, {
      side: geo.side,
      bandInset: 8,
      laneClear: 8,
      draw: function (node) {
        return mapNode(node, node.x);
      },
      laneReach: function (lane) {
        return 18 + lane.words.titleW + 10 + lane.words.countW;
      }
    });
    var total = state.results.length;
    $("mapNote").textContent =
      (total > MAP_LEAVES ? "Showing the top " + MAP_LEAVES + " of " + nf(total) + " matches. " : "") +
      "One lane per place things live. Click a file to preview it, or a folder to open or close it.";
  }

  // A node is a focusable target (dot, tooltip, an invisible hit area) plus its drawn words. The words
  // sit in a layer of their own: they are shortened, so the target carries the full label instead.
  function mapNode(node, x) {
    var words = svgEl("g", { class: "m-words", "aria-hidden": "true" });
    var write = function (wx, wy, cls, text) {
      words.appendChild(svgEl("text", { x: wx, y: wy, class: cls }, text));
    };
    var w = node.words;
    var target;
    if (node.lane) {
      target = svgEl("g", { class: "m-lane" });
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 8, class: "m-lane-dot" }));
      var ty = node.band.top + 18;
      write(18, ty, "m-lane-title", w.title);
      write(18 + w.titleW + 10, ty, "m-count m-lane-count", w.count);
      return [target, words];
    }
    if (node.item) {
      var item = node.item;
      target = svgEl("g", { class: "m-leaf", tabindex: "0", role: "button", "data-idx": node.idx, "aria-label": "Preview " + item.n + " in " + item.p });
      target.appendChild(svgEl("title", null, item.p));
      target.appendChild(svgEl("rect", { x: x - 8, y: node.y - 11, width: 24 + w.nameW, height: 22, class: "m-hit" }));
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 6, class: "m-dot k-" + kindKey(item) }));
      write(x + 12, node.y + 4, "m-leaf-name", w.name);
      return [target, words];
    }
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
      target.appendChild(svgEl("rect", { x: x - 7, y: node.y - 22, width: 22 + w.nameW, height: 30, class: "m-hit" }));
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 5, class: "m-fdot" }));
      write(x + 11, node.y - 7, "m-folder-name", w.name);
    } else {
      var countX = x + 13 + w.nameW + 8;
      target.appendChild(svgEl("rect", { x: x - 9, y: node.y - 11, width: countX - x + 11 + w.insideW, height: 22, class: "m-hit" }));
      target.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 7, class: "m-fdot closed" }));
      write(x, node.y + 4, "m-plus", "+");
      write(x + 13, node.y + 4, "m-folder-name", w.name);
      write(countX, node.y + 4, "m-count m-inside", w.inside);
    }
    return [target, words];
  }

  function mapAction(target, byKey) {
    var g = target.closest(".m-leaf, .m-folder");
    if (!g) return;
    if (g.classList.contains("m-folder")) {
      var key = g.getAttribute("data-key");
      state.mapToggle.set(key, !state.mapOpen.get(key));
      renderMap();
      if (byKey) sv.focusAgain($("mapSvg"), ".m-folder", "data-key", key);
      return;
    }
    var index = Number(g.getAttribute("data-idx"));
    state.sel = index;
    var item = state.results.at(index);
    if (item && sv.canPreview(item)) sv.openPreview(item);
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
      var f = sv.scopeFolder();
      if (f) places.push("Your folder · " + f.name);
    } else if (s.type === "demo") demoLabels();
    else {
      if (NATIVE) {
        if (state.native.files) places.push("This computer");
        if (state.native.tabs && sv.tabsLive()) places.push("Open tabs");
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
    sizeDrawing(svg, width, height);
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

  // ---- The clean-up map ----------------------------------------------------------------------------
  // One lane per set, branching to every folder that holds a copy. Green stays, red is ticked.
  var CLEAN_LAYOUT = { top: 12, row: 24, laneHead: 40, laneGap: 12, bottom: 8, bandAbove: 0, bandBelow: 2, laneDotAtTop: false };
  function copyName(entry) {
    return trunc(entry.n, 40) + (entry.stays ? "  (stays)" : "");
  }
  // Each lane gets columns of its own, as wide as its own folder names need; on a narrow box the
  // folder columns share what is left once the copies' dots are in sight.
  function placeCleanColumns(root, view, meter) {
    var narrow = view < 600;
    var side = narrow ? 14 : 22;
    var curve = narrow ? 24 : 44;
    root.order.forEach(function (key) {
      var lane = root.kids.get(key);
      var needs = [narrow ? 28 : 48];
      var deepest = 0;
      eachDrawn(lane, function (node) {
        deepest = Math.max(deepest, node.depth);
        if (node.lane) return;
        if (node.item) {
          node.nameW = meter.width(copyName(node.item), "cm-name");
          return;
        }
        node.name = folderName(node.label, narrow, narrow ? 12 : 22);
        node.nameW = meter.width(node.name, "m-folder-name");
        needs[node.depth] = Math.max(needs[node.depth] || 0, 11 + node.nameW + curve);
      });
      var used = needs.reduce(function (sum, need) {
        return sum + need;
      }, 0);
      var room = view - side - 20;
      if (narrow && used > room) {
        var share = (room - needs[0]) / (used - needs[0]);
        eachDrawn(lane, function (node) {
          if (node.lane || node.item) return;
          node.name = meter.fit(node.name, "m-folder-name", Math.max(16, needs[node.depth] * share - 11 - curve));
          node.nameW = meter.width(node.name, "m-folder-name");
        });
        for (var d = 1; d < needs.length; d++) needs[d] = Math.floor(needs[d] * share);
      }
      var xs = columnStarts(needs, side, deepest);
      eachDrawn(lane, function (node) {
        node.x = xs[node.depth];
      });
    });
    return side;
  }
  function renderCleanMap() {
    var svg = $("clMapSvg");
    svg.textContent = "";
    var groups = state.clean.scan.groups;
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
      var keeper = sv.keeperOf(i);
      var lane = i + 1 + ". " + set.files[0].name;
      laneInfo.set(lane, set);
      set.files.forEach(function (f) {
        // The tree and the labels use the path's text; ticks go by the page's key for the file.
        entries.push({ n: f.name, p: sv.shownCleanPath(f.path), key: f.path, src: lane, stays: keeper === f });
      });
    });
    var root = buildTree(entries);
    var laid = layoutLanes(root, CLEAN_LAYOUT);
    var meter = labelMeter(svg);
    var side = placeCleanColumns(root, svg.parentElement.clientWidth, meter);
    meter.done();
    drawLanes(svg, root, laid, {
      side: side,
      bandInset: 6,
      laneClear: 7,
      draw: function (node) {
        return node.lane ? [cleanMapNode(node, node.x), laneTitle(node.label, laneInfo.get(node.label), node.band)] : [cleanMapNode(node, node.x), null];
      },
      // A lane's title is measured as drawn: its parts are in different weights.
      laneReach: function (lane, title) {
        return 18 + (title.getComputedTextLength() || title.textContent.length * 7);
      }
    });
    $("clMapNote").textContent = note + (groups.length > CL_MAP_GROUPS ? " Showing the " + CL_MAP_GROUPS + " sets that free the most space." : "");
  }
  function laneTitle(label, set, band) {
    var title = svgEl("text", { x: 18, y: band.top + 18, class: "cm-title" });
    title.appendChild(svgEl("tspan", { class: "cm-lane-name" }, trunc(label, 60)));
    title.appendChild(svgEl("tspan", { class: "cm-facts" }, "  ·  " + nf(set.files.length) + " copies, " + fmtSize(set.size) + " each  ·  "));
    title.appendChild(svgEl("tspan", { class: "cm-frees" }, "frees " + fmtSize(set.wasted)));
    return title;
  }
  function cleanMapNode(node, x) {
    if (node.lane) return svgEl("circle", { cx: x, cy: node.y, r: 7, class: "m-lane-dot" });
    if (!node.item) {
      var folder = svgEl("g", { class: "cm-folder" });
      folder.appendChild(svgEl("title", null, node.label));
      folder.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 5, class: "m-fdot" }));
      folder.appendChild(svgEl("text", { x: x + 11, y: node.y - 7, class: "m-folder-name" }, node.name));
      return folder;
    }
    var entry = node.item;
    var ticked = state.clean.sel.has(entry.key);
    var look = ticked ? " ticked" : entry.stays ? " stays" : "";
    var copy = svgEl("g", {
      class: "cm-copy" + look,
      tabindex: "0",
      role: "checkbox",
      "aria-checked": ticked ? "true" : "false",
      "aria-label": (ticked ? "Ticked: " : entry.stays ? "Stays: " : "") + entry.p,
      "data-path": entry.key
    });
    copy.appendChild(svgEl("title", null, entry.p));
    copy.appendChild(svgEl("rect", { x: x - 8, y: node.y - 11, width: 24 + node.nameW, height: 22, class: "m-hit" }));
    copy.appendChild(svgEl("circle", { cx: x, cy: node.y, r: 6, class: "cm-ring" }));
    copy.appendChild(svgEl("text", { x: x + 12, y: node.y + 4, class: "cm-name" }, copyName(entry)));
    return copy;
  }
  function cleanMapAction(target, byKey) {
    var copy = target.closest && target.closest(".cm-copy");
    if (!copy) return;
    var path = copy.getAttribute("data-path");
    sv.toggleSel(path, !state.clean.sel.has(path));
    if (byKey) sv.focusAgain($("clMapSvg"), ".cm-copy", "data-path", path);
  }

  Object.assign(sv, { renderMap, mapAction, renderCoverage, renderCleanMap, cleanMapAction });
})(window.Sorvane);
