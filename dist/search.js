// The search pipeline: the typed query and its filters, scoring (its weights named), ranking and
// grouping. No page and no state here: it takes lists and a query and answers, so Node runs its tests.
(function (sv) {
  "use strict";
  var DAY = sv.DAY, KIND_NAME = sv.KIND_NAME, AGES = sv.AGES, TYPE_OF = sv.TYPE_OF, UNIT = sv.UNIT, WHEN = sv.WHEN,
    PERIOD_DAYS = sv.PERIOD_DAYS, fmtSize = sv.fmtSize, extOf = sv.extOf, dirOf = sv.dirOf, kindKey = sv.kindKey,
    refNow = sv.refNow, NO_DATE = sv.NO_DATE;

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
  // read against). The counts are per kind before the kind filter, for the facets. With many matches
  // and no grouping, the results order their first rows only until more are read (see ranking.js).
  function runQuery(lists, query) {
    var pq = query.pq;
    var count = 0;
    var space = sv.takeSpace(0);
    var tally = { counts: new Uint32Array(256), seen: [] };
    if (findsAnything(pq, query.inBin)) {
      var listed = 0;
      for (var n = 0; n < lists.length; n++) listed += lists[n].length;
      space = sv.takeSpace(listed);
      var match = matcher(pq, query);
      for (var l = 0; l < lists.length; l++) {
        var columns = match.filtering ? null : sv.columnsFor(lists[l], filesSourceAdjustment);
        count = columns ? matchColumns(lists[l], l, columns, match, space, count, tally) : matchItems(lists[l], l, match, space, count, tally);
      }
    }
    var grouping = query.group !== "none";
    var results = sv.rankedItems(lists, space, count, grouping && count > 0);
    var counts = {};
    tally.seen.forEach(function (id) {
      counts[sv.kindNames[id]] = tally.counts[id];
    });
    if (grouping && results.length) return groupResults(results, query.group, counts);
    return { results: results, counts: counts, groups: null };
  }
  var EVERY_KIND = -1;
  // What every item of one search is held against.
  function matcher(pq, query) {
    var need = 0;
    pq.toks.forEach(function (tok) {
      need |= sv.letterMask(tok);
    });
    return {
      toks: pq.toks, phrase: pq.toks.join(" "), oneWord: pq.toks.length === 1, pq: pq,
      letter: pq.toks.length === 1 ? sv.soleLetter(pq.toks[0]) : -1, need: need,
      filtering: pq.any || query.age !== "any", days: pq.days || ageOf(query.age)[2], cal: pq.days ? pq.cal : undefined,
      kind: query.kind === "all" ? EVERY_KIND : sv.knownKindId(query.kind),
      recentWeight: query.inBin ? SCORE.recentInBin : SCORE.recent, fade: SCORE.recentFadeDays * DAY, now: query.now
    };
  }
  // Where the words are in the item's strings: its score before recency, or -1 for no match.
  function wordsScore(item, match) {
    var toks = match.toks;
    var inName = true;
    var at = -1;
    for (var w = 0; w < toks.length; w++) {
      if (item.lp.indexOf(toks[w]) < 0) return -1;
      if (inName) {
        at = item.ln.indexOf(toks[w]);
        if (at < 0) inName = false;
      }
    }
    return match.oneWord ? oneWordScore(item, match.phrase, at) : matchScore(item, toks, match.phrase, inName);
  }
  // Counts a match's kind; false when the kind filter leaves it out.
  function counted(kind, match, tally) {
    if (tally.counts[kind]++ === 0) tally.seen.push(kind);
    return match.kind === EVERY_KIND || kind === match.kind;
  }
  function keep(space, count, l, i, score, length) {
    space.fromList[count] = l;
    space.fromAt[count] = i;
    space.scores[count] = score;
    space.lengths[count] = length;
  }
  // The matches of one list, item by item; returns the new count of matches.
  function matchItems(list, l, match, space, count, tally) {
    for (var i = 0; i < list.length; i++) {
      var item = list[i];
      if (match.filtering && !passesFilters(item, match.pq, match.days, match.cal)) continue;
      var score = wordsScore(item, match);
      if (score < 0 || !counted(sv.kindId(kindKey(item)), match, tally)) continue;
      if (item.t != null) score += match.recentWeight * Math.exp(-(match.now - item.t) / match.fade);
      if (item.native && item.s === "files") score += filesSourceAdjustment(item);
      keep(space, count++, l, i, score, item.n.length);
    }
    return count;
  }
  // The same from the list's columns: the letter masks rule out items without reading them, and a
  // query of one letter a–z reads no item at all.
  function matchColumns(list, l, columns, match, space, count, tally) {
    var need = match.need;
    var letter = match.letter;
    var path = columns.path;
    var name = columns.name;
    for (var i = 0; i < list.length; i++) {
      if ((path[i] & need) !== need) continue;
      var score;
      if (letter < 0) {
        score = wordsScore(list[i], match);
        if (score < 0) continue;
      } else if ((name[i] & need) === 0) score = SCORE.elsewhere;
      else if (columns.first[i] !== letter) score = SCORE.nameContains;
      else score = columns.nameLength[i] === 1 ? SCORE.exactName : SCORE.nameStarts;
      if (!counted(columns.kind[i], match, tally)) continue;
      var t = columns.time[i];
      if (t !== NO_DATE) score += match.recentWeight * Math.exp(-(match.now - t) / match.fade);
      var adjust = columns.adjust[i];
      if (adjust === adjust) score += adjust;
      keep(space, count++, l, i, score, columns.length[i]);
    }
    return count;
  }

  // A list that stays as it is (a picked folder's, once listed) gets its columns before the first
  // search needs them, so no keystroke pays for making them.
  function prepareList(list) {
    sv.columnsFor(list, filesSourceAdjustment, true);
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

  Object.assign(sv, { SCORE, parseQuery, queryWords, ageOf, passesFilters, findsAnything, runQuery, prepareList,
    groupKey, groupLabel });
})(window.Sorvane);
