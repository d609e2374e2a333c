// Ranking many matches: the buffers a search keeps its matches in, the order they are listed in (score
// highest first, then the shorter name, then the order they were found in), and the answer that orders
// only the rows the page shows until more are asked for.
(function (sv) {
  "use strict";

  // ---- The matches of a search, kept between searches -----------------------------------------------
  // A keystroke over a big folder allocates none of these again (nor makes the collector walk the
  // folder to free them). Each match is its list and its place in it, its score and its name's length.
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
      index: words(), toIndex: words(), toHigh: words(), toLow: words(), toLengths: words(),
      owner: null // the answer still reading these matches, if any
    };
    return rankSpace;
  }
  // The space for a new search: an answer that was still reading the previous matches loses them.
  function takeSpace(size) {
    var space = spaceFor(size);
    space.owner = null;
    return space;
  }

  // ---- The whole order --------------------------------------------------------------------------------
  // A picked folder can match hundreds of thousands of items in one keystroke, more than a comparator
  // sort can order in a frame. A stable radix sort gives the very same order in a few linear passes.
  var RADIX_FROM = 2048;
  var DIGIT_BITS = 11; // a pass's counts stay in the fastest cache
  var LENGTH_KEY_MAX = 65535; // the radix passes read two digits of a name's length
  var rankCounts = new Uint32Array((1 << DIGIT_BITS) + 1);
  // Where in a score's two 32-bit halves the high one sits, on this machine's byte order.
  var HIGH_HALF = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1 ? 1 : 0;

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
    // Its keys sort upwards as unsigned numbers: the bits of the negated score, with the sign bit
    // flipped for positive values and every bit flipped for negative ones.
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
      lengths[k] = Math.min(nameLengths[k], LENGTH_KEY_MAX);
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

  // ---- The first rows only ---------------------------------------------------------------------------
  // A keystroke shows the first hundred rows (the map the first 150): with many matches, only the
  // best FIRST_RANKED are picked and ordered, in one pass that keeps them in a heap whose root is the
  // worst of them; the rest are ordered when a row past them is first read.
  var FIRST_RANKED = 256;
  function ranksBefore(a, b, scores, lengths) {
    var sa = scores[a];
    var sb = scores[b];
    if (sa !== sb) return sa > sb;
    var la = Math.min(lengths[a], LENGTH_KEY_MAX);
    var lb = Math.min(lengths[b], LENGTH_KEY_MAX);
    return la !== lb ? la < lb : a < b;
  }
  // Moves heap[at] down until both its children rank before it.
  function siftDown(heap, size, at, scores, lengths) {
    var top = heap[at];
    for (;;) {
      var child = 2 * at + 1;
      if (child >= size) break;
      if (child + 1 < size && ranksBefore(heap[child], heap[child + 1], scores, lengths)) child++;
      if (!ranksBefore(top, heap[child], scores, lengths)) break;
      heap[at] = heap[child];
      at = child;
    }
    heap[at] = top;
  }
  // The indices of the best `size` of `count` matches (size < count), in rank order.
  function firstRanked(count, size, scores, lengths) {
    var heap = new Uint32Array(size);
    for (var i = 0; i < size; i++) heap[i] = i;
    for (var h = (size >> 1) - 1; h >= 0; h--) siftDown(heap, size, h, scores, lengths);
    // A later match with the same score and length ranks after every earlier one: it needs more.
    for (var j = size; j < count; j++) {
      if (!ranksBefore(j, heap[0], scores, lengths)) continue;
      heap[0] = j;
      siftDown(heap, size, 0, scores, lengths);
    }
    return Array.from(heap).sort(function (a, b) {
      return ranksBefore(a, b, scores, lengths) ? -1 : 1;
    });
  }

  // ---- The answer ------------------------------------------------------------------------------------
  // The ordered items of the matches held in `space`: plain when there are few, else the first rows
  // and an answer that orders the rest on first need. Read it as a list: `length`, `at(i)`,
  // `slice(from, to)` and iteration (an array reads the same way). `whole`: every row ordered now.
  function rankedItems(lists, space, count, whole) {
    if (whole || count < RADIX_FROM) return itemsInOrder(lists, space, rankOrder(count, space.scores, space.lengths), count);
    var first = firstRanked(count, Math.min(FIRST_RANKED, count - 1), space.scores, space.lengths);
    var answer = new RankedItems(lists, space, count, itemsInOrder(lists, space, first, first.length));
    space.owner = answer;
    return answer;
  }
  function itemsInOrder(lists, space, order, count) {
    var items = new Array(count);
    for (var r = 0; r < count; r++) {
      var o = order[r];
      items[r] = lists[space.fromList[o]][space.fromAt[o]];
    }
    return items;
  }
  // The rows past the first are ordered from the same matches, so the answer must still own them: a
  // later search reuses the buffers, and by then the page reads that search's answer instead.
  function RankedItems(lists, space, count, first) {
    this.length = count;
    this.first = first;
    this.lists = lists;
    this.space = space;
    this.all = null;
  }
  RankedItems.prototype.at = function (index) {
    var i = index < 0 ? index + this.length : index;
    if (!(i >= 0 && i < this.length)) return undefined;
    if (i < this.first.length) return this.first[i];
    return this.complete()[i];
  };
  RankedItems.prototype.complete = function () {
    if (this.all) return this.all;
    var space = this.space;
    if (space.owner !== this) throw new Error("A later search has replaced this answer.");
    this.all = itemsInOrder(this.lists, space, rankOrder(this.length, space.scores, space.lengths), this.length);
    space.owner = null;
    this.lists = this.space = null;
    return this.all;
  };
  RankedItems.prototype.slice = function (from, to) {
    var start = from == null ? 0 : from < 0 ? Math.max(0, this.length + from) : Math.min(from, this.length);
    var end = to == null ? this.length : to < 0 ? Math.max(0, this.length + to) : Math.min(to, this.length);
    var part = [];
    for (var i = start; i < end; i++) part.push(this.at(i));
    return part;
  };
  RankedItems.prototype[Symbol.iterator] = function () {
    var answer = this;
    var i = 0;
    return {
      next: function () {
        return i < answer.length ? { value: answer.at(i++), done: false } : { value: undefined, done: true };
      }
    };
  };

  Object.assign(sv, { takeSpace, rankMatches, rankedItems });
})(window.Sorvane);
