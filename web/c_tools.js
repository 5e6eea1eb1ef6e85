// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: kept in the browser, from the chooser: emptied only once the user has said so (with
// the chance to download it first, and undone until the page is closed), and filled from a zip
// such as "Download C: as a zip" makes, asking before a file already there is replaced.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const kFolder = 0o040000, kTypeMask = 0o170000;
  const kFileMode = 0o100666, kFolderMode = 0o040777; // as the program's file system makes them
  const isFolder = (record) => (record.mode & kTypeMask) === kFolder;
  const stamp = (r) => (r.timestamp instanceof Date ? r.timestamp.getTime() : Number(r.timestamp) || Date.now());
  const sizeText = (bytes) => (bytes < 1024 * 1024 ? Math.ceil(bytes / 1024) + " KB" : (bytes / 1048576).toFixed(1) + " MB");

  // A question on the page; resolves to the value of the choice made (Escape: the last one).
  function ask(text, choices) {
    const box = $("ask");
    const row = $("ask-choices");
    $("ask-text").textContent = text;
    row.textContent = "";
    box.hidden = false;
    return new Promise((resolve) => {
      const answer = (value) => {
        box.hidden = true;
        box.onkeydown = null;
        resolve(value);
      };
      for (const [value, label] of choices) {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = label;
        b.dataset.choice = value;
        b.onclick = () => answer(value);
        row.appendChild(b);
      }
      box.onkeydown = (e) => {
        if (e.key === "Escape") answer(choices[choices.length - 1][0]);
      };
      row.firstChild.focus();
    });
  }

  // The stored C: as a zip, as "Download C: as a zip" makes it during a run.
  function zipOf(entries, mount) {
    const files = {};
    for (const [key, r] of entries)
      if (!isFolder(r) && r.contents) files[key.slice(mount.length + 1)] = [new Uint8Array(r.contents), { mtime: stamp(r) }];
    return fflate.zipSync(files, { level: 6 });
  }

  // mount, status(text), offer(name, bytes): hands the user a file.
  function attach({ mount, status, offer }) {
    const { DriveStore } = window.QuorvexDrive;
    const { tr, trf } = window.QuorvexText;
    // One whole message for one file and one for more, so a translation never joins pieces.
    const N_ = (msgid) => msgid; // a message trf shows below
    const counted = (n, one, more, ...args) => (n === 1 ? trf(one, ...args) : trf(more, n, ...args));
    let undo = null; // the records emptied last, until the page is closed
    // A failure of the browser's storage is said on the page, in words.
    const guarded = (work) => (...args) => work(...args).catch((e) => status("Drive C: could not be changed: %s", e.message));

    $("clear-c").onclick = guarded(async () => {
      const entries = await DriveStore.stored(mount);
      const files = entries.filter(([, r]) => !isFolder(r));
      if (!files.length) {
        status("Drive C: is already empty");
        return;
      }
      const bytes = files.reduce((sum, [, r]) => sum + (r.contents ? r.contents.byteLength : 0), 0);
      for (;;) {
        const choice = await ask(counted(files.length,
          N_("Empty drive C:? It holds 1 file (%s). Until this page is closed, Undo puts them back."),
          N_("Empty drive C:? It holds %s files (%s). Until this page is closed, Undo puts them back."), sizeText(bytes)),
        [["download", tr("Download C: first")], ["empty", tr("Empty drive C:")], ["keep", tr("Keep drive C:")]]);
        if (choice === "download") {
          offer("quorvex-c.zip", zipOf(entries, mount));
          continue;
        }
        if (choice !== "empty") {
          status("Drive C: is kept as it was");
          $("clear-c").focus();
          return;
        }
        break;
      }
      await DriveStore.empty(mount);
      undo = { entries, count: files.length };
      $("undo-empty").textContent = counted(files.length, N_("Undo: put the 1 file back"), N_("Undo: put the %s files back"));
      $("c-undo").hidden = false;
      if (files.length === 1) status("Drive C: is empty now; Undo puts its 1 file back until the page is closed");
      else status("Drive C: is empty now; Undo puts its %s files back until the page is closed", files.length);
      $("undo-empty").focus();
    });

    $("undo-empty").onclick = guarded(async () => {
      if (!undo) return;
      // What was put on C: since is kept; the emptied files come back over it.
      await DriveStore.put(mount, undo.entries);
      if (undo.count === 1) status("Drive C: has its 1 file back");
      else status("Drive C: has its %s files back", undo.count);
      undo = null;
      $("c-undo").hidden = true;
      $("clear-c").focus();
    });

    $("import-c").onclick = () => $("pick-c-zip").click();
    $("pick-c-zip").onchange = guarded(async (e) => {
      const f = e.target.files[0];
      e.target.value = "";
      if (f) await importZip(f.name, new Uint8Array(await f.arrayBuffer()));
    });

    async function importZip(name, zip) {
      let files;
      try {
        files = QuorvexZip.readZipFiles(zip, { inflateSync: fflate.inflateSync });
        if (!files.length) throw new QuorvexZip.ZipRefused("holds no files");
      } catch (err) {
        if (!(err instanceof QuorvexZip.ZipRefused)) throw err;
        status("%s refused: %s", name, () => err.shown());
        return;
      }
      const stored = await DriveStore.stored(mount);
      // DOS names match whatever their case: a name of the zip takes the case C: has for it.
      const have = new Map(stored.map(([key, r]) => [key.toUpperCase(), { key, r }]));
      const placed = (path) => {
        let at = mount;
        for (const part of path.split("/")) {
          const next = at + "/" + part;
          const known = have.get(next.toUpperCase());
          at = known ? known.key : next;
        }
        return at;
      };
      const entries = [], folders = new Map();
      for (const f of files) {
        const key = placed(f.path);
        for (let cut = key.lastIndexOf("/"); cut > mount.length; cut = key.lastIndexOf("/", cut - 1)) {
          const folder = key.slice(0, cut);
          const known = have.get(folder.toUpperCase());
          if (known && !isFolder(known.r)) {
            status("%s refused: %s needs a folder where C: has the file %s", name, f.path, folder.slice(mount.length + 1));
            return;
          }
          if (!known) folders.set(folder, [folder, { timestamp: Date.now(), mode: kFolderMode }]);
        }
        const known = have.get(key.toUpperCase());
        if (known && isFolder(known.r)) {
          status("%s refused: %s is a folder on C:", name, f.path);
          return;
        }
        entries.push({ key, known: !!known, record: { timestamp: Date.now(), mode: kFileMode, contents: f.data } });
      }
      const clashes = entries.filter((e) => e.known);
      let keep = false;
      if (clashes.length) {
        const first = clashes[0].key.slice(mount.length + 1);
        const choice = await ask(counted(clashes.length,
          N_("1 file of the %s in %s is on drive C: already (%s)."),
          N_("%s files of the %s in %s are on drive C: already (%s, …)."), entries.length, name, first),
        [["replace", tr("Replace them")], ["keep", tr("Keep those of C:")], ["cancel", tr("Cancel the import")]]);
        if (choice === "cancel") {
          status("Nothing of %s was put on drive C:", name);
          $("import-c").focus();
          return;
        }
        keep = choice === "keep";
      }
      const put = entries.filter((e) => !(keep && e.known));
      await DriveStore.put(mount, [...folders.values(), ...put.map((e) => [e.key, e.record])]);
      const n = put.length, m = clashes.length;
      if (!keep) {
        if (n === 1) status("%s: 1 file put on drive C:", name);
        else status("%s: %s files put on drive C:", name, n);
      } else if (n === 1) {
        if (m === 1) status("%s: 1 file put on drive C:; 1 file of C: kept as they were", name);
        else status("%s: 1 file put on drive C:; %s files of C: kept as they were", name, m);
      } else if (m === 1) {
        status("%s: %s files put on drive C:; 1 file of C: kept as they were", name, n);
      } else {
        status("%s: %s files put on drive C:; %s files of C: kept as they were", name, n, m);
      }
      $("import-c").focus();
    }
  }

  window.QuorvexCTools = { attach };
})();
