// Dialogs: opening and closing them, the restore question, the deleted-file help and the consent
// questions.
(function (sv) {
  "use strict";
  var NATIVE = sv.NATIVE, PLACE_ICO = sv.PLACE_ICO, state = sv.state, storeGet = sv.storeGet, storeSet = sv.storeSet,
    html = sv.html, setHtml = sv.setHtml, dirOf = sv.dirOf, lastSeg = sv.lastSeg, binLabel = sv.binLabel, applyBinNames = sv.applyBinNames,
    toast = sv.toast, $ = sv.$, demoBin = sv.demoBin;

  // ---- Restore from the bin ----------------------------------------------------------------------
  function restoreFolder(item) {
    return dirOf(item.p) || item.p;
  }
  function askRestore(item) {
    state.restoring = item;
    $("restoreTitle").textContent = "Put “" + item.n + "” back?";
    $("restoreWhere").textContent = "Back to " + restoreFolder(item);
    $("restoreMsg").hidden = true;
    $("restoreYes").hidden = false;
    $("restoreYes").disabled = false;
    $("restoreNo").textContent = "Cancel";
    openDialog("restore");
    $("restoreNo").focus();
  }
  function doRestore() {
    var item = state.restoring;
    if (!item) return;
    if (item.demo) {
      var bin = demoBin();
      bin.splice(bin.indexOf(item), 1);
      return finishRestore("Demo: “" + item.n + "” is back in " + lastSeg(restoreFolder(item)) + " ♻️ In the desktop app this puts the real file back.");
    }
    $("restoreYes").disabled = true;
    NATIVE.restore([item.id]).then(
      function () {
        state.nativeHits = state.nativeHits.filter(function (hit) {
          return hit !== item;
        });
        state.nativeQ = null; // list the bin again
        finishRestore("“" + item.n + "” is back in " + restoreFolder(item) + " ♻️", item);
      },
      function (error) {
        // The reason stays in the dialog; if the dialog was closed meanwhile, it still reaches the user.
        if (state.restoring !== item) return toast(String(error));
        $("restoreMsg").textContent = String(error);
        $("restoreMsg").hidden = false;
        $("restoreYes").hidden = true;
        $("restoreNo").textContent = "OK";
        $("restoreNo").focus();
      }
    );
  }
  function finishRestore(text, item) {
    if (!item || state.restoring === item) {
      $("restore").close();
      state.restoring = null;
    }
    toast(text);
    sv.search();
  }

  // ---- Deleted-file help ---------------------------------------------------------------------------
  function helpSystem() {
    var status = state.nativeStatus;
    if (status) return status.platform === "windows" ? "windows" : status.platform === "macos" ? "macos" : "linux";
    var seen = (navigator.platform || "") + " " + (navigator.userAgent || "");
    if (/Win/.test(seen)) return "windows";
    if (/Mac|iPhone|iPad/.test(seen)) return "macos";
    if (/Linux|X11|CrOS/.test(seen)) return "linux";
    return "windows";
  }
  function showHelpSystem(system) {
    document.querySelectorAll("#deleted [data-os]").forEach(function (tab) {
      var on = tab.dataset.os === system;
      tab.setAttribute("aria-selected", on ? "true" : "false");
      tab.tabIndex = on ? 0 : -1;
    });
    document.querySelectorAll("#deleted [data-for]").forEach(function (el) {
      el.hidden = el.dataset.for.split(" ").indexOf(system) < 0;
    });
  }
  function searchBinFromHelp() {
    $("deleted").close();
    sv.openBinScope();
  }

  // ---- Dialogs ------------------------------------------------------------------------------------
  // The tour, the privacy checks and the deleted-file help also close on a click on their backdrop.
  var BACKDROP_CLOSES = ["welcome", "verify", "deleted"];
  // While one of these is open, page-wide keys stay with it.
  var HOLDS_KEYS = ["welcome", "verify", "consent", "deleted", "restore"];
  function openDialog(id) {
    var dialog = $(id);
    sv.closeSidebar();
    sv.closeScopeMenu(false);
    applyBinNames();
    if (dialog.open) return;
    dialog.showModal();
    state.dialogs.order = state.dialogs.order.filter(function (d) {
      return d !== dialog;
    }).concat([dialog]);
    dialog.addEventListener("close", sv.keepToastInSight, { once: true });
    sv.keepToastInSight();
  }
  function topDialog() {
    var order = state.dialogs.order;
    for (var i = order.length - 1; i >= 0; i--) if (order[i].open) return order[i];
    return null;
  }
  function dialogHoldsKeys() {
    return HOLDS_KEYS.some(function (id) {
      return $(id).open;
    });
  }
  function anyDialogOpen() {
    return !!document.querySelector("dialog[open]");
  }
  function openDeleted() {
    showHelpSystem(helpSystem());
    openDialog("deleted");
  }
  function chooseFolder() {
    if (NATIVE) return sv.pickFolderDesktop();
    sv.chooseFolderWeb();
  }
  function wireDialogs() {
    document.querySelectorAll("dialog").forEach(function (dialog) {
      dialog.addEventListener("click", function (event) {
        if (event.target === dialog && BACKDROP_CLOSES.indexOf(dialog.id) >= 0) dialog.close();
      });
    });
    document.querySelectorAll(".dlg-close").forEach(function (button) {
      button.addEventListener("click", function () {
        button.closest("dialog").close();
      });
    });
    [["wSkip", "welcome"], ["consentNo", "consent"], ["newOk", "whatsNew"], ["restoreNo", "restore"], ["clConfirmNo", "clConfirm"]].forEach(function (pair) {
      $(pair[0]).addEventListener("click", function () {
        $(pair[1]).close();
      });
    });
  }

  // ---- Dialogs: consent questions -----------------------------------------------------------------
  // One dialog asks every question. A consent lasts for the session; only searching this computer can
  // be remembered, under "sv.consent".
  function hasConsent(key) {
    return state.consented.has(key) || (key === "everywhere" && storeGet("sv.consent") === "everywhere");
  }
  var ASKS_AGAIN = "It asks again the next time you open Sorvane";
  // question: key, icon, title, where, reads (lines of text or markup), remember, promises, allow.
  function askConsent(question) {
    if (state.dialogs.consentAnswer) state.dialogs.consentAnswer(false, true);
    var dialog = $("consent");
    $("consentIcon").textContent = question.icon || "💾";
    $("consentTitle").textContent = question.title || "Allow Sorvane to look here?";
    $("consentWhere").textContent = question.where || "";
    $("consentWhere").hidden = !question.where;
    setHtml($("consentReads"), html`${(question.reads || []).map(function (line) {
      return html`<li>${line}</li>`;
    })}`);
    $("consentRememberRow").hidden = !question.remember;
    $("consentRemember").checked = true;
    $("consentPromises").hidden = question.promises === false;
    $("consentYes").textContent = question.allow || "Allow and search";
    return new Promise(function (resolve) {
      var allowed = false;
      var onYes = function () {
        allowed = true;
        dialog.close();
      };
      // A newer question replaces an open one in the same dialog, which then stays open.
      var finish = function (answer, replaced) {
        $("consentYes").removeEventListener("click", onYes);
        dialog.removeEventListener("close", onClose);
        state.dialogs.consentAnswer = null;
        if (!replaced && dialog.open) dialog.close();
        if (answer && question.key) state.consented.add(question.key);
        if (answer && question.key && question.remember && $("consentRemember").checked) storeSet("sv.consent", question.key);
        resolve(answer);
      };
      // "Not now", Escape and the Allow button all end in the dialog closing.
      var onClose = function () {
        finish(allowed);
      };
      state.dialogs.consentAnswer = finish;
      $("consentYes").addEventListener("click", onYes);
      dialog.addEventListener("close", onClose);
      openDialog("consent");
      // The question opens on its heading, never on a button: keys typed for the search field (a
      // space, Enter) must not answer it. Only a deliberate press on a button does.
      $("consentTitle").focus();
    });
  }
  // What the question for this computer reads, as this computer's status says: where the file names
  // come from, and only the sources that are there.
  function everywhereReads(status) {
    var sources = {};
    ((status && status.sources) || []).forEach(function (source) {
      sources[source.id] = source;
    });
    var files = sources.files;
    var fromIndex = files && /^system index/.test(files.mode || "");
    var where = !files ? " on this computer"
      : fromIndex ? " on this computer and connected drives, from the search index your system already keeps"
      : " in your home folder: this computer keeps no search index, so Sorvane lists it into memory only, never written to disk";
    var reads = [html`<b>File and folder names, sizes and dates</b>${where}`];
    if (!status || (sources.history && sources.history.available)) {
      reads.push(html`<b>Your browsers' history</b>, read-only. Private windows keep none, so they are never seen`);
    }
    if (!status || (sources.proc && sources.proc.available)) {
      reads.push(html`<b>Names of running apps</b>, the way a task manager shows them`);
    }
    if (sources.tabs && sources.tabs.available) reads.push(html`<b>Open tabs</b>, only if you add the Sorvane Tabs extension`);
    return reads;
  }
  // The status usually arrives before the question; when it has not, it is asked for first, and a
  // failed request leaves out what only the status can tell.
  function statusForQuestion() {
    if (state.nativeStatus || !NATIVE) return Promise.resolve(state.nativeStatus);
    return sv.freshStatus();
  }
  function askEverywhere() {
    state.askedEverywhere = true;
    statusForQuestion().then(function (status) {
      return askConsent({
        key: "everywhere",
        icon: "💻",
        title: "Allow Sorvane to search this computer?",
        remember: true,
        reads: everywhereReads(status)
      });
    }).then(function (allowed) {
      state.askedEverywhere = undefined;
      $("q").focus();
      if (!allowed) return sv.renderScope();
      sv.refreshNative();
      toast("Thanks 😊 Searching this computer now.");
    });
  }
  function askBin() {
    var bin = binLabel();
    return askConsent({
      key: "trash",
      icon: "🗑️",
      title: "Allow Sorvane to look in your " + bin + "?",
      promises: false,
      allow: "Allow and look",
      reads: [
        html`<b>Names, original folders, sizes and deletion dates</b> of what is in your ${bin}, read live and never copied`,
        html`<b>Only your own ${bin}.</b> Other accounts on this computer stay out of reach, and no administrator rights are asked for`,
        html`<b>Nothing is restored until you press Restore and confirm</b>, and nothing is ever overwritten`,
        ASKS_AGAIN
      ]
    });
  }
  function placeWhat(place) {
    if (place.kind === "usb" || place.kind === "drive") return "drive";
    return place.kind === "network" ? "network drive" : "folder";
  }
  function askPlace(place) {
    return askConsent({
      key: "place:" + place.path,
      icon: PLACE_ICO[place.kind] || "📁",
      title: "Allow Sorvane to look in “" + place.label + "”?",
      where: place.path,
      reads: [
        html`<b>File and folder names, sizes and dates</b> in this ${placeWhat(place)}${
          place.indexed ? ", from the search index your system already keeps" : ", listed into memory only, never written to disk"}`,
        ASKS_AGAIN
      ]
    });
  }
  function askPickFolder() {
    return askConsent({
      icon: "📂",
      title: "Choose a folder for Sorvane to search?",
      reads: [
        html`Your system's folder picker opens next. <b>Sorvane sees only the folder you pick</b>`,
        html`<b>File and folder names, sizes and dates</b> inside it, listed into memory only, never written to disk`
      ]
    });
  }

  Object.assign(sv, { askRestore, doRestore, showHelpSystem, searchBinFromHelp, openDialog, topDialog, dialogHoldsKeys,
    anyDialogOpen, openDeleted, chooseFolder, wireDialogs, hasConsent, askConsent, askEverywhere, askBin, askPlace,
    askPickFolder });
})(window.Sorvane);
