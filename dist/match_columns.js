// What a search reads of each item of a big list, kept in typed arrays beside the list: which letters
// its lower-case path and name hold, its name's first letter and lengths, its kind, its date and its
// whole-disk adjustment. A one-letter query over a picked folder then reads these few arrays instead of
// every item's strings, and a longer one skips at once every item that lacks one of its letters.
(function (sv) {
  "use strict";
  var kindKey = sv.kindKey;

  // Lists shorter than this are searched item by item: their columns would not pay for themselves.
  var COLUMNS_FROM = 1024;
  // One bit per letter a–z (exact), the rest of the bits shared by several characters each.
  var A = 97;
  var DIGIT_BIT = 1 << 26;
  var SEPARATOR_BIT = 1 << 27; // space . - _ / \
  var OTHER_ASCII_BIT = 1 << 28;
  var LATIN_BIT = 1 << 29; // U+0080–U+024F
  var OTHER_BIT = 1 << 30;
  var ASCII_BITS = new Int32Array(128);
  for (var code = 0; code < 128; code++) {
    if (code >= A && code < A + 26) ASCII_BITS[code] = 1 << (code - A);
    else if (code >= 48 && code <= 57) ASCII_BITS[code] = DIGIT_BIT;
    else if (" .-_/\\".indexOf(String.fromCharCode(code)) >= 0) ASCII_BITS[code] = SEPARATOR_BIT;
    else ASCII_BITS[code] = OTHER_ASCII_BIT;
  }
  function bitOf(c) {
    if (c < 128) return ASCII_BITS[c];
    return c < 0x250 ? LATIN_BIT : OTHER_BIT;
  }
  // The bits of every character of `text` (UTF-16 code units, as indexOf compares them).
  function letterMask(text) {
    var mask = 0;
    for (var i = 0; i < text.length; i++) mask |= bitOf(text.charCodeAt(i));
    return mask;
  }
  // The letter a–z that `word` is, if it is one letter and nothing else; else -1.
  function soleLetter(word) {
    if (word.length !== 1) return -1;
    var c = word.charCodeAt(0);
    return c >= A && c < A + 26 ? c : -1;
  }

  // Kinds as small numbers, in the order first met; counted per search in a small typed array.
  var kindIds = Object.create(null);
  var kindNames = [];
  function kindId(kind) {
    var id = kindIds[kind];
    if (id === undefined) {
      id = kindIds[kind] = kindNames.length;
      kindNames.push(kind);
    }
    return id;
  }

  // Every kind an item can have (kindKey's answers), numbered before any search.
  Object.keys(sv.KIND_LABEL).forEach(kindId);
  // The number of a kind already met, or -2 for one no item has (so a filter by it keeps nothing).
  function knownKindId(kind) {
    var id = kindIds[kind];
    return id === undefined ? -2 : id;
  }

  // Dates change under a listed item (a picked file's date read later, or on preview): the page says
  // so, and every list's dates are read again before the next search over it.
  var datesRead = 0;
  function datesChanged() {
    datesRead++;
  }

  // Lists grow in place (a folder being walked); any other change makes a new list. A list gets its
  // columns on its second search, so lists made afresh for every search never pay for them; `now`: a
  // list known to stay gets them at once.
  var columnsOf = new WeakMap();
  var NO_DATE = -Infinity;
  function columnsFor(list, adjustment, now) {
    if (list.length < COLUMNS_FROM) return null;
    var columns = columnsOf.get(list);
    if (!columns && !now) {
      columnsOf.set(list, { built: -1 });
      return null;
    }
    if (!columns || columns.built < 0) {
      columns = newColumns(list.length);
      columnsOf.set(list, columns);
    }
    if (columns.built < list.length) extend(columns, list, adjustment);
    if (columns.dates !== datesRead) readDates(columns, list);
    return columns;
  }
  function newColumns(room) {
    return {
      built: 0, dates: datesRead, path: new Int32Array(room), name: new Int32Array(room), first: new Uint16Array(room),
      nameLength: new Uint32Array(room), length: new Uint32Array(room), kind: new Uint8Array(room),
      time: new Float64Array(room), adjust: new Float64Array(room)
    };
  }
  function grown(columns, size) {
    if (columns.path.length >= size) return columns;
    var bigger = newColumns(Math.max(size, 2 * columns.path.length));
    ["path", "name", "first", "nameLength", "length", "kind", "time", "adjust"].forEach(function (key) {
      bigger[key].set(columns[key].subarray(0, columns.built));
    });
    bigger.built = columns.built;
    bigger.dates = columns.dates;
    return bigger;
  }
  function extend(columns, list, adjustment) {
    var room = grown(columns, list.length);
    if (room !== columns) {
      Object.assign(columns, room);
    }
    for (var i = columns.built; i < list.length; i++) {
      var item = list[i];
      columns.path[i] = letterMask(item.lp);
      columns.name[i] = letterMask(item.ln);
      columns.first[i] = item.ln.length ? item.ln.charCodeAt(0) : 0;
      columns.nameLength[i] = item.ln.length;
      columns.length[i] = item.n.length;
      columns.kind[i] = kindId(kindKey(item));
      columns.time[i] = dateOf(item);
      columns.adjust[i] = item.native && item.s === "files" ? adjustment(item) : NaN;
    }
    columns.built = list.length;
  }
  // An item's date, or NO_DATE for none.
  function dateOf(item) {
    return item.t != null ? item.t : NO_DATE;
  }
  function readDates(columns, list) {
    for (var i = 0; i < columns.built; i++) columns.time[i] = dateOf(list[i]);
    columns.dates = datesRead;
  }

  Object.assign(sv, { NO_DATE, letterMask, soleLetter, kindId, knownKindId, kindNames, datesChanged, columnsFor });
})(window.Sorvane);
