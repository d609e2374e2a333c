// Picked folders for page tests. On disk for the folder input (`writeTree`, then setInputFiles), and in
// the page's private file system for the directory picker: `pickerInPage` (an `init` option of the
// harness) makes showDirectoryPicker hand over a folder built there, and lets a test hold the walk
// (directory listing) or the metadata reads (getFile) at a gate and let them go again, or make the
// listing of a folder fail.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

function writeTree(dir, files) {
  for (const [relative, content] of Object.entries(files)) {
    const full = path.join(dir, relative);
    fs.mkdirSync(path.dirname(full), { recursive: true });
    fs.writeFileSync(full, content);
  }
  return dir;
}

const pickerInPage = {
  script: () => {
    const gates = {};
    function makeGate(after) {
      let release;
      const promise = new Promise((resolve) => (release = resolve));
      return { after, promise, release };
    }
    async function folderAt(top, parts, create) {
      let dir = await (await navigator.storage.getDirectory()).getDirectoryHandle(top, { create });
      for (const part of parts) dir = await dir.getDirectoryHandle(part, { create });
      return dir;
    }
    const test = {
      pick: null,
      steps: 0,
      // Folders (by name) whose listing fails, as a folder without read permission does.
      unreadable: new Set(),
      // which: "walk" (directory entries, held once `after` entries were handed out) or "files".
      hold(which, after = 0) {
        gates[which] = makeGate(after);
      },
      release(which) {
        const gate = gates[which];
        delete gates[which];
        if (gate) gate.release();
      },
      async build(top, files) {
        for (const [relative, content] of Object.entries(files)) {
          const parts = relative.split("/");
          const dir = await folderAt(top, parts.slice(0, -1), true);
          const writable = await (await dir.getFileHandle(parts[parts.length - 1], { create: true })).createWritable();
          await writable.write(content);
          await writable.close();
        }
      },
      async remove(top, relative) {
        const parts = relative.split("/");
        await (await folderAt(top, parts.slice(0, -1), false)).removeEntry(parts[parts.length - 1]);
      }
    };
    window.__svTest = test;
    window.showDirectoryPicker = async () => (await navigator.storage.getDirectory()).getDirectoryHandle(test.pick);

    const values = FileSystemDirectoryHandle.prototype.values;
    FileSystemDirectoryHandle.prototype.values = function () {
      const inner = values.call(this);
      const unreadable = test.unreadable.has(this.name);
      return {
        [Symbol.asyncIterator]() {
          return this;
        },
        async next() {
          const gate = gates.walk;
          if (gate && test.steps >= gate.after) await gate.promise;
          test.steps++;
          if (unreadable) throw new DOMException("Permission denied.", "NotReadableError");
          return inner.next();
        },
        return(value) {
          return inner.return ? inner.return(value) : Promise.resolve({ done: true, value });
        }
      };
    };
    const getFile = FileSystemFileHandle.prototype.getFile;
    FileSystemFileHandle.prototype.getFile = async function () {
      if (gates.files) await gates.files.promise;
      return getFile.call(this);
    };
  }
};

// Builds `files` under the folder `top` of the page's private file system and picks it the way a person
// does: "+ Add a folder", "Allow and search", the picker. Waits for the listing to finish unless told not to.
async function pickHandles(page, top, files, { wait = true } = {}) {
  await page.evaluate(
    async ({ top, files }) => {
      await window.__svTest.build(top, files);
      window.__svTest.pick = top;
    },
    { top, files }
  );
  const before = await page.$$eval("#folderList .folder-row", (els) => els.length);
  await page.evaluate(() => document.getElementById("addFolderSide").click());
  await page.click("#consentYes");
  await page.waitForFunction((n) => document.querySelectorAll("#folderList .folder-row").length === n + 1, before);
  if (wait) {
    await page.waitForFunction(() => {
      const last = document.querySelector("#folderList .folder-row:last-child .folder-count");
      return last && !last.textContent.endsWith("…");
    });
  }
}

module.exports = { writeTree, pickerInPage, pickHandles };
