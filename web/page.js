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
  const kSoundOut = "/out/sound.wav"; // --audio-out, when wav=1 asks for it
  const kAskPath = "請輸入路徑"; // the program's prompt for the folder to install into
  let askedPath = false;
  const { DriveStore, DriveOwner } = window.QuorvexDrive;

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
    runs: 0, // how many runs have ended
    soundfontFetched: false,
    soundOut: () => (module && module.FS.analyzePath(kSoundOut).exists ? module.FS.readFile(kSoundOut) : null),
    screenText: "", // what the screen reader region says now
    driveWrites: () => (store ? store.writes : 0),
  };
  let resolveDone;
  shared.done = new Promise((resolve) => (resolveDone = resolve));
  window.quorvex = shared;

  let module = null;
  let store = null; // the run's C: kept in the browser, or null for one in memory
  let media = []; // {name, image, files: [{path, data}]} ; one image, or a folder's files
  let scriptText = null; // a run script: the run keeps virtual time, as headless
  let scriptName = "the run script";
  let freshDisk = false; // C: in memory and empty instead of the browser's copy
  let demoScript = false; // the demo's own run script, as the headless demo plays it
  let running = false;
  let actions = [];

  const { tr, trf } = window.QuorvexText;
  const N_ = (msgid) => msgid; // marks a message said later through status() or tr
  // The status line: a message of the catalogue and its arguments, said again in the other
  // language when the reader switches.
  let lastStatus = null;
  // An argument that is a function gives its text when shown, so it follows the language too.
  function status(msgid, ...args) {
    lastStatus = [msgid, args];
    $("status").textContent = trf(msgid, ...args.map((a) => (typeof a === "function" ? a() : a)));
  }
  window.QuorvexText.onChange(() => {
    if (lastStatus) status(lastStatus[0], ...lastStatus[1]);
  });

  // The program's file system is the page's business: messages name what the user gave.
  function userText(text) {
    return text
      .replace(/\/media\/(\d+)(\/[^\s:,)]*)?/g, (all, n) => (media[n - 1] ? media[n - 1].name : "a disk"))
      .replace(/\/run\/script\.txt/g, scriptName)
      .replace(new RegExp(kSoundfont.replace(/\//g, "\\/"), "g"), "the soundfont")
      .replace(/\/start(\/[^\s:,)]*)?/g, "the program's files")
      .replace(/\/snaps\//g, "")
      .replace(/(^|[\s(])\/c(\/[^\s:,)]*)?/g, (all, before, rest) => before + "C:" + (rest || "\\").replace(/\//g, "\\"));
  }

  if (location.protocol === "file:") {
    status("This page cannot run when opened as a file: the browser does not let a file load its program. " +
      "Serve its folder with a web server (any static one will do) and open it through the server's http:// address.");
    return;
  }

  // A script fetched when first needed; what names it in the message when it cannot be had.
  function loadScript(src, what = "the synthesizer") {
    return new Promise((resolve, reject) => {
      const s = document.createElement("script");
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error(what + " could not be loaded"));
      document.head.appendChild(s);
    });
  }

  // ----- the synthesizer and its soundfont, fetched the first time the music needs them -----
  let synthesizer = null;
  let soundfontData = null; // kept for a run started again
  // The program asks for JSSynth when it first opens the synthesizer: this stands in for the
  // library until then, and lays the soundfont where the program reads it.
  window.JSSynth = {
    waitForReady() {
      if (!synthesizer) {
        synthesizer = (async () => {
          const sf2 = fetchBytes("TimGM6mb.sf2");
          sf2.catch(() => {}); // awaited below, after the scripts
          await loadScript("libfluidsynth-2.4.6.js");
          await loadScript("js-synthesizer.min.js"); // replaces this stand-in
          await window.JSSynth.waitForReady();
          soundfontData = await sf2;
          shared.soundfontFetched = true;
          module.FS.writeFile(kSoundfont, soundfontData);
        })();
        // Offline, the program can only say its sound settings are wrong: the page says why.
        synthesizer.catch((e) => {
          synthesizer = null;
          const why = navigator.onLine === false ? "this device is offline" : "they could not be fetched (" + e.message + ")";
          status("The soundfont music needs the synthesizer and its soundfont (6 MB), which this page has not " +
            "kept, and " + why + ". Choose the sound card's FM chip for Music, or open the page online once with " +
            "the soundfont chosen.");
        });
      }
      return synthesizer;
    },
  };

  // The English meaning of the screens' texts, from the screen guide (Chinese without spaces
  // -> English); empty until it is fetched, or when the page was built without the guide.
  let screenGuide = {};
  fetch("screen-guide.json").then((r) => (r.ok ? r.json() : {})).then((g) => (screenGuide = g), () => {});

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
      $("disks").textContent = userText(text);
    },
    showHint(text) {
      const hint = $("hint");
      hint.hidden = !text;
      hint.textContent = text ? userText(text) + " " + (touchFirst ? tr("Tap Next disk or Insert below.") :
        tr("Press Next disk or Insert below (Ctrl+F2 next disk, Ctrl+F3 eject), or drop a disk image, " +
        "folder or zip on the page.")) : "";
      fit();
    },
    keyTaken(ms, code) {
      shared.keyLog.push([ms, code]);
    },
    waiting() {
      if (shared.firstWaitMs === null) {
        shared.firstWaitMs = performance.now();
        mediaReady().catch(fail);
        keepOffline();
      }
    },
    // The screen's texts as lines of Big5, items split by tabs, a highlighted one marked: each
    // read with its English, the Chinese marked as Chinese for the reader's voice.
    showText(big5) {
      const { meaning, joinItems, isChinese } = QuorvexWords;
      const lines = new TextDecoder("big5").decode(big5).split("\n").filter(Boolean).map((line) =>
        joinItems(screenGuide, line.split("\t").map((item) => {
          const marked = item.startsWith("\x01");
          return { text: marked ? item.slice(1) : item, marked };
        })).filter((item) => item.text));
      const region = $("screen-text");
      region.textContent = "";
      // The program asks for a path: the field that brings up the device's keyboard.
      const asksPath = lines.some((items) => items.some((item) => item.text === kAskPath));
      if (asksPath && !askedPath && !keyBar.hidden) typeField.focus();
      askedPath = asksPath;
      shared.screenText = lines.map((items) => {
        const div = document.createElement("div");
        const said = items.map((item, n) => {
          const english = meaning(screenGuide, item.text);
          if (n) div.append("; ");
          const span = document.createElement("span");
          span.textContent = item.text;
          if (isChinese(item.text)) span.lang = "zh-Hant";
          div.append(span, (english ? " (" + english + ")" : "") + (item.marked ? ", selected" : ""));
          return item.text + (english ? " (" + english + ")" : "") + (item.marked ? ", selected" : "");
        }).join("; ");
        region.appendChild(div);
        return said;
      }).join("\n");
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

  // ----- offline: the service worker keeps the page, the program and the demo set -----
  function keepOffline() {
    if (!("serviceWorker" in navigator)) return;
    const served = navigator.serviceWorker.controller; // this page came from a kept copy
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" })
      .then((registration) => served && registration.update())
      .catch((e) => console.log("offline copy not kept: " + e.message));
  }
  // A newer copy of the page has been kept: this one goes on, and offers to reload.
  if ("serviceWorker" in navigator)
    navigator.serviceWorker.addEventListener("message", (e) => {
      if (!e.data || e.data.kind !== "new version") return;
      shared.newVersion = e.data.version;
      $("new-version").hidden = false;
    });
  $("reload").onclick = () => location.reload();

  // ----- the screen: as large as the room allows at 4:3 -----
  const stage = $("stage");
  const keyBar = $("keys");
  // The column beside the screen in landscape: six keys of 44 px a row, and the margins.
  const kColumn = 6 * 44 + 5 * 3 + 24;
  // The room for the screen with the rest of the page above and below it.
  function room() {
    const taken = ["header", "hint", "controls", "ended"].reduce((sum, id) => {
      const el = id === "header" ? document.querySelector("header") : $(id);
      return sum + (el && !el.hidden ? el.offsetHeight : 0);
    }, 0);
    const keys = keyBar.hidden ? 0 : keyBar.offsetHeight;
    const width = document.documentElement.clientWidth - 16;
    const height = window.innerHeight - taken - 24 - keys;
    return Math.max(0.1, Math.min(width / 640, height / 480));
  }
  function fit() {
    const body = document.body, root = document.documentElement;
    root.classList.remove("beside");
    body.style.paddingLeft = "";
    if (canvas.hidden) return;
    let scale = room();
    // Landscape with the keys: the screen may take the whole height, the rest the side.
    let beside = false;
    if (!keyBar.hidden && window.innerWidth > window.innerHeight) {
      const tall = Math.min(window.innerHeight / 480, (document.documentElement.clientWidth - kColumn) / 640);
      if (tall > scale) [scale, beside] = [tall, true];
    }
    // Whole factors keep every pixel the same size: taken when they lose little of the room.
    const whole = Math.floor(scale);
    if (whole >= 1 && whole / scale >= 0.9) scale = whole;
    const apply = () => {
      canvas.style.width = Math.floor(640 * scale) + "px";
      canvas.style.height = Math.floor(480 * scale) + "px";
    };
    apply();
    if (beside) {
      root.classList.add("beside");
      body.style.paddingLeft = Math.floor(640 * scale) + 8 + "px";
      return;
    }
    // Margins and wrapped rows the estimate missed: what still runs past the bottom.
    const bottom = Math.max(...["stage", "controls", "ended"].map((id) => $(id).hidden ? 0 :
      $(id).getBoundingClientRect().bottom + window.scrollY));
    const over = bottom - window.innerHeight;
    if (over > 0) {
      scale = Math.max(0.1, scale - over / 480);
      apply();
    }
  }
  window.addEventListener("resize", fit);
  // A status or a row of buttons that wraps anew takes room from the screen.
  if (typeof ResizeObserver === "function") {
    let last = "";
    const observer = new ResizeObserver(() => {
      const now = ["header", "controls", "hint"].map((s) => (s === "header" ? document.querySelector(s) : $(s)).offsetHeight).join();
      if (now !== last) {
        last = now;
        fit();
      }
    });
    for (const el of [document.querySelector("header"), $("controls"), $("hint")]) observer.observe(el);
  }

  // ----- keys: the window's keys, then DOS keys by their DOM name (translated by the program)
  const kNamed = new Set(["Enter", "Escape", "Backspace", "Tab", "ArrowUp", "ArrowDown",
    "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown", "Insert", "Delete"]);
  canvas.addEventListener("keydown", (e) => {
    openAudio();
    const ctrl = e.ctrlKey, alt = e.altKey;
    // Shift+Tab is no key of the program's: it leaves the screen, as everywhere on a page.
    if (e.key === "Tab" && e.shiftKey) return;
    // Ctrl+F2 next disk: most browsers close the tab on Ctrl+F4 before the page sees it.
    if (ctrl && (e.key === "F2" || e.key === "F4" || e.key === "F3")) {
      e.preventDefault();
      if (!e.repeat) actions.push({ kind: e.key === "F3" ? 3 : 2 });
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
  // A button's work done, the keys go back to the program.
  const action = (a) => () => {
    openAudio();
    actions.push(a);
    canvas.focus();
  };
  $("next-disk").onclick = action({ kind: 2 });
  $("eject").onclick = action({ kind: 3 });
  $("shot").onclick = action({ kind: 5 });

  const touchFirst = window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  // The whole page on the device's screen (the keys with the program's screen).
  $("full-screen").hidden = !document.fullscreenEnabled;
  $("full-screen").onclick = () => {
    const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    done.catch((e) => status("Full screen is not possible here: " + e.message)).then(() => canvas.focus());
  };
  document.addEventListener("fullscreenchange", () =>
    $("full-screen").setAttribute("aria-pressed", document.fullscreenElement ? "true" : "false"));
  const typeField = QuorvexKeys.buildKeyBar(keyBar, (key) => {
    openAudio();
    actions.push({ kind: 1, key, ctrl: false, alt: false });
  });
  function showKeys(on) {
    keyBar.hidden = !on || canvas.hidden;
    $("show-keys").setAttribute("aria-pressed", on ? "true" : "false");
    fit();
  }
  let keysOn = touchFirst;
  $("show-keys").onclick = () => {
    keysOn = !keysOn;
    showKeys(keysOn);
    if (running) canvas.focus();
  };

  function insertButtons() {
    const box = $("controls");
    box.querySelectorAll(".insert").forEach((b) => b.remove());
    media.forEach((m, i) => {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "insert";
      b.textContent = trf("Insert %s: %s", i + 1, m.name);
      b.onclick = action({ kind: 4, medium: i + 1 });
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
    if (running) canvas.focus();
  };

  // ----- choosing media -----
  const byName = (a, b) => a.name.localeCompare(b.name, undefined, { numeric: true });
  async function readFile(file) {
    return new Uint8Array(await file.arrayBuffer());
  }
  function addMedium(medium) {
    if (running) return addWhileRunning(medium);
    if (media.length >= kMaxMedia) {
      status("A: takes at most three disks; %s was left out", medium.name);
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
      li.textContent = m.image ? m.name : trf("%s (folder, %s files)", m.name, m.files.length || m.count || 0);
      list.appendChild(li);
    }
    updateStart();
  }
  // Images, zip files of disks, or (dropped) files: each checked before it becomes a disk.
  async function addFiles(files) {
    for (const f of [...files].sort(byName)) {
      const data = await readFile(f);
      if (/\.(zip|imz|gz)$/i.test(f.name)) {
        addZip(f.name, data);
        continue;
      }
      if (!/\.(img|ima)$/i.test(f.name)) {
        status("%s: not a floppy image (.img or .ima), a zip of disks (.zip, .imz) or a gzipped image", f.name);
        continue;
      }
      const why = QuorvexFloppy.floppyProblem(data);
      if (why) {
        status("%s: %s", f.name, () => tr(why));
        continue;
      }
      addMedium({ name: f.name, image: true, files: [{ path: f.name, data }] });
    }
  }
  function addZip(name, data) {
    let set;
    try {
      const read = /\.gz$/i.test(name) ? QuorvexZip.readGzipDisk : QuorvexZip.readZipDisks;
      set = read(name, data, { inflateSync: fflate.inflateSync, gunzipSync: fflate.gunzipSync,
                               check: QuorvexFloppy.floppyProblem });
    } catch (e) {
      if (!(e instanceof QuorvexZip.ZipRefused)) throw e;
      status("%s refused: %s", name, () => e.shown());
      return;
    }
    for (const m of set.media) addMedium(m);
    const kept = set.media.map((m) => m.name).join(", ");
    if (set.leftOut.length) status("%s: %s (left out: %s)", name, kept, set.leftOut.join(", "));
    else status("%s: %s", name, kept);
  }
  $("pick-images").onchange = (e) => addFiles(e.target.files).catch(fail);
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
    scriptName = f.name;
    status("Run script %s: it runs when you start, in the headless run's time", f.name);
  };
  for (const [button, input] of [["choose-images", "pick-images"], ["choose-folder", "pick-folder"],
    ["choose-script", "pick-script"]])
    $(button).onclick = () => $(input).click();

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
  // The whole page takes dropped disks: the drop zone only shows where.
  const drop = $("drop");
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    if (!running) drop.classList.add("over");
  });
  document.addEventListener("dragleave", (e) => {
    if (!e.relatedTarget) drop.classList.remove("over");
  });
  document.addEventListener("drop", async (e) => {
    e.preventDefault();
    drop.classList.remove("over");
    // Folders come as entries; files as entries too, or only as files (from a page's script).
    const items = [...e.dataTransfer.items].filter((i) => i.kind === "file")
      .map((i) => ({ entry: i.webkitGetAsEntry ? i.webkitGetAsEntry() : null, file: i.getAsFile() }));
    if (!items.length) {
      status("Only files can be dropped here: floppy images, folders or zip files of disks");
      return;
    }
    const files = [];
    const folders = [];
    for (const { entry, file } of items) {
      if (entry && entry.isDirectory) folders.push(entry);
      else if (file) files.push(file);
    }
    try {
      for (const entry of folders.sort(byName))
        addMedium({ name: entry.name, image: false, files: await folderFiles(entry, "", []) });
      await addFiles(files);
    } catch (err) {
      fail(err);
    }
  });

  async function fetchBytes(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ": " + r.status + " " + r.statusText);
    return new Uint8Array(await r.arrayBuffer());
  }
  let manifest = null;
  const demoManifest = () => (manifest = manifest || fetch("demo/manifest.json").then((r) => r.json()));
  // The demo disks. A scripted run gets them as the native demo has them, images, before it
  // starts. Otherwise they are folders whose files are fetched once the program shows its
  // first menu, which needs none of them: a disk asked for before its files are in is asked
  // for again.
  async function demoMedia(images) {
    const m = await demoManifest();
    if (images)
      return Promise.all(m.floppies.map(async (name) => ({
        name, image: true, files: [{ path: name, data: await fetchBytes("demo/floppies/" + name) }],
      })));
    return m.disks.map(({ name, files }) => {
      const medium = { name, image: false, files: [], count: files.length };
      let loaded;
      medium.loaded = new Promise((resolve) => (loaded = resolve));
      medium.load = () => {
        if (!medium.loading)
          medium.loading = Promise.all(files.map(async (path) =>
            ({ path, data: await fetchBytes(`demo/disks/${name}/${path}`) }))).then((got) => {
            medium.files = got;
            loaded();
            showMedia();
          });
        return medium.loading;
      };
      return medium;
    });
  }
  const mediaReady = () => Promise.all(media.map((m) => (m.load ? m.load() : null)));
  shared.mediaReady = () => mediaReady().then(() => true);
  $("use-demo").onclick = async () => {
    try {
      media = [];
      for (const m of await demoMedia(false)) addMedium(m);
      status("The demo disks are in: start when you like");
    } catch (e) {
      fail(e);
    }
  };

  // ----- drive C: and its owner -----
  const owner = new DriveOwner();
  shared.storagePersisted = () => owner.persisted; // the browser's answer, once asked
  function updateStart() {
    const mine = freshDisk || owner.state === "owned" || owner.state === "unsupported";
    $("start").disabled = media.length === 0 || !mine || running;
    $("clear-c").disabled = $("import-c").disabled = owner.state !== "owned" || running;
    $("play-c").disabled = !mine || running;
  }
  function showOwner(state) {
    const note = $("c-state");
    const take = $("take-over");
    take.hidden = state !== "elsewhere";
    if (freshDisk) note.textContent = tr("Drive C: is empty and kept in this tab only.");
    else if (state === "owned")
      note.textContent = owner.persisted === true ?
        tr("Drive C: is kept in this browser, so an installation survives a reload; the browser keeps it even when space runs low.") :
        owner.persisted === false ?
          tr("Drive C: is kept in this browser, so an installation survives a reload; the browser may clear it when space runs low.") :
          tr("Drive C: is kept in this browser, so an installation survives a reload.");
    else if (state === "elsewhere")
      note.textContent = tr("Drive C: is in use in another tab of this page. Take it over and that tab " +
        "saves it and lets go (at once, or when its program ends).");
    else if (state === "waiting")
      note.textContent = tr("Waiting for the other tab to save drive C: and let go (its program has to end first)…");
    else if (state === "unsupported")
      note.textContent = tr("This browser cannot keep drive C: safe from its other tabs: C: is kept in this tab only.");
    updateStart();
  }
  owner.onChange = showOwner;
  let letGoAsked = false;
  owner.onAsked = () => {
    letGoAsked = true;
    if (running) $("c-asked").hidden = false;
    else letGo();
  };
  async function letGo() {
    if (store) await store.flush();
    letGoAsked = false;
    $("c-asked").hidden = true;
    owner.letGo();
  }
  $("take-over").onclick = () => owner.takeOver().catch(fail);

  // C: lives in the database the browser's file system once named after its mount point.
  QuorvexCTools.attach({ mount: kDrive, status, offer: (name, bytes) => addDownload(name, bytes, "application/zip").click() });

  // ----- the run -----
  let startFiles = null;
  const demoStart = () => (startFiles = startFiles || demoManifest().then((m) => Promise.all(m.start.map(
    async (name) => ({ name, data: await fetchBytes("demo/start/" + name) })))));
  function mkdirs(FS, path) {
    let at = "";
    for (const part of path.split("/").filter(Boolean)) {
      at += "/" + part;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
  }
  // A medium's files in the program's file system; returns what --floppy names for it. The
  // last part of the name is what the disk is called on the page (no comma: --floppy's
  // separator).
  function placeMedium(m, n) {
    const FS = module.FS, into = module;
    const name = (m.image ? m.files[0].path : m.name).replace(/[,/]/g, "_") || "disk";
    const dir = "/media/" + n + (m.image ? "" : "/" + name);
    mkdirs(FS, dir);
    const write = () => {
      if (module !== into) return; // a run started again has its own file system
      for (const f of m.files) {
        const path = dir + "/" + (m.image ? name : f.path);
        mkdirs(FS, path.slice(0, path.lastIndexOf("/")));
        FS.writeFile(path, f.data);
      }
      // A listing of the folder taken before now is out of date, whatever the clock's grain.
      const later = Date.now() + 1;
      FS.utime(dir, later, later);
    };
    if (m.loaded && !m.files.length) m.loaded.then(write);
    else write();
    return m.image ? dir + "/" + name : dir;
  }
  // During the run, a dropped disk goes to the end of A:'s list and into the drive.
  function addWhileRunning(m) {
    media.push(m);
    actions.push({ kind: 6, key: placeMedium(m, media.length) });
    insertButtons();
  }

  async function start() {
    const keepC = !freshDisk && owner.state === "owned";
    if (scriptText !== null || demoScript) await mediaReady(); // a script's keys do not wait for disks
    $("choose").hidden = true;
    $("ended").hidden = true;
    canvas.hidden = false;
    $("controls").hidden = false;
    showKeys(keysOn);
    openAudio();
    status("Starting…");
    actions = [];
    const start = await demoStart();
    const say = (line) => { shared.messages.push(line); console.log(line); };
    module = await createQuorvex({ page: bridge, print: say, printErr: say });
    const FS = module.FS;
    shared.demoScript = (screens) =>
      module.UTF8ToString(module.ccall("quorvex_demo_script", "number", ["string"], [screens]));
    if (demoScript) scriptText = shared.demoScript("/snaps");
    mkdirs(FS, "/start");
    for (const f of start) FS.writeFile("/start/" + f.name, f.data);
    // The card's FM chips need nothing fetched. The soundfont comes when its synthesizer first
    // opens; the program finds its place taken.
    const soundfont = $("midi-device").value === "soundfont";
    if (soundfont) {
      mkdirs(FS, "/sf2");
      FS.writeFile(kSoundfont, soundfontData || new Uint8Array(0));
    }
    const sources = media.map((m, i) => placeMedium(m, i + 1));
    mkdirs(FS, kDrive);
    store = null;
    if (keepC) {
      store = await DriveStore.load(FS, kDrive);
      store.onError = (e) => status("Drive C: could not be kept in the browser: %s", e.message);
    }
    mkdirs(FS, "/snaps");
    FS.chdir("/snaps"); // a script's relative snap names land here
    // The free space C: shows: as asked, else what the browser lets the page store.
    let free = params.get("free");
    if (!free && keepC && navigator.storage && navigator.storage.estimate) {
      const e = await navigator.storage.estimate();
      if (e.quota) free = Math.max(0, e.quota - (e.usage || 0)) + "B";
    }
    const args = ["--start", "/start", "--hd", "C=" + kDrive + (free ? ",free=" + free : "")];
    if (soundfont) args.push("--midi-device", "soundfont", "--soundfont", kSoundfont);
    // The two volume knobs, 0-100, as --music-volume and --speaker-volume.
    for (const knob of ["music-volume", "speaker-volume"]) {
      const text = $(knob).value.trim(), v = Math.round(Number(text));
      if (text !== "" && v >= 0 && v <= 100 && v !== 100) args.push("--" + knob, String(v));
    }
    if (params.get("wav") === "1") {
      mkdirs(FS, "/out");
      args.push("--audio-out", kSoundOut);
    }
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
    updateStart();
    fit();
    canvas.focus();
    status(scriptText !== null ? N_("Running the script…") :
      touchFirst ? N_("Running: tap the keys") : N_("Running: click the screen and type"));
    const began = performance.now();
    const statusCode = await runMain(args);
    shared.runMs = performance.now() - began;
    if (store) await store.flush();
    running = false;
    shared.status = statusCode;
    ++shared.runs;
    ended(statusCode);
    if (letGoAsked) await letGo();
    for (const [name, data] of Object.entries(shared.snaps())) addDownload(name, data, "image/png");
    const sound = shared.soundOut();
    if (sound) addDownload("quorvex-sound.wav", sound, "audio/wav");
    resolveDone(statusCode);
  }

  // The program has ended: say so, and offer the next step.
  function ended(statusCode) {
    const last = shared.messages.length ? userText(shared.messages[shared.messages.length - 1]) : "";
    let said;
    if (statusCode === 255)
      said = [N_("The program has ended and starts the game: press Play.")];
    else if (statusCode === 0)
      said = [N_("The program has ended.")];
    else if (last)
      said = [N_("The program has ended with status %s: %s"), statusCode, last];
    else
      said = [N_("The program has ended with status %s."), statusCode];
    status(...said);
    $("ended-text").textContent = trf(...said);
    $("ended").hidden = false;
    $("play-game").hidden = statusCode !== 255;
    keyBar.hidden = true;
    updateStart();
    fit();
    $("restart").focus();
  }
  $("restart").onclick = () => {
    if (!freshDisk && owner.state !== "owned" && owner.state !== "unsupported") {
      status("Drive C: is in another tab now: take it over first");
      $("ended").hidden = true;
      canvas.hidden = true;
      $("choose").hidden = false;
      return;
    }
    start().catch(fail);
  };
  $("choose-again").onclick = () => {
    location.href = location.pathname;
  };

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

  // ----- Play: the installed game in DOSBox (play.js and DOSBox fetched when first pressed) --
  let playScript = null;
  let playingFrom = null; // the section the game's screen took the place of
  const playHooks = {
    touchFirst,
    // A message of the catalogue and its arguments; the game's notes name C:'s files as DOS does.
    status: (msgid, ...args) => status(msgid, ...args.map((a) => userText(String(a)))),
    loadScript,
    walk,
    claim() {
      const mine = freshDisk || owner.state === "owned" || owner.state === "unsupported";
      if (running || !mine) {
        status(running ? N_("The game or the program is running already") : N_("Drive C: is in another tab now: take it over first"));
        return false;
      }
      running = true; // C: stays this tab's until the game ends, as during a run
      updateStart();
      return true;
    },
    release() {
      running = false;
      updateStart();
      if (letGoAsked) letGo().catch(fail);
    },
    // C: as the program's file system holds it: the last run's, or the browser's copy.
    async drive() {
      if (!module) {
        const say = (line) => { shared.messages.push(line); console.log(line); };
        module = await createQuorvex({ page: bridge, print: say, printErr: say });
        mkdirs(module.FS, kDrive);
        if (!freshDisk && owner.state === "owned") store = await DriveStore.load(module.FS, kDrive);
      }
      const m = module;
      return { FS: m.FS, store, config: (root) => m.UTF8ToString(m.ccall("quorvex_play_config", "number", ["string"], [root])) };
    },
    shown(on) {
      if (on) {
        playingFrom = ["choose", "ended"].find((id) => !$(id).hidden) || "choose";
        for (const id of ["choose", "ended", "controls"]) $(id).hidden = true;
        canvas.hidden = true;
        keyBar.hidden = true;
      } else if (playingFrom) {
        $(playingFrom).hidden = false;
        playingFrom = null;
      }
      $("play").hidden = !on;
    },
  };
  const play = async () => {
    playScript = playScript || loadScript("play/play.js", "the player");
    playScript.catch(() => (playScript = null));
    await playScript;
    await QuorvexPlay.play(playHooks);
  };
  $("play-game").onclick = () => play().catch(fail);
  $("play-c").onclick = () => play().catch(fail);

  function fail(e) {
    status("The page could not run the program: %s", userText(String(e && e.message ? e.message : e)));
    running = false;
    shared.status = -1;
    resolveDone(-1);
  }

  // URL parameters: run=demo (the demo's own run script), script=URL (a run script),
  // media=demo (the demo disks, started at once), free=SIZE (C:'s free space), fresh=1 (an empty
  // C: kept in memory, as a scripted run has unless keep=1 asks for the browser's C:),
  // realtime=1 (a script in real time), midi-device=soundfont (the music through the soundfont),
  // wav=1 (the run's sound as a WAV file, as --audio-out), music-volume=N and speaker-volume=N.
  async function fromParameters() {
    if (params.get("midi-device") === "soundfont") $("midi-device").value = "soundfont";
    for (const knob of ["music-volume", "speaker-volume"])
      if (params.get(knob) !== null) $(knob).value = params.get(knob);
    const run = params.get("run"), script = params.get("script");
    const scripted = run === "demo" || script !== null;
    freshDisk = params.get("fresh") === "1" || (scripted && params.get("keep") !== "1");
    if (!freshDisk) await owner.claim();
    showOwner(owner.state);
    if (run === "demo" || script !== null || params.get("media") === "demo") {
      media = await demoMedia(scripted);
      if (script !== null) scriptText = new TextDecoder().decode(await fetchBytes(script));
      demoScript = run === "demo";
      if (freshDisk || owner.state === "owned" || owner.state === "unsupported") return start();
      $("choose").hidden = false;
      showMedia();
      status("Drive C: is in use in another tab of this page: take it over, then start");
      return;
    }
    $("choose").hidden = false;
    status("Choose the floppies, or use the demo disks");
  }
  fromParameters().catch(fail);
})();
