// SPDX-License-Identifier: GPL-2.0-or-later
// The page: lays out the drives in the program's file system, starts the program, and hands it
// the user's keys and disk changes; shows its screen and plays its sound.
"use strict";

(() => {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const context = canvas.getContext("2d");
  const kMaxMedia = 3;
  const kSampleRate = 44100;
  const kSoundfont = "/sf2/TimGM6mb.sf2";
  const kDrive = "/c"; // C: in the program's file system

  // What the tests read: levels, keys, times, outputs. Everything else is the page's own.
  const shared = {
    synthLevels: [], // [first frame, frames, peak] for each block the synthesizer renders
    outputLevels: [], // the same for every block of the machine's sound output
    played: [], // [audio context state, peak] for each block handed to WebAudio
    keyLog: [], // [machine ms, first code] for each key the program found waiting
    messages: [], // the program's lines on standard error and output
    firstWaitMs: null, // page time when the program first waited for a key
    runMs: null, // how long the program ran
    status: null, // its exit status once it ended
  };
  let resolveDone;
  shared.done = new Promise((resolve) => (resolveDone = resolve));
  window.quorvex = shared;

  let module = null;
  let media = []; // {name, files: [{path, data}]} ; one image, or a folder's files
  let scriptText = null; // a run script: the run keeps virtual time, as headless
  let freshDisk = false; // C: in memory and empty instead of the browser's copy
  let demoScript = false; // the demo's own run script, as the headless demo plays it
  const actions = [];

  function status(text) {
    $("status").textContent = text;
  }

  // ----- the program's side of the bridge (Module.page) -----
  let audioContext = null;
  let audioTime = 0;
  let framesOut = 0;
  const kBlockFrames = 2048;
  let pending = [], pendingFrames = 0, pendingPeak = 0;
  const bridge = {
    showFrame(rgba) {
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba), 640, 480), 0, 0);
    },
    nextAction() {
      return actions.shift() || null;
    },
    showStatus(text) {
      $("disks").textContent = text;
    },
    showHint(text) {
      const hint = $("hint");
      hint.hidden = !text;
      hint.textContent = text ? text + " Press Next disk or Insert below (Ctrl+F4 next disk, " +
        "Ctrl+F3 eject), or drop a disk image or folder on the page." : "";
    },
    keyTaken(ms, code) {
      shared.keyLog.push([ms, code]);
    },
    waiting() {
      if (shared.firstWaitMs === null) shared.firstWaitMs = performance.now();
    },
    offerFile(path) {
      addDownload(path.split("/").pop(), module.FS.readFile(path), "image/png");
    },
    synthLevel(firstFrame, frames, peak) {
      shared.synthLevels.push([firstFrame, frames, peak]);
    },
    playFrames(samples, play) {
      const frames = samples.length / 2;
      let peak = 0;
      for (let i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
      shared.outputLevels.push([framesOut, frames, peak / 32768]);
      framesOut += frames;
      if (!play || !audioContext) return;
      // Blocks of about 46 ms: fewer, longer sources join without clicks.
      pending.push(samples.slice());
      pendingFrames += frames;
      pendingPeak = Math.max(pendingPeak, peak);
      if (pendingFrames < kBlockFrames) return;
      const buffer = audioContext.createBuffer(2, pendingFrames, kSampleRate);
      const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      let at = 0;
      for (const block of pending) {
        for (let i = 0; i < block.length / 2; ++i, ++at) {
          left[at] = block[2 * i] / 32768;
          right[at] = block[2 * i + 1] / 32768;
        }
      }
      const source = audioContext.createBufferSource();
      source.buffer = buffer;
      source.connect(audioContext.destination);
      // A little ahead of the clock, so blocks join without gaps; after a stall, start afresh.
      const now = audioContext.currentTime;
      if (audioTime < now + 0.02 || audioTime > now + 0.5) audioTime = now + 0.05;
      source.start(audioTime);
      audioTime += pendingFrames / kSampleRate;
      shared.played.push([audioContext.state, pendingPeak / 32768]);
      pending = [];
      pendingFrames = 0;
      pendingPeak = 0;
    },
  };

  function openAudio() {
    if (audioContext) {
      audioContext.resume();
      return;
    }
    try {
      audioContext = new AudioContext({ sampleRate: kSampleRate });
    } catch (e) {
      audioContext = null;
    }
  }

  // ----- screen scaling: whole factors only -----
  function fit() {
    const room = Math.min((window.innerWidth - 32) / 640, (window.innerHeight - 140) / 480);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = 640 * scale + "px";
    canvas.style.height = 480 * scale + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  // ----- keys: the window's keys, then DOS keys by their DOM name (translated by the program)
  const kNamed = new Set(["Enter", "Escape", "Backspace", "Tab", "ArrowUp", "ArrowDown",
    "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown", "Insert", "Delete"]);
  canvas.addEventListener("keydown", (e) => {
    openAudio();
    const ctrl = e.ctrlKey, alt = e.altKey;
    if (ctrl && (e.key === "F4" || e.key === "F3")) {
      e.preventDefault();
      if (!e.repeat) actions.push({ kind: e.key === "F4" ? 2 : 3 });
      return;
    }
    if (e.key === "F12") {
      e.preventDefault();
      if (!e.repeat) actions.push({ kind: 5 });
      return;
    }
    if (e.metaKey) return;
    const ours = kNamed.has(e.key) || /^F([1-9]|10)$/.test(e.key) ||
      (e.key.length === 1 && !alt && (!ctrl || /^[a-z]$/i.test(e.key)));
    if (!ours) return;
    e.preventDefault();
    actions.push({ kind: 1, key: e.key, ctrl, alt });
  });
  canvas.addEventListener("mousedown", () => canvas.focus());
  $("next-disk").onclick = () => { actions.push({ kind: 2 }); canvas.focus(); };
  $("eject").onclick = () => { actions.push({ kind: 3 }); canvas.focus(); };
  $("shot").onclick = () => { actions.push({ kind: 5 }); canvas.focus(); };

  function insertButtons() {
    const box = $("controls");
    box.querySelectorAll(".insert").forEach((b) => b.remove());
    media.forEach((m, i) => {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "insert";
      b.textContent = "Insert " + (i + 1) + ": " + m.name;
      b.onclick = () => { actions.push({ kind: 4, medium: i + 1 }); canvas.focus(); };
      box.insertBefore(b, $("shot"));
    });
  }

  // ----- downloads -----
  function addDownload(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const li = document.createElement("li");
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.textContent = name;
    li.appendChild(a);
    $("files").appendChild(li);
    return a;
  }

  // Every file under dir, by its path below dir.
  function walk(FS, dir, prefix, out) {
    for (const name of FS.readdir(dir)) {
      if (name === "." || name === "..") continue;
      const path = dir + "/" + name;
      const st = FS.stat(path);
      if (FS.isDir(st.mode)) walk(FS, path, prefix + name + "/", out);
      else out[prefix + name] = [FS.readFile(path), { mtime: st.mtime }];
    }
    return out;
  }
  shared.zipC = () => fflate.zipSync(walk(module.FS, kDrive, "", {}), { level: 6 });
  shared.snaps = () => {
    const out = {};
    for (const name of module.FS.readdir("/snaps"))
      if (name.endsWith(".png")) out[name] = module.FS.readFile("/snaps/" + name);
    return out;
  };
  $("zip").onclick = () => {
    if (!module) return;
    addDownload("quorvex-c.zip", shared.zipC(), "application/zip").click();
  };

  // ----- choosing media -----
  const byName = (a, b) => a.name.localeCompare(b.name, undefined, { numeric: true });
  async function readFile(file) {
    return new Uint8Array(await file.arrayBuffer());
  }
  function addMedium(medium) {
    if (running) return addWhileRunning(medium);
    if (media.length >= kMaxMedia) {
      status("A: takes at most three disks; " + medium.name + " was left out");
      return;
    }
    media.push(medium);
    showMedia();
  }
  function showMedia() {
    const list = $("media-list");
    list.textContent = "";
    for (const m of media) {
      const li = document.createElement("li");
      li.textContent = m.name + (m.image ? "" : " (folder, " + m.files.length + " files)");
      list.appendChild(li);
    }
    $("start").disabled = media.length === 0;
  }
  async function addImages(files) {
    for (const f of [...files].sort(byName)) {
      if (!/\.(img|ima)$/i.test(f.name)) {
        status(f.name + ": not a floppy image (.img or .ima)");
        continue;
      }
      addMedium({ name: f.name, image: true, files: [{ path: f.name, data: await readFile(f) }] });
    }
  }
  $("pick-images").onchange = (e) => addImages(e.target.files);
  $("pick-folder").onchange = async (e) => {
    const files = [...e.target.files];
    if (!files.length) return;
    const name = files[0].webkitRelativePath.split("/")[0];
    const list = [];
    for (const f of files)
      list.push({ path: f.webkitRelativePath.split("/").slice(1).join("/"), data: await readFile(f) });
    addMedium({ name, image: false, files: list });
  };
  $("pick-script").onchange = async (e) => {
    const f = e.target.files[0];
    if (!f) return;
    scriptText = await f.text();
    status("Run script " + f.name + ": it runs when you start, in the headless run's time");
  };

  // A dropped folder, read through the entries API.
  function entries(dirEntry) {
    return new Promise((resolve, reject) => {
      const reader = dirEntry.createReader(), all = [];
      const more = () => reader.readEntries((batch) => {
        if (!batch.length) resolve(all);
        else { all.push(...batch); more(); }
      }, reject);
      more();
    });
  }
  async function folderFiles(dirEntry, prefix, out) {
    for (const entry of await entries(dirEntry)) {
      if (entry.isDirectory) await folderFiles(entry, prefix + entry.name + "/", out);
      else {
        const file = await new Promise((res, rej) => entry.file(res, rej));
        out.push({ path: prefix + entry.name, data: await readFile(file) });
      }
    }
    return out;
  }
  // Before the run the drop zone takes disks; during it, the whole page does.
  const drop = $("drop");
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    if (!running) drop.classList.add("over");
  });
  document.addEventListener("dragleave", () => drop.classList.remove("over"));
  document.addEventListener("drop", async (e) => {
    e.preventDefault();
    drop.classList.remove("over");
    if (!running && !drop.contains(e.target)) return;
    // Folders come as entries; files as entries too, or only as files (from a page's script).
    const items = [...e.dataTransfer.items].filter((i) => i.kind === "file")
      .map((i) => ({ entry: i.webkitGetAsEntry ? i.webkitGetAsEntry() : null, file: i.getAsFile() }));
    const images = [];
    const folders = [];
    for (const { entry, file } of items) {
      if (entry && entry.isDirectory) folders.push(entry);
      else if (file) images.push(file);
    }
    for (const entry of folders.sort(byName))
      addMedium({ name: entry.name, image: false, files: await folderFiles(entry, "", []) });
    await addImages(images);
  });

  async function fetchBytes(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ": " + r.status + " " + r.statusText);
    return new Uint8Array(await r.arrayBuffer());
  }
  const manifest = fetch("demo/manifest.json").then((r) => r.json());
  async function demoMedia() {
    const m = await manifest;
    return Promise.all(m.floppies.map(async (name) => ({
      name, image: true, files: [{ path: name, data: await fetchBytes("demo/floppies/" + name) }],
    })));
  }
  $("use-demo").onclick = async () => {
    media = [];
    for (const m of await demoMedia()) addMedium(m);
  };
  // C: lives in the database the browser's file system names after its mount point.
  $("clear-c").onclick = () => {
    const r = indexedDB.deleteDatabase(kDrive);
    r.onsuccess = () => status("Drive C: is empty now");
    r.onerror = () => status("Drive C: could not be emptied: " + r.error);
    r.onblocked = () => status("Drive C: is in use by another tab of this page; close it first");
  };

  // ----- the run -----
  const soundfont = fetchBytes("TimGM6mb.sf2");
  const startFiles = manifest.then((m) => Promise.all(m.start.map(async (name) =>
    ({ name, data: await fetchBytes("demo/start/" + name) }))));

  function mkdirs(FS, path) {
    let at = "";
    for (const part of path.split("/").filter(Boolean)) {
      at += "/" + part;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
  }
  // One synchronisation at a time: a periodic one may still run when the program ends.
  let syncing = Promise.resolve();
  // A medium's files in the program's file system; returns what --floppy names for it.
  function placeMedium(m, n) {
    const FS = module.FS, dir = "/media/" + n;
    mkdirs(FS, dir);
    for (const f of m.files) {
      const path = dir + "/" + f.path;
      mkdirs(FS, path.slice(0, path.lastIndexOf("/")));
      FS.writeFile(path, f.data);
    }
    return m.image ? dir + "/" + m.files[0].path : dir;
  }
  let running = false;
  // During the run, a dropped disk goes to the end of A:'s list and into the drive.
  function addWhileRunning(m) {
    media.push(m);
    actions.push({ kind: 6, key: placeMedium(m, media.length) });
    insertButtons();
  }

  function syncC(fromBrowser) {
    if (freshDisk) return syncing;
    syncing = syncing.then(() => new Promise((resolve) => {
      module.FS.syncfs(fromBrowser, (err) => {
        if (err) status("Drive C: could not be kept in the browser: " + err);
        resolve();
      });
    }));
    return syncing;
  }

  async function start() {
    $("choose").hidden = true;
    canvas.hidden = false;
    $("controls").hidden = false;
    openAudio();
    status("Starting…");
    const [sf2, start] = await Promise.all([soundfont, startFiles]);
    const say = (line) => { shared.messages.push(line); console.log(line); };
    module = await createQuorvex({ page: bridge, print: say, printErr: say });
    const FS = module.FS;
    shared.demoScript = (screens) =>
      module.UTF8ToString(module.ccall("quorvex_demo_script", "number", ["string"], [screens]));
    if (demoScript) scriptText = shared.demoScript("/snaps");
    mkdirs(FS, "/start");
    for (const f of start) FS.writeFile("/start/" + f.name, f.data);
    mkdirs(FS, "/sf2");
    FS.writeFile(kSoundfont, sf2);
    const sources = media.map((m, i) => placeMedium(m, i + 1));
    mkdirs(FS, kDrive);
    if (!freshDisk) {
      FS.mount(module.IDBFS, {}, kDrive);
      await syncC(true);
    }
    mkdirs(FS, "/snaps");
    FS.chdir("/snaps"); // a script's relative snap names land here
    // The free space C: shows: as asked, else what the browser lets the page store.
    let free = params.get("free");
    if (!free && !freshDisk && navigator.storage && navigator.storage.estimate) {
      const e = await navigator.storage.estimate();
      if (e.quota) free = Math.max(0, e.quota - (e.usage || 0)) + "B";
    }
    const args = ["--start", "/start", "--hd", "C=" + kDrive + (free ? ",free=" + free : ""),
      "--soundfont", kSoundfont];
    if (sources.length) args.push("--floppy", "A=" + sources.join(","));
    if (scriptText !== null) {
      mkdirs(FS, "/run");
      FS.writeFile("/run/script.txt", scriptText);
      // As in the window, realtime=1 plays the script in real time with the sound heard.
      if (params.get("realtime") !== "1") args.push("--headless");
      args.push("--script", "/run/script.txt");
    }
    insertButtons();
    running = true;
    canvas.focus();
    status(scriptText !== null ? "Running the script…" : "Running: click the screen and type");
    const keep = freshDisk ? null : setInterval(() => syncC(false), 3000);
    const began = performance.now();
    const statusCode = await runMain(args);
    shared.runMs = performance.now() - began;
    if (keep) clearInterval(keep);
    await syncC(false);
    shared.status = statusCode;
    running = false;
    const last = shared.messages.length ? " (" + shared.messages[shared.messages.length - 1] + ")" : "";
    if (statusCode === 255)
      status("The game cannot start in a browser" + last + ": download C: as a zip to play it elsewhere");
    else
      status("The program ended with status " + statusCode + last);
    for (const [name, data] of Object.entries(shared.snaps())) addDownload(name, data, "image/png");
    resolveDone(statusCode);
  }

  function runMain(args) {
    const argv = ["quorvex-setup", ...args];
    const pointers = argv.map((a) => {
      const size = module.lengthBytesUTF8(a) + 1;
      const p = module._malloc(size);
      module.stringToUTF8(a, p, size);
      return p;
    });
    const table = module._malloc(4 * (pointers.length + 1));
    pointers.forEach((p, i) => (module.HEAP32[(table >> 2) + i] = p));
    module.HEAP32[(table >> 2) + pointers.length] = 0;
    return module.ccall("main", "number", ["number", "number"], [argv.length, table], { async: true });
  }
  $("start").onclick = () => start().catch(fail);

  function fail(e) {
    status("The page could not run the program: " + (e && e.message ? e.message : e));
    shared.status = -1;
    resolveDone(-1);
  }

  // URL parameters: run=demo (the demo's own run script), script=URL (a run script),
  // media=demo (the demo disks, started at once), free=SIZE (C:'s free space), fresh=1 (an empty C: kept in memory, as a
  // scripted run has unless keep=1 asks for the browser's C:), realtime=1 (a script in real time).
  async function fromParameters() {
    const run = params.get("run"), script = params.get("script");
    const scripted = run === "demo" || script !== null;
    freshDisk = params.get("fresh") === "1" || (scripted && params.get("keep") !== "1");
    if (run === "demo" || script !== null || params.get("media") === "demo") {
      media = await demoMedia();
      if (script !== null) scriptText = new TextDecoder().decode(await fetchBytes(script));
      demoScript = run === "demo";
      return start();
    }
    $("choose").hidden = false;
    status("Choose the floppies, or use the demo disks");
  }
  fromParameters().catch(fail);
})();
