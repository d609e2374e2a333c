// The preview drawer: what the core or the browser reads from one file, shown and not kept.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, PREVIEW_MAX = sv.PREVIEW_MAX, IMAGE_MAX = sv.IMAGE_MAX, KIND_NAME = sv.KIND_NAME,
    state = sv.state, html = sv.html, setHtml = sv.setHtml, fmtSize = sv.fmtSize, fmtDate = sv.fmtDate, toast = sv.toast, $ = sv.$,
    kindKey = sv.kindKey, isBinItem = sv.isBinItem;

  // ---- Preview drawer -----------------------------------------------------------------------------
  function canPreview(item) {
    if (kindKey(item) === "folder" || isBinItem(item)) return false;
    return !!(item.demo || item.h || item.file || (item.native && item.s === "files"));
  }
  function canRestore(item) {
    if (!isBinItem(item)) return false;
    return !!(item.demo || (item.id && state.nativeStatus && state.nativeStatus.can_restore));
  }
  function kindName(item) {
    return KIND_NAME[item.k] && item.k !== "all" ? KIND_NAME[item.k] : "File";
  }
  function openPreview(item) {
    closePreview();
    state.openItem = item;
    $("pvReveal").hidden = true;
    if (item.pb) setHtml($("pvName"), sv.markedBytes(sv.lastSeg(item.pb)));
    else $("pvName").textContent = item.n;
    $("pvDot").className = "pv-dot k-" + kindKey(item);
    if (item.pb && !item.url) setHtml($("pvPath"), sv.markedBytes(item.pb));
    else $("pvPath").textContent = item.url || item.p;
    var facts = [["Kind", kindName(item)], ["Where", item.src + (item.demo ? " (demo)" : "")]];
    if (["web", "proc", "folder"].indexOf(item.k) < 0) facts.push(["Size", fmtSize(item.z)]);
    facts.push([item.k === "web" ? "Last visit" : item.k === "proc" ? "Started" : "Modified", fmtDate(item.t)]);
    setHtml($("pvMeta"), html`${facts.map(function (f) {
      return html`<div><dt>${f[0]}</dt><dd>${f[1]}</dd></div>`;
    })}`);
    setHtml($("pvBody"), html`<div class="spinner" role="img" aria-label="Reading"></div>`);
    $("pvFoot").textContent = "";
    $("preview").hidden = false;
    document.body.classList.add("pv-open");
    sv.addRecent(state.q.trim());
    if (item.demo) return demoPreview(item);
    if (item.native && item.s === "files") $("pvReveal").hidden = false;
    if (item.native) nativePreview(item);
    else browserPreview(item);
  }
  function closePreview() {
    if (state.objectUrl) {
      URL.revokeObjectURL(state.objectUrl);
      state.objectUrl = null;
    }
    $("pvBody").textContent = "";
    $("preview").hidden = true;
    document.body.classList.remove("pv-open");
    state.openItem = null;
  }
  var NO_PREVIEW = "No preview for this kind of file. Sorvane only reads text and images, so the details above are all there is.";
  function showMessage(message) {
    setHtml($("pvBody"), html`<p class="pv-msg">${message}</p>`);
  }
  function showText(text, look) {
    var pre = document.createElement("pre");
    if (look) pre.className = look;
    pre.textContent = text;
    $("pvBody").textContent = "";
    $("pvBody").appendChild(pre);
  }
  function showImage(src, alt) {
    var img = document.createElement("img");
    img.alt = alt;
    img.src = src;
    $("pvBody").textContent = "";
    $("pvBody").appendChild(img);
  }
  // The foot line counts what was read, for the privacy checks; nothing read, nothing counted.
  function foot(read, size, started, note) {
    if (!read) {
      $("pvFoot").textContent = "Nothing was read from inside this file.";
      return;
    }
    state.reads++;
    state.readBytes += read;
    $("pvFoot").textContent =
      "Read " + fmtSize(read) + " of " + fmtSize(size) + " in " + (performance.now() - started).toFixed(1) + " ms" + (note ? ", " + note : "") +
      ". Kept in this tab only and cleared when you close the preview.";
  }
  // The core reads the file; an answer for an item that is no longer open is dropped.
  function nativePreview(item) {
    var started = performance.now();
    NATIVE.preview(item.p, item.pb).then(
      function (answer) {
        if (state.openItem !== item) return;
        showAnswer(item, answer, started);
      },
      function (error) {
        if (state.openItem !== item) return;
        showMessage("Could not open this file: " + error + ". It may have moved, or you may not have permission.");
      }
    );
  }
  function showAnswer(item, answer, started) {
    var read = answer.read || 0;
    if (answer.kind === "empty") {
      showMessage("This file is empty.");
      read = 0;
    } else if (answer.kind === "none") {
      showMessage(answer.body ? answer.body : NO_PREVIEW);
      read = 0;
    } else if (answer.kind === "image") {
      showImage(answer.body, "Preview of " + item.n);
    } else if (answer.kind === "binary") {
      showText("Binary file. First 512 bytes as hex:\n\n" + answer.body, "hex");
    } else {
      showText(answer.body + (answer.size > PREVIEW_MAX ? "\n\n… preview stops at 64 KB" : ""));
    }
    answer.body = null; // the page keeps no copy of what it showed
    foot(read, answer.size, started, answer.kind === "image" ? "whole image, shown locally" : "");
  }
  function demoPicture(name) {
    var h = (name.length * 37) % 360;
    var svg =
      '<svg xmlns="http://www.w3.org/2000/svg" width="640" height="420" viewBox="0 0 640 420">' +
      '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="hsl(' + h + ',70%,60%)"/>' +
      '<stop offset="1" stop-color="hsl(' + ((h + 80) % 360) + ',70%,45%)"/></linearGradient></defs>' +
      '<rect width="640" height="420" fill="url(#g)"/><circle cx="470" cy="130" r="54" fill="#fff" fill-opacity="0.55"/>' +
      '<path d="M0 420 L210 210 L330 330 L430 250 L640 420 Z" fill="#000" fill-opacity="0.25"/></svg>';
    return "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
  }
  function demoPreview(item) {
    setTimeout(function () {
      if (state.openItem !== item) return;
      var when = fmtDate(item.t);
      var parts = item.p.split("/");
      if (item.k === "img") {
        showImage(demoPicture(item.n), "Demo image");
      } else if (item.k === "web") {
        showText(
          "Browser history entry (demo)\n\nTitle:    " + item.n + "\nAddress:  https://" + (parts[2] || "") + "/…\nBrowser:  " + parts[0] + ", " + (parts[1] || "") +
          "\nVisited:  " + when + "\n\nThe desktop app reads this from the browser's own history file, read-only.\nIt never opens the page."
        );
      } else if (item.k === "proc") {
        showText("Running process (demo)\n\n" + item.n + "\nOwner:    alex\nStarted:  " + when + "\n\nThe desktop app lists processes the way a task manager does.\nIt never reads their memory.");
      } else if (item.k === "media" || item.k === "arch") {
        showMessage(NO_PREVIEW);
      } else if (item.k === "data") {
        var rows = ["Category,Q1,Q2,Q3,Q4"];
        ["Rent", "Payroll", "Software", "Travel", "Marketing", "Hardware", "Training", "Misc"].forEach(function (cat, i) {
          var cells = [cat];
          for (var q = 1; q <= 4; q++) cells.push(((i + 3) * 1371 * q) % 9000 + 500);
          rows.push(cells.join(","));
        });
        showText(rows.join("\n"));
      } else {
        var title = item.n.replace(/\.[^.]*$/, "").replace(/[_-]/g, " ");
        showText(
          "# " + title + "\n\nDemo content. This file does not exist; it lives in a made-up computer\nso you can see what a preview looks like before choosing a real folder.\n\n" +
          "- Owner: Alex\n- Last edited: " + when + "\n- Status: draft\n\nIn a real folder, Preview reads at most the first 64 KB of one file,\nshows it here, and keeps nothing."
        );
      }
      $("pvFoot").textContent = "Demo content, made up on the spot. Nothing on your device was read.";
    }, 60);
  }
  function copyPath(item) {
    var text = item.url || item.p;
    var what = item.url ? "Address" : "Path";
    var shown = function () {
      toast(text);
    };
    if (!navigator.clipboard || !navigator.clipboard.writeText) return shown();
    navigator.clipboard.writeText(text).then(function () {
      toast(what + " copied 📋");
    }, shown);
  }
  function handoff(item) {
    if (!NATIVE) return;
    var request = item.url ? NATIVE.reveal(null, item.url) : NATIVE.reveal(item.p, null, item.pb);
    request.then(
      function () {
        toast(item.url ? "Opened in your browser 🌐" : "Showing it in your file manager 📂");
      },
      function (error) {
        toast("Could not hand off: " + error);
      }
    );
  }

  // ---- Preview drawer: browser reads of picked files ----------------------------------------------
  // The browser-only build reads a picked file itself, through the handle or file object the user
  // handed over; the bytes stay in the page only until they are on screen.
  var IMAGE_TYPES = ["image/png", "image/jpeg", "image/jpg", "image/gif", "image/webp", "image/avif", "image/bmp", "image/svg+xml", "image/x-icon"];
  var TEXT_EXT = new RegExp(
    "\\.(txt|md|markdown|csv|tsv|json|xml|yaml|yml|toml|ini|cfg|conf|log|js|mjs|cjs|ts|tsx|jsx|py|rs|go|java|kt|swift|c|h|cpp|hpp|cs|rb|php|" +
      "html|htm|css|scss|sh|bash|zsh|ps1|lua|sql|vue|svelte|env|gitignore|dockerfile|makefile|rtf|tex|srt|vtt)$",
    "i"
  );
  var BINARY_PROBE = 4096;
  var HEX_BYTES = 512;

  function hexByte(b) {
    return (b < 16 ? "0" : "") + b.toString(16);
  }
  function hexdump(bytes) {
    var out = "";
    for (var offset = 0; offset < bytes.length; offset += 16) {
      var hex = [];
      var chars = "";
      for (var i = offset; i < Math.min(offset + 16, bytes.length); i++) {
        hex.push(hexByte(bytes[i]));
        chars += bytes[i] >= 32 && bytes[i] <= 126 ? String.fromCharCode(bytes[i]) : ".";
      }
      var line = hex.join(" ");
      while (line.length < 48) line += " ";
      out += ("00000" + offset.toString(16)).slice(-6) + "  " + line + "  " + chars + "\n";
    }
    return out;
  }
  function isNotFound(error) {
    return !!error && error.name === "NotFoundError";
  }

  function browserPreview(item) {
    var started = performance.now();
    var opening = item.file ? Promise.resolve(item.file) : item.h.getFile();
    opening
      .then(function (file) {
        if (state.openItem !== item) return;
        if (item.z == null) {
          item.z = file.size;
          item.t = file.lastModified;
          sv.datesChanged();
        }
        if (file.size === 0) {
          showMessage("This file is empty.");
          return foot(0, 0, started);
        }
        var type = (file.type || "").toLowerCase();
        if ((type.indexOf("image/") === 0 || item.k === "img") && IMAGE_TYPES.indexOf(type) >= 0) return showPickedImage(item, file, started);
        if (item.k === "media" || item.k === "arch" || /pdf|officedocument|msword|zip/.test(type)) {
          showMessage(NO_PREVIEW);
          return foot(0, file.size, started);
        }
        return file.slice(0, PREVIEW_MAX).arrayBuffer().then(function (buffer) {
          if (state.openItem !== item) return new Uint8Array(buffer).fill(0);
          showPickedBytes(item, file, new Uint8Array(buffer), started);
        });
      })
      .catch(function (error) {
        if (isNotFound(error)) {
          sv.dropItem(item);
          if (state.openItem === item) showMessage("This file no longer exists, so it has been removed from your results.");
          sv.search();
          return;
        }
        if (state.openItem !== item) return;
        showMessage("The browser would not let Sorvane open this file (" + ((error && error.name) || "error") + "). It may have moved, or access was withdrawn.");
      });
  }
  function showPickedImage(item, file, started) {
    if (file.size > IMAGE_MAX) {
      showMessage("Image is " + fmtSize(file.size) + ". Previews stop at " + fmtSize(IMAGE_MAX) + ", so nothing was read.");
      return foot(0, file.size, started);
    }
    state.objectUrl = URL.createObjectURL(file);
    var img = document.createElement("img");
    img.alt = "Preview of " + item.n;
    img.onload = function () {
      if (state.openItem === item) foot(file.size, file.size, started, "whole image, shown locally");
    };
    img.onerror = function () {
      if (state.openItem === item) showMessage("This image format cannot be shown by your browser.");
    };
    img.src = state.objectUrl;
    $("pvBody").textContent = "";
    $("pvBody").appendChild(img);
  }
  // A zero byte early on marks a binary file, unless its name says it is text.
  function showPickedBytes(item, file, bytes, started) {
    var zeros = 0;
    for (var i = 0; i < Math.min(BINARY_PROBE, bytes.length); i++) if (bytes[i] === 0) zeros++;
    if (zeros && !TEXT_EXT.test(item.n)) {
      showText("Binary file. First " + HEX_BYTES + " bytes as hex:\n\n" + hexdump(bytes.subarray(0, HEX_BYTES)), "hex");
    } else {
      var text = new TextDecoder("utf-8").decode(bytes);
      showText(file.size > PREVIEW_MAX ? text + "\n\n… preview stops at 64 KB" : text);
    }
    bytes.fill(0);
    foot(bytes.length, file.size, started);
  }

  Object.assign(sv, { canPreview, canRestore, openPreview, closePreview, copyPath, handoff, isNotFound });
})(window.Sorvane);
