// The made-up demo computer. A fixed seed makes every visitor see the same files, pages and programs.
(function () {
  if (window.performance && performance.mark) performance.mark("sv-script-start");
  var NOW = Date.UTC(2026, 9, 8, 9, 30); // the demo computer's clock: 8 October 2026, 09:30 UTC
  var DAY = 86400000;
  var HOUR = 3600000;

  // Mulberry32: tiny, fast and the same on every engine.
  function mulberry32(seed) {
    var a = seed | 0;
    return function () {
      a = (a + 0x6d2b79f5) | 0;
      var t = Math.imul(a ^ (a >>> 15), 1 | a);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }
  var rnd = mulberry32(20261008);
  function pick(list) {
    return list[Math.floor(rnd() * list.length)];
  }
  function weighted(table) {
    var total = 0;
    var i;
    for (i = 0; i < table.length; i++) total += table[i][1];
    var r = rnd() * total;
    for (i = 0; i < table.length; i++) {
      r -= table[i][1];
      if (r < 0) return table[i][0];
    }
    return table[table.length - 1][0];
  }
  // Recent things are more common than old ones: the power skews the draw towards now.
  function ageFrom(clock, maxDays) {
    return clock - Math.floor(Math.pow(rnd(), 2.2) * maxDays * DAY) - Math.floor(rnd() * DAY);
  }

  var SOURCES = {
    local: "Local disk",
    external: "External drive",
    network: "Network share",
    cloud: "Cloud sync",
    history: "Browser history",
    tabs: "Open tabs",
    proc: "Processes"
  };

  var FOLDERS = {
    local: [
      "Users/alex/Documents",
      "Users/alex/Documents/Finance",
      "Users/alex/Documents/Work",
      "Users/alex/Documents/University",
      "Users/alex/Downloads",
      "Users/alex/Desktop",
      "Users/alex/Pictures/2026/Goa",
      "Users/alex/Projects/atlas/src",
      "Users/alex/Music",
      "Users/alex/Movies"
    ],
    external: [
      "Volumes/BACKUP-2TB/Archive/2024",
      "Volumes/BACKUP-2TB/Archive/2025",
      "Volumes/BACKUP-2TB/Photos",
      "Volumes/USB-STICK/Transfer"
    ],
    network: [
      "Shares/finance-nas/Team/Reports",
      "Shares/finance-nas/Team/Invoices",
      "Shares/media-nas/Video"
    ],
    cloud: [
      "Cloud/Drive/Shared with me",
      "Cloud/Drive/Personal",
      "Cloud/Photos/Camera Uploads"
    ]
  };

  var KIND_MIX = [["doc", 3], ["data", 2], ["img", 2], ["media", 1], ["code", 1], ["arch", 1]];
  var SOURCE_MIX = [["local", 0.62], ["external", 0.14], ["network", 0.12], ["cloud", 0.12]];
  var EXTS = {
    doc: ["pdf", "docx", "md", "txt", "pptx", "odt"],
    data: ["xlsx", "csv", "json", "ods"],
    img: ["jpg", "png", "heic", "webp"],
    media: ["mp4", "mov", "mp3", "m4a"],
    code: ["js", "py", "ts", "sh", "go"],
    arch: ["zip", "tar.gz", "7z"]
  };
  var TYPICAL_SIZE = { doc: 4e5, data: 9e5, img: 4e6, media: 2e8, code: 2e4, arch: 6e7 };
  var TOPICS = [
    "budget", "invoice", "roadmap", "contract", "tax-return", "meeting-notes", "project-atlas",
    "resume", "lease", "insurance", "travel-plan", "receipts", "payslip", "presentation",
    "holiday-photos", "recipe", "report", "proposal", "timesheet", "quarterly-review"
  ];
  var CODE_NAMES = ["index", "utils", "search", "budget-calc", "parser", "main", "config", "report"];

  function titleCase(topic) {
    return topic
      .split("-")
      .map(function (w) {
        return w.charAt(0).toUpperCase() + w.slice(1);
      })
      .join("_");
  }
  function inWords(topic) {
    return topic.split("-").join(" ");
  }
  function year() {
    return 2023 + Math.floor(rnd() * 4);
  }

  function fileName(kind) {
    var ext = pick(EXTS[kind]);
    if (kind === "code") return pick(CODE_NAMES) + "." + ext;
    if (kind === "img" && rnd() < 0.5) return "IMG_" + (1000 + Math.floor(rnd() * 9000)) + "." + ext;
    var topic = pick(TOPICS);
    var style = Math.floor(rnd() * 4);
    if (style === 0) return titleCase(topic) + "_" + year() + "." + ext;
    if (style === 1) return topic + "-" + year() + (rnd() < 0.4 ? "-v" + (2 + Math.floor(rnd() * 4)) : "") + "." + ext;
    if (style === 2) return topic + (rnd() < 0.5 ? " (final)" : " copy") + "." + ext;
    var month = 1 + Math.floor(rnd() * 12);
    return year() + "-" + (month < 10 ? "0" : "") + month + " " + inWords(topic) + "." + ext;
  }

  var items = [];
  function add(n, folder, s, k, z, t) {
    items.push({ n: n, p: folder + "/" + n, s: s, src: SOURCES[s], k: k, z: z, t: t, demo: true });
  }

  // 2600 everyday files spread over the four storage lanes.
  for (var i = 0; i < 2600; i++) {
    var source = weighted(SOURCE_MIX);
    var kind = weighted(KIND_MIX);
    var folder = pick(FOLDERS[source]);
    var name = fileName(kind);
    var size = Math.round(TYPICAL_SIZE[kind] * (0.05 + rnd() * 1.6));
    add(name, folder, source, kind, size, ageFrom(NOW, 900));
  }

  // Five sure hits, so that "budget" tells a story across every lane.
  add("Budget_2026.xlsx", "Users/alex/Documents/Finance", "local", "data", 182344, NOW - 2 * DAY);
  add("Budget_2026 (1).xlsx", "Users/alex/Downloads", "local", "data", 181002, NOW - 9 * DAY);
  add("Budget_2026.xlsx", "Volumes/BACKUP-2TB/Archive/2024", "external", "data", 176310, NOW - 120 * DAY);
  add("Budget_2026_team.xlsx", "Shares/finance-nas/Team/Reports", "network", "data", 240512, NOW - 4 * DAY);
  add("Budget 2026 draft.xlsx", "Cloud/Drive/Shared with me", "cloud", "data", 151201, NOW - 30 * DAY);

  // Web pages: one history entry each, an open tab at even odds, then older visits.
  var PAGES = [
    ["sheets.example.com", "Budget 2026 – shared sheet"],
    ["mail.example.com", "Inbox – invoice reminders"],
    ["wiki.atlas.example", "Project Atlas roadmap"],
    ["tax.gov.example", "Tax return checklist"],
    ["fly.example", "Flight to Goa – booking"],
    ["homes.example", "Apartment lease – signed copy"],
    ["meet.example.com", "Team meeting notes – March"],
    ["photos.example.com", "Goa 2026 – shared album"],
    ["cover.example", "Insurance claim status"],
    ["cook.example", "Lentil dal – weeknight recipe"]
  ];
  var BROWSERS = [
    ["Chrome", "Work profile"],
    ["Firefox", "default-release"],
    ["Edge", "Personal"],
    ["Safari", "Default"]
  ];
  function webItem(s, place, host, title, t) {
    items.push({ n: title, p: place + "/" + host + "/" + title, s: s, src: SOURCES[s], k: "web", z: 0, t: t, demo: true });
  }
  PAGES.forEach(function (page) {
    var browser = pick(BROWSERS);
    webItem("history", browser[0] + "/" + browser[1], page[0], page[1], ageFrom(NOW, 60));
    if (rnd() < 0.5) {
      webItem("tabs", browser[0] + "/Window 1", page[0], page[1], NOW - Math.floor(rnd() * 3 * HOUR));
    }
  });
  for (var h = 0; h < 160; h++) {
    var visit = pick(PAGES);
    var by = pick(BROWSERS);
    var title = inWords(pick(TOPICS)) + " – " + visit[0];
    webItem("history", by[0] + "/" + by[1], visit[0], title, ageFrom(NOW, 180));
  }

  // Running programs, the way a task manager lists them.
  ["Code Helper", "Spreadsheet", "Terminal", "syncd", "Photos", "budget-sync"].forEach(function (prog) {
    var n = prog + " · pid " + (300 + Math.floor(rnd() * 9000));
    items.push({ n: n, p: "alex/" + n, s: "proc", src: SOURCES.proc, k: "proc", z: 0, t: NOW - Math.floor(rnd() * 5 * HOUR), demo: true });
  });

  window.SV_DEMO = { items: items, sources: SOURCES, now: NOW };
  if (window.performance && performance.mark) performance.mark("sv-demo-ready");
})();
