// The search pipeline: the typed query and its filters, the lists a scope searches, scoring,
// ranking and grouping.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, DEMO = sv.DEMO, PAGE = sv.PAGE, DAY = sv.DAY, KIND_NAME = sv.KIND_NAME, AGES = sv.AGES,
    TYPE_OF = sv.TYPE_OF, UNIT = sv.UNIT, WHEN = sv.WHEN, PERIOD_DAYS = sv.PERIOD_DAYS, state = sv.state,
    fmtSize = sv.fmtSize, extOf = sv.extOf, dirOf = sv.dirOf, kindKey = sv.kindKey, isBinItem = sv.isBinItem,
    refNow = sv.refNow, demoBin = sv.demoBin;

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
    if (s.type === "folder" && !sv.scopeFolder()) {
      state.scope = s = { type: "all" };
    }
    var lists = [];
    switch (s.type) {
      case "demo":
        if (DEMO) lists.push(DEMO.items);
        break;
      case "folder":
        lists.push(sv.scopeFolder().items);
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
    if (NATIVE) sv.requestNative(pq.text);
    state.shown = Math.min(PAGE, results.length);
    state.sel = results.length ? 0 : -1;
    sv.render();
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

  Object.assign(sv, { parseQuery, ageOf, search, groupKey, groupLabel, scheduleSearch });
})(window.Sorvane);
