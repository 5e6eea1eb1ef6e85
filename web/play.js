// SPDX-License-Identifier: GPL-2.0-or-later
// Play: the game installed on the page's C: in DOSBox built for the web (npm's emulators, served
// from play/ beside the page and fetched when Play is first pressed). The machine it gets is
// the native hand-over's, made by the program's own code; what the game writes comes back into
// C: when it ends or the tab is hidden.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const kFiles = ["play.js", "emulators.js", "wdosbox.js", "wdosbox.wasm", "wlibzip.js", "wlibzip.wasm"];
  const kFolder = new URL("play/", location.href).href;

  // DOSBox's key codes (GLFW's) by the DOM's code of a key, or, for the on-screen keys, by
  // their key name.
  const kCodes = { Escape: 256, Enter: 257, NumpadEnter: 257, Tab: 258, Backspace: 259, Insert: 260,
    Delete: 261, ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265, PageUp: 266,
    PageDown: 267, Home: 268, End: 269, CapsLock: 280, Space: 32, " ": 32, Quote: 39, "'": 39,
    Comma: 44, ",": 44, Minus: 45, "-": 45, Period: 46, ".": 46, Slash: 47, "/": 47, Semicolon: 59,
    ";": 59, Equal: 61, "=": 61, BracketLeft: 91, "[": 91, Backslash: 92, "\\": 92,
    BracketRight: 93, "]": 93, Backquote: 96, "`": 96, ShiftLeft: 340, ControlLeft: 341,
    AltLeft: 342, ShiftRight: 344, ControlRight: 345, AltRight: 346 };
  function keyCode(name) {
    if (name in kCodes) return kCodes[name];
    let m = /^(?:Key)?([A-Za-z])$/.exec(name);
    if (m) return m[1].toUpperCase().charCodeAt(0);
    m = /^(?:Digit)?([0-9])$/.exec(name);
    if (m) return m[1].charCodeAt(0);
    m = /^F([1-9]|1[0-2])$/.exec(name);
    if (m) return 289 + Number(m[1]);
    return null;
  }

  let loading = null;
  function loadEmulators(page) {
    if (!loading) {
      loading = page.loadScript(kFolder + "emulators.js", "DOSBox").then(() => {
        window.emulators.pathPrefix = kFolder;
        return window.emulators;
      });
      loading.catch(() => (loading = null));
    }
    return loading;
  }

  // Every file below dir as DOSBox takes them, each in a buffer of its own.
  const files = (page, FS, dir) =>
    Object.entries(page.walk(FS, dir, "", {})).map(([path, [data]]) => ({ path, contents: data.slice() }));

  // Sound: DOSBox's mono blocks, scheduled a little ahead of WebAudio's clock.
  function soundOut(ci) {
    let context = null, at = 0;
    try {
      context = new AudioContext();
    } catch {
      return { close() {}, resume() {} };
    }
    ci.events().onSoundPush((samples) => {
      ++window.quorvex.play.soundBlocks;
      const rate = ci.soundFrequency();
      if (!rate || !samples.length) return;
      const buffer = context.createBuffer(1, samples.length, rate);
      buffer.getChannelData(0).set(samples);
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      const now = context.currentTime;
      if (at < now + 0.02 || at > now + 0.5) at = now + 0.05;
      source.start(at);
      at += samples.length / rate;
    });
    return { close: () => context.close(), resume: () => context.resume() };
  }

  // page: what page.js lends: drive() gives {FS, store, config} for C:, claim() and release()
  // hold C: for the game as for a run, status(msgid, ...args), shown(on) swaps the page's menu for the
  // game, loadScript(src, what) and walk(FS, dir, prefix, out) as the page has them.
  async function play(page) {
    if (!page.claim()) return;
    let ci = null;
    const began = performance.now(); // the figure the page reports: from Play to the first frame
    try {
      page.status("Starting the game…");
      const { FS, store, config } = await page.drive();
      const answer = config("/c");
      if (answer.startsWith("!")) throw new Error(answer.slice(1));
      const [cFolder, note, endedLine, ...rest] = answer.split("\n");
      const dosboxConf = rest.join("\n");
      const emulators = await loadEmulators(page);
      ci = await emulators.dosboxWorker([...files(page, FS, cFolder),
        { dosboxConf, jsdosConf: { version: "8" } }]);
      window.quorvex.play = { ci, began, firstFrameMs: null, conf: dosboxConf, ended: null, soundBlocks: 0 };
      keepOffline();
      await session(page, ci, FS, store, cFolder, note, endedLine);
    } catch (e) {
      page.status("The game could not be started: %s", e && e.message ? e.message : e);
      if (ci) ci.exit().catch(() => {});
    } finally {
      page.shown(false);
      page.release();
    }
  }

  // A promise of DOSBox's that fails after a while instead of waiting for ever.
  function within(promise, why) {
    return Promise.race([promise, new Promise((_, fail) => setTimeout(() => fail(new Error(why)), 10000))]);
  }

  // Asks the service worker to keep DOSBox's files, for the next play offline.
  function keepOffline() {
    if (!navigator.serviceWorker || !navigator.serviceWorker.controller) return;
    navigator.serviceWorker.controller.postMessage({ keep: kFiles.map((f) => kFolder + f) });
  }

  // The game on the page until it ends: its screen, keys and sound; its files back into C:.
  function session(page, ci, FS, store, cFolder, note, endedLine) {
    const canvas = $("game-screen");
    const context = canvas.getContext("2d");
    const shared = window.quorvex.play;
    const sound = soundOut(ci);
    page.shown(true);
    if (note) page.status("Playing (%s): the game's keys go to its screen", note);
    else page.status("Playing: the game's keys go to its screen");
    canvas.focus();
    let image = null;
    ci.events().onFrame((rgb, rgba) => {
      const w = ci.width(), h = ci.height();
      if (!w || !h) return;
      if (canvas.width !== w || canvas.height !== h || !image) {
        canvas.width = w;
        canvas.height = h;
        image = context.createImageData(w, h);
        fit();
      }
      const px = image.data;
      if (rgba) px.set(rgba.subarray(0, px.length));
      else
        for (let i = 0, j = 0; i < w * h; ++i, j += 3) {
          px[4 * i] = rgb[j];
          px[4 * i + 1] = rgb[j + 1];
          px[4 * i + 2] = rgb[j + 2];
          px[4 * i + 3] = 255;
        }
      context.putImageData(image, 0, 0);
      if (shared.firstFrameMs === null) shared.firstFrameMs = performance.now() - shared.began;
    });

    const key = (pressed) => (e) => {
      const code = keyCode(e.code) ?? keyCode(e.key);
      if (code === null || e.metaKey) return;
      e.preventDefault();
      sound.resume();
      ci.sendKeyEvent(code, pressed);
    };
    const down = key(true), up = key(false);
    canvas.addEventListener("keydown", down);
    canvas.addEventListener("keyup", up);
    const bar = $("game-keys");
    bar.textContent = "";
    QuorvexKeys.buildKeyBar(bar, (name) => {
      const code = keyCode(name);
      sound.resume();
      if (code !== null) ci.simulateKeyPress(code);
    });
    const field = bar.querySelector("#type-here"); // the program's bar has the id already
    if (field) field.id = "game-type-here";

    // What the game changed, into C: (and through its owner into the browser's copy).
    let saving = Promise.resolve();
    const save = () => (saving = saving.then(async () => {
      const zip = await within(ci.persist(true), "DOSBox did not hand over the game's files");
      if (!zip || !zip.length) return;
      for (const [name, data] of Object.entries(fflate.unzipSync(zip))) {
        // DOSBox's own files stay out; so does a name that would leave C:.
        if (name.startsWith(".jsdos/") || name.startsWith("/") || name.split("/").includes("..")) continue;
        const path = cFolder + "/" + name.replace(/\/$/, "");
        if (name.endsWith("/")) {
          if (!FS.analyzePath(path).exists) FS.mkdirTree(path);
          continue;
        }
        FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
        FS.writeFile(path, data);
      }
      if (store) await store.flush();
    }));
    const hidden = () => {
      if (document.visibilityState === "hidden") save().catch(() => {});
    };
    document.addEventListener("visibilitychange", hidden);

    // Below what stands above the screen (the page's header and the game's buttons), with
    // the keys under it.
    function fit() {
      const above = canvas.getBoundingClientRect().top + window.scrollY;
      const below = (bar.hidden ? 0 : bar.offsetHeight) + 16;
      const scale = Math.max(0.1, Math.min((document.documentElement.clientWidth - 16) / 4,
        (window.innerHeight - above - below) / 3));
      canvas.style.width = Math.floor(4 * scale) + "px";
      canvas.style.height = Math.floor(3 * scale) + "px";
    }
    window.addEventListener("resize", fit);
    fit();

    return new Promise((resolve) => {
      let ending = null;
      let unsaved = false; // what the game wrote could not be kept: that stays the last word
      const end = () => (ending = ending || (async () => {
        try {
          await save();
        } catch (e) {
          unsaved = true;
          page.status("What the game wrote could not be kept: %s", e.message);
        }
        await within(ci.exit(), "").catch(() => {});
        sound.close();
        canvas.removeEventListener("keydown", down);
        canvas.removeEventListener("keyup", up);
        document.removeEventListener("visibilitychange", hidden);
        window.removeEventListener("resize", fit);
        shared.ended = performance.now();
        if (!unsaved) page.status("The game has ended; its files are on C:");
        resolve();
      })());
      $("end-game").onclick = end;
      ci.events().onExit(end);
      // The game's own end: DOSBox prints the line the page gave it, and stays for the files.
      let out = "";
      ci.events().onStdout((text) => {
        out = (out + text).slice(-2 * endedLine.length);
        if (out.includes(endedLine)) end();
      });
      $("game-full").onclick = () => {
        const box = $("play");
        if (document.fullscreenElement) document.exitFullscreen();
        else if (box.requestFullscreen) box.requestFullscreen().then(fit, () => {});
      };
      $("game-show-keys").onclick = () => {
        bar.hidden = !bar.hidden;
        $("game-show-keys").setAttribute("aria-pressed", bar.hidden ? "false" : "true");
        fit();
      };
      bar.hidden = !page.touchFirst;
      $("game-show-keys").setAttribute("aria-pressed", bar.hidden ? "false" : "true");
    });
  }

  window.QuorvexPlay = { play, keyCode };
})();
