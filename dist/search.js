// The search pipeline: the typed query and its filters, scoring (its weights named), ranking and
// grouping. No page and no state here: it takes lists and a query and answers, so Node runs its tests.
(function (sv) {
  "use strict";
  var DAY = sv.DAY, KIND_NAME = sv.KIND_NAME, AGES = sv.AGES, TYPE_OF = sv.TYPE_OF, UNIT = sv.UNIT, WHEN = sv.WHEN,
    PERIOD_DAYS = sv.PERIOD_DAYS, fmtSize = sv.fmtSize, extOf = sv.extOf, dirOf = sv.dirOf, kindKey = sv.kindKey,
    refNow = sv.refNow;

  // ---- Search pipeline ------------------------------------------------------------------------------
  // The words of a query as typed: runs of non-space, or a phrase in double quotes (the closing quote
  // may still be missing while typing), which is one word with its spaces and without its quotes.
  var QUERY_WORD = /"([^"]*)"?|(\S+)/g;
  function queryWords(text, phrases) {
    var words = [];
    var m;
    QUERY_WORD.lastIndex = 0;
    while ((m = QUERY_WORD.exec(text))) {
      var phrase = m[1] != null;
      var word = phrase ? m[1].trim().replace(/\s+/g, " ") : m[2];
      if (!word) continue;
      words.push(word);
      if (phrases) phrases.push(phrase);
    }
    return words;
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
    var phrases = [];
    queryWords(text, phrases).forEach(function (word, i) {
      var m = phrases[i] ? null : FILTER_WORD.exec(word);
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
    pq.toks = pq.words.map(function (word) {
      return word.toLowerCase();
    });
    pq.any = pq.ext != null || pq.kind != null || pq.min != null || pq.max != null || pq.days > 0;
    return pq;
  }
  function ageOf(id) {
    return AGES.find(function (a) {
      return a[0] === id;
    }) || AGES[0];
  }
  // Web pages, programs and folders carry no file size (the core sends 0): a size filter never passes them.
  var SIZELESS = { web: true, proc: true, folder: true };
  function hasSize(item) {
    return item.z != null && !SIZELESS[item.k];
  }
  function passesFilters(item, pq, days, cal) {
    if (pq.ext && pq.ext.indexOf(extOf(item.n)) < 0) return false;
    if (pq.kind && kindKey(item) !== pq.kind) return false;
    if ((pq.min != null || pq.max != null) && !hasSize(item)) return false;
    if (pq.min != null && item.z < pq.min) return false;
    if (pq.max != null && item.z > pq.max) return false;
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

  // How a match scores: where the words are found in the name, then a bonus for a recent change that
  // fades over months (larger in the bin, where the newest deletion is usually the one wanted).
  var SCORE = {
    exactName: 1000, // the name is the typed text
    nameStarts: 600, // the name starts with it
    nameContains: 420, // the name holds it further in
    wordsInName: 260, // every word is in the name, not together
    elsewhere: 100, // a word only in the path, or no words at all
    recent: 60,
    recentInBin: 200,
    recentFadeDays: 120
  };
  // Whole-disk answers bury the obvious under caches and toolchains: prefer shallow, visible files.
  var FILES_SOURCE = { hiddenFolder: -180, perLevel: -4, deepest: -60, notFolder: 20 };
  var HIDDEN_SEGMENT = /[\/\\]\.[^\/\\]/;
  var SEPARATORS = /[\/\\]/g;
  function filesSourceAdjustment(item) {
    var adjust = HIDDEN_SEGMENT.test(item.p) ? FILES_SOURCE.hiddenFolder : 0;
    var seps = item.p.match(SEPARATORS);
    adjust += Math.max(FILES_SOURCE.deepest, FILES_SOURCE.perLevel * (seps ? seps.length : 0));
    if (item.k !== "folder") adjust += FILES_SOURCE.notFolder;
    return adjust;
  }
  function matchScore(item, toks, phrase, inName) {
    if (!toks.length) return SCORE.elsewhere;
    if (item.ln === phrase) return SCORE.exactName;
    if (item.ln.indexOf(phrase) === 0) return SCORE.nameStarts;
    if (item.ln.indexOf(phrase) > 0) return SCORE.nameContains;
    return inName ? SCORE.wordsInName : SCORE.elsewhere;
  }
  // The same for a query of one word, from where that word was first found in the name (or -1).
  function oneWordScore(item, word, at) {
    if (at < 0) return SCORE.elsewhere;
    if (at > 0) return SCORE.nameContains;
    return item.ln.length === word.length ? SCORE.exactName : SCORE.nameStarts;
  }

  // An empty query finds nothing, except in the bin, which it lists whole.
  function findsAnything(pq, inBin) {
    return !!(pq.toks.length || pq.any || inBin);
  }

  // The answer to one query over the lists of a scope. `query`: pq (from parseQuery), kind and age
  // (the sidebar's filters), inBin, group (a grouping mode or "none") and now (the clock scores are
  // read against). The counts are per kind before the kind filter, for the facets.
  function runQuery(lists, query) {
    var pq = query.pq;
    var toks = pq.toks;
    var phrase = toks.join(" ");
    var recentWeight = query.inBin ? SCORE.recentInBin : SCORE.recent;
    var fade = SCORE.recentFadeDays * DAY;
    var now = query.now;
    var counts = {};
    var count = 0;
    var space = spaceFor(0);
    if (findsAnything(pq, query.inBin)) {
      var listed = 0;
      for (var n = 0; n < lists.length; n++) listed += lists[n].length;
      space = spaceFor(listed);
      // Each match is kept as its list and its place in it, with its score and name length.
      var fromList = space.fromList;
      var fromAt = space.fromAt;
      var scores = space.scores;
      var lengths = space.lengths;
      var filtering = pq.any || query.age !== "any";
      var days = pq.days || ageOf(query.age)[2];
      var cal = pq.days ? pq.cal : undefined;
      var kindFilter = query.kind;
      var oneWord = toks.length === 1;
      for (var l = 0; l < lists.length; l++) {
        var list = lists[l];
        for (var i = 0; i < list.length; i++) {
          var item = list[i];
          if (filtering && !passesFilters(item, pq, days, cal)) continue;
          var inName = true;
          var matched = true;
          var at = -1;
          for (var w = 0; w < toks.length; w++) {
            if (item.lp.indexOf(toks[w]) < 0) {
              matched = false;
              break;
            }
            if (inName) {
              at = item.ln.indexOf(toks[w]);
              if (at < 0) inName = false;
            }
          }
          if (!matched) continue;
          var kind = kindKey(item);
          counts[kind] = (counts[kind] || 0) + 1;
          if (kindFilter !== "all" && kind !== kindFilter) continue;
          var score = oneWord ? oneWordScore(item, phrase, at) : matchScore(item, toks, phrase, inName);
          if (item.t != null) score += recentWeight * Math.exp(-(now - item.t) / fade);
          if (item.native && item.s === "files") score += filesSourceAdjustment(item);
          fromList[count] = l;
          fromAt[count] = i;
          scores[count] = score;
          lengths[count] = item.n.length;
          count++;
        }
      }
    }
    var order = rankOrder(count, space.scores, space.lengths);
    var results = new Array(count);
    for (var r = 0; r < count; r++) {
      var o = order[r];
      results[r] = lists[space.fromList[o]][space.fromAt[o]];
    }
    if (query.group !== "none" && results.length) return groupResults(results, query.group, counts);
    return { results: results, counts: counts, groups: null };
  }

  function urlHost(url) {
    var m = /^[a-z][a-z0-9+.-]*:\/\/([^\/?#]*)/i.exec(url);
    return m ? m[1] : url;
  }
  function groupKey(item, mode) {
    if (mode === "kind") return kindKey(item);
    if (mode === "place") return item.src;
    if (item.url) return urlHost(item.url);
    return dirOf(item.p).replace(/\\/g, "/") || "/";
  }
  function groupLabel(key, mode) {
    if (mode === "kind") return key === "all" ? "Other" : KIND_NAME[key] || "Other";
    return key;
  }
  // Each group keeps its best item's place and pulls the rest of its group up behind it.
  function groupResults(results, mode, counts) {
    var order = [];
    var byKey = new Map();
    results.forEach(function (item) {
      var key = groupKey(item, mode);
      var bucket = byKey.get(key);
      if (!bucket) {
        bucket = [];
        byKey.set(key, bucket);
        order.push(key);
      }
      bucket.push(item);
    });
    var groups = {};
    var grouped = [];
    order.forEach(function (key) {
      var bucket = byKey.get(key);
      groups[key] = bucket.length;
      for (var i = 0; i < bucket.length; i++) grouped.push(bucket[i]);
    });
    return { results: grouped, counts: counts, groups: groups };
  }

  // ---- Search pipeline: ranking many matches ----------------------------------------------------------
  // A picked folder can match hundreds of thousands of items in one keystroke, more than a comparator
  // sort can order in a frame. A stable radix sort gives the very same order (score highest first,
  // then the shorter name, then list order) in a few linear passes.
  var RADIX_FROM = 2048;
  var DIGIT_BITS = 11; // a pass's counts stay in the fastest cache
  var rankCounts = new Uint32Array((1 << DIGIT_BITS) + 1);
  // Where in a score's two 32-bit halves the high one sits, on this machine's byte order.
  var HIGH_HALF = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1 ? 1 : 0;
  // The matches of a search and the keys that rank them, kept between searches: a keystroke over a
  // big folder allocates none of them again (nor makes the collector walk the folder to free them).
  var rankSpace = null;

  function spaceFor(size) {
    if (rankSpace && rankSpace.scores.length >= size) return rankSpace;
    var room = Math.max(size, 1024, rankSpace ? 2 * rankSpace.scores.length : 0);
    var words = function () {
      return new Uint32Array(room);
    };
    var negated = new Float64Array(room);
    rankSpace = {
      fromList: new Uint16Array(room), fromAt: words(), scores: new Float64Array(room), lengths: words(),
      negated: negated, halves: new Uint32Array(negated.buffer), high: words(), low: words(), keyLengths: words(),
      index: words(), toIndex: words(), toHigh: words(), toLow: words(), toLengths: words()
    };
    return rankSpace;
  }
  // The order (indices into `matched`) of the matches by their scores.
  function rankMatches(matched, scores) {
    var lengths = new Uint32Array(matched.length);
    for (var i = 0; i < matched.length; i++) lengths[i] = matched[i].n.length;
    return rankOrder(matched.length, scores, lengths);
  }
  // The order of the first `count` matches: the score highest first, then the shorter name, then the
  // order they were found in.
  function rankOrder(count, scores, nameLengths) {
    if (count < RADIX_FROM) {
      var order = new Array(count);
      for (var i = 0; i < count; i++) order[i] = i;
      return order.sort(function (a, b) {
        return scores[b] - scores[a] || nameLengths[a] - nameLengths[b] || a - b;
      });
    }
    // A stable radix sort gives the very same order in a few linear passes. Its keys sort upwards as
    // unsigned numbers: the bits of the negated score, with the sign bit flipped for positive values
    // and every bit flipped for negative ones.
    var space = spaceFor(count);
    var negated = space.negated;
    var halves = space.halves;
    var high = space.high;
    var low = space.low;
    var lengths = space.keyLengths;
    var index = space.index;
    for (var k = 0; k < count; k++) {
      negated[k] = -scores[k] || 0;
      var h = halves[2 * k + HIGH_HALF];
      var l = halves[2 * k + 1 - HIGH_HALF];
      if (h >= 0x80000000) {
        high[k] = ~h >>> 0;
        low[k] = ~l >>> 0;
      } else {
        high[k] = (h | 0x80000000) >>> 0;
        low[k] = l;
      }
      lengths[k] = Math.min(nameLengths[k], 65535);
      index[k] = k;
    }
    // Least significant first, each pass stable: the name length, then the score's 64 bits. Each pass
    // moves the keys along with their indices, so the next one reads them in order rather than all
    // over memory; keys that no later pass reads stay behind.
    var toIndex = space.toIndex;
    var toHigh = space.toHigh;
    var toLow = space.toLow;
    var toLengths = space.toLengths;
    var swap;
    for (var p = 0; p < RADIX_PASSES.length; p++) {
      var keyName = RADIX_PASSES[p][0];
      var shift = RADIX_PASSES[p][1];
      var digits = keyName === "length" ? lengths : keyName === "low" ? low : high;
      var mask = (1 << Math.min(DIGIT_BITS, 32 - shift)) - 1;
      if (!countDigits(digits, shift, mask, count)) continue;
      var moveLow = keyName !== "high";
      var moveLengths = keyName === "length";
      for (var j = 0; j < count; j++) {
        var at = rankCounts[(digits[j] >>> shift) & mask]++;
        toIndex[at] = index[j];
        toHigh[at] = high[j];
        if (moveLow) toLow[at] = low[j];
        if (moveLengths) toLengths[at] = lengths[j];
      }
      swap = index;
      index = toIndex;
      toIndex = swap;
      swap = high;
      high = toHigh;
      toHigh = swap;
      if (moveLow) {
        swap = low;
        low = toLow;
        toLow = swap;
      }
      if (moveLengths) {
        swap = lengths;
        lengths = toLengths;
        toLengths = swap;
      }
    }
    return index.subarray(0, count);
  }
  var RADIX_PASSES = [["length", 0], ["length", 11], ["low", 0], ["low", 11], ["low", 22], ["high", 0], ["high", 11], ["high", 22]];
  // Counts the keys per digit into where each digit's keys start; false when every key has the same
  // digit, so the pass would move nothing.
  function countDigits(digits, shift, mask, count) {
    rankCounts.fill(0);
    for (var i = 0; i < count; i++) rankCounts[((digits[i] >>> shift) & mask) + 1]++;
    for (var d = 1; d <= mask + 1; d++) {
      if (rankCounts[d] === count) return false;
      rankCounts[d] += rankCounts[d - 1];
    }
    return true;
  }

  Object.assign(sv, { SCORE, parseQuery, queryWords, ageOf, passesFilters, findsAnything, runQuery, rankMatches,
    groupKey, groupLabel });
})(window.Sorvane);
