// The browser-only build's picked folders: listed into memory, checked against the disk while shown.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, ITEM_CAP = sv.ITEM_CAP, SKIP_DIRS = sv.SKIP_DIRS, state = sv.state, nf = sv.nf,
    html = sv.html, kindOf = sv.kindOf, toast = sv.toast, $ = sv.$, prep = sv.prep;

  // ---- Browser-only build: picked folders ----------------------------------------------------------
  // A picked folder is listed into memory: names first, so search works the moment a name is seen,
  // then sizes and dates in batches. Removing the folder stops either loop at its next step.
  var WALK_YIELD_MS = 250;
  var METADATA_BATCH = 200;

  function chooseFolderWeb() {
    sv.askConsent({
      icon: "📂",
      title: "Let Sorvane look in a folder on this device?",
      reads: [
        html`Your browser's folder picker opens next. <b>Sorvane sees only the folder you pick</b>, and only until you close this tab`,
        html`<b>File and folder names, sizes and dates</b> inside it`
      ],
      allow: "Allow and search"
    }).then(function (allowed) {
      if (allowed) addFolder();
    });
  }
  function addFolder() {
    if (typeof window.showDirectoryPicker === "function") {
      window.showDirectoryPicker({ mode: "read" }).then(walkHandle, function (error) {
        if (error && error.name === "AbortError") return;
        toast("Could not open that folder: " + (error && error.message ? error.message : String(error)));
      });
      return;
    }
    $("dirInput").click();
  }
  function newFolder(name) {
    var folder = { id: ++state.picked.lastId, name: name, items: [], done: false, cancelled: false };
    state.folders.push(folder);
    sv.setScope({ type: "folder", id: folder.id });
    sv.renderFolders();
    sv.renderScope();
    return folder;
  }
  function findFolder(id) {
    return state.folders.find(function (f) {
      return f.id === id;
    });
  }
  // `keepHidden` is the switch as it stood when the folder was picked: turning it on later changes
  // nothing for folders already listed.
  function skipDir(name, keepHidden) {
    if (keepHidden) return false;
    return SKIP_DIRS.indexOf(name) >= 0 || name.charAt(0) === ".";
  }
  function folderItem(folder, name, path, isFolder) {
    return prep({ n: name, p: path, s: "folder", src: "Your folder · " + folder.name, k: isFolder ? "folder" : kindOf(name), z: null, t: null });
  }
  function nextTurn() {
    return new Promise(function (resolve) {
      setTimeout(resolve, 0);
    });
  }
  // While a folder grows: a search shows the new names when there is a query, else the scope line counts.
  function folderGrew() {
    sv.renderFolders();
    if (state.q.trim()) sv.scheduleSearch();
    else sv.renderScope();
  }
  function readyText(folder) {
    return "Ready 😊 " + nf(folder.items.length) + " items from “" + folder.name + "”.";
  }

  async function walkHandle(root) {
    var folder = newFolder(root.name);
    var keepHidden = state.includeHidden;
    var stack = [[root, root.name]];
    var drawn = performance.now();
    var failed = false;
    try {
      while (stack.length && !folder.cancelled) {
        var top = stack.pop();
        for await (var entry of top[0].values()) {
          if (folder.cancelled) break;
          var path = top[1] + "/" + entry.name;
          if (entry.kind === "directory") {
            if (skipDir(entry.name, keepHidden)) continue;
            stack.push([entry, path]);
            folder.items.push(folderItem(folder, entry.name, path, true));
          } else {
            if (!keepHidden && entry.name.charAt(0) === ".") continue;
            var item = folderItem(folder, entry.name, path, false);
            item.h = entry;
            folder.items.push(item);
          }
          if (folder.items.length >= ITEM_CAP) {
            stack.length = 0;
            toast("Stopped at " + nf(ITEM_CAP) + " items to keep memory bounded.");
            break;
          }
          if (performance.now() - drawn > WALK_YIELD_MS) {
            folderGrew();
            await nextTurn();
            drawn = performance.now();
          }
        }
      }
    } catch (error) {
      failed = true;
      if (!folder.cancelled) toast("Some sub-folders could not be read: " + (error && error.message ? error.message : String(error)));
    }
    if (folder.cancelled) return;
    folder.done = true;
    sv.prepareList(folder.items);
    folderGrew();
    // After a failed read the folder keeps what was found, and the failure stays on screen.
    if (!failed) toast(readyText(folder) + " Try typing part of a name.");
    fillMetadata(folder);
  }

  async function fillMetadata(folder) {
    var files = folder.items.filter(function (item) {
      return item.h;
    });
    for (var at = 0; at < files.length && !folder.cancelled; at += METADATA_BATCH) {
      await Promise.all(files.slice(at, at + METADATA_BATCH).map(function (item) {
        return item.h.getFile().then(
          function (file) {
            item.z = file.size;
            item.t = file.lastModified;
          },
          function () {
            /* no size or date: the item never passes a size or age filter */
          }
        );
      }));
      sv.datesChanged();
    }
    if (!folder.cancelled && state.q.trim()) sv.scheduleSearch();
  }

  // The folder input hands over every file at once, each with its path inside the picked folder.
  function addFromInput(files) {
    if (!files.length) return;
    var firstPath = files[0].webkitRelativePath || files[0].name;
    var folder = newFolder(firstPath.split("/")[0]);
    var keepHidden = state.includeHidden;
    var listed = new Set();
    for (var i = 0; i < files.length && folder.items.length < ITEM_CAP; i++) {
      var file = files[i];
      var parts = (file.webkitRelativePath || folder.name + "/" + file.name).split("/");
      var skipped = false;
      for (var p = 1; p < parts.length && !skipped; p++) skipped = skipDir(parts[p], keepHidden);
      if (skipped) continue;
      for (var d = 1; d < parts.length - 1 && folder.items.length < ITEM_CAP; d++) {
        var dirPath = parts.slice(0, d + 1).join("/");
        if (listed.has(dirPath)) continue;
        listed.add(dirPath);
        folder.items.push(folderItem(folder, parts[d], dirPath, true));
      }
      if (folder.items.length >= ITEM_CAP) break;
      var item = folderItem(folder, file.name, parts.join("/"), false);
      item.z = file.size;
      item.t = file.lastModified;
      item.file = file;
      folder.items.push(item);
    }
    folder.done = true;
    sv.prepareList(folder.items);
    folderGrew();
    toast(readyText(folder) + " Nothing was uploaded, your browser just calls it that.");
  }
  function onDirInput() {
    var input = $("dirInput");
    var files = Array.prototype.slice.call(input.files || []);
    input.value = ""; // so the same folder can be picked again
    addFromInput(files);
  }

  function removeFolder(id) {
    var folder = findFolder(id);
    if (!folder) return;
    folder.cancelled = true;
    folder.items = [];
    state.folders = state.folders.filter(function (f) {
      return f !== folder;
    });
    if (state.scope.type === "folder" && state.scope.id === id) state.scope = { type: "all" };
    if (state.openItem && !state.openItem.demo) sv.closePreview();
    sv.renderFolders();
    sv.scheduleSearch();
  }
  // Files deleted after the pick leave their folder once the page notices.
  function dropItems(gone) {
    state.folders.forEach(function (folder) {
      folder.items = folder.items.filter(function (item) {
        return !gone.has(item);
      });
    });
    sv.renderFolders();
  }
  function dropItem(item) {
    dropItems(new Set([item]));
  }

  // ---- Picked folders: checking the shown files against the disk -----------------------------------
  // Picked folders are snapshots: the files of the visible rows are looked up (no content is read),
  // and those deleted since the pick leave the results. One batch at a time.
  function verifyVisible() {
    if (NATIVE || state.picked.checking) return;
    var batch = [];
    for (var i = 0; i < state.shown && i < state.results.length; i++) {
      var item = state.results.at(i);
      if (item.h && !item.checked) batch.push(item);
    }
    if (!batch.length) return;
    state.picked.checking = true;
    var gone = new Set();
    Promise.all(batch.map(function (item) {
      return item.h.getFile().then(
        function () {
          item.checked = true;
        },
        function (error) {
          if (sv.isNotFound(error)) gone.add(item);
          else item.checked = true;
        }
      );
    })).then(function () {
      state.picked.checking = false;
      if (!gone.size) return;
      dropItems(gone);
      sv.search();
    });
  }

  Object.assign(sv, { chooseFolderWeb, findFolder, onDirInput, removeFolder, dropItem, verifyVisible });
})(window.Sorvane);
