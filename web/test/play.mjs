// SPDX-License-Identifier: GPL-2.0-or-later
// Play: the demo installed in the page with each card, then its DOS game in the page's DOSBox;
// what the game writes stays on C:; the game starts offline after the first play; nothing is
// fetched from another origin.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { serve } from "../serve.mjs";
import { driveC, finished, h, kFreeSpace, openPage, scriptQuery, waitText } from "./harness.mjs";

// Each card as the sound setup offers it, with its settings left at their first rows: the
// config.ini the setup writes, and the BLASTER that DOSBox itself sets for its card (DOSBox's
// types: T2 the first Pro, T3 the 2.0, T4 the Pro 2, T6 the 16; H only on the 16).
const kCards = [
  { model: 1, ini: "DRIVE=NO\r\nSOUND=\r\n", blaster: "(not set)" },
  { model: 2, ini: "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n", blaster: "A220 I7 D1 T3" },
  { model: 3, ini: "DRIVE=CTMIDIP.DRV\r\nSOUND=A220 I7 D1 \r\n", blaster: "A220 I7 D1 T2" },
  { model: 4, ini: "DRIVE=CTMIDIP2.DRV\r\nSOUND=A220 I7 D1 \r\n", blaster: "A220 I7 D1 T4" },
  { model: 5, ini: "DRIVE=CTMIDI16.DRV\r\nSOUND=A240 I7 D1 P330 H5 T3 \r\n", blaster: "A240 I7 D1 H5 T6" },
];
const kOpl = { 1: null, 2: "opl2", 3: "dualopl2", 4: "opl3", 5: "opl3" };
const played = (card) => `BLASTER=${card.blaster}\r\nCONFIG.INI:\r\n${card.ini}`;

// The demo's installation (into folder, "\QEL" unless given), then the sound setup with the
// card of this model, then quit.
function cardScript(model, folder = null) {
  let install = h.demo.script.slice(0, h.demo.script.indexOf("snap /snaps/10-sound-setup.png"));
  const path = "snap /snaps/04-path.png\nkey Enter\n";
  assert.ok(install.includes(path));
  if (folder) install = install.replace(path, `snap /snaps/04-path.png\nkey Backspace x3\ntype ${folder}\nkey Enter\n`);
  // The model menu opens on the 2.0 (row 2).
  const move = model === 1 ? "key Up\n" : model > 2 ? `key Down x${model - 2}\n` : "";
  return install + "key Enter\n" + move + "key Enter\n" + (model > 1 ? "key Enter x3\n" : "") +
    "key Up\nkey Enter\nkey Down x2\nkey Enter\n";
}

// Presses Play (the button given), waits for the game's report and ends the game: with a key
// (the game ends and DOSBox with it), the on-screen Enter key, or the page's End button.
async function playUntilWritten(page, button, { end = "key", whilePlaying = async () => {}, file = "QEL/PLAYED.TXT" } = {}) {
  await page.waitForSelector(`${button}:not([hidden]):not([disabled])`, { timeout: 10000 });
  await page.click(button);
  await page.waitForFunction(() => window.quorvex.play && window.quorvex.play.firstFrameMs !== null,
    { timeout: 30000 });
  const report = await page.evaluate(async (name) => {
    for (let tries = 0; tries < 200; ++tries) {
      try {
        return new TextDecoder().decode(await window.quorvex.play.ci.fsReadFile(name));
      } catch {
        await new Promise((r) => setTimeout(r, 50));
      }
    }
    return null;
  }, file);
  await whilePlaying();
  if (end === "key") {
    await page.focus("#game-screen");
    await page.keyboard.press("Enter");
  } else if (end === "touch") {
    if (await page.$eval("#game-keys", (bar) => bar.hidden)) await page.click("#game-show-keys");
    await page.click('#game-keys button[data-key="Enter"]');
  } else {
    await page.click("#end-game");
  }
  await page.waitForFunction(() => window.quorvex.play.ended !== null, { timeout: 10000 });
  return { report, firstFrameMs: await page.evaluate(() => window.quorvex.play.firstFrameMs) };
}

// A new page; asked again once when puppeteer takes an answer of a session that has just gone
// (DOSBox's worker of the page before) for the new page's.
async function newPage(query) {
  try {
    return await openPage(query);
  } catch (e) {
    if (!/Session with given id not found/.test(String(e))) throw e;
    return openPage(query);
  }
}

// Every request a page makes that is not to base (or of its own making: data and blob).
function outsideRequests(page, base) {
  const outside = [];
  page.on("request", (r) => {
    const url = r.url();
    if (!url.startsWith(base + "/") && !/^(data|blob):/.test(url)) outside.push(url);
  });
  return outside;
}

const kBitsPerSecond = 10e6;
const kGoalFirstPlayMs = 3000;

describe("play", () => {
  test("Play's files come only at the first Play; its first screen's time at 10 Mbit/s", async () => {
    // As on a first visit: past the service worker and the browser's cache, on a slow line.
    const { page, errors } = await newPage("?fresh=1");
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await cdp.send("Network.setBypassServiceWorker", { bypass: true });
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 10,
      downloadThroughput: kBitsPerSecond / 8, uploadThroughput: kBitsPerSecond / 8 });
    const urls = new Map();
    let playBytes = 0;
    const fetched = [];
    cdp.on("Network.requestWillBeSent", (e) => urls.set(e.requestId, e.request.url));
    cdp.on("Network.loadingFinished", (e) => {
      const url = String(urls.get(e.requestId));
      fetched.push(url);
      if (url.includes("/play/")) playBytes += e.encodedDataLength;
    });
    await page.goto(`${h.base}/index.html?${scriptQuery(cardScript(2))}&free=${kFreeSpace}`);
    assert.equal(await finished(page), 255);
    assert.deepEqual(fetched.filter((u) => u.includes("/play/")), [], "nothing of Play's before Play");
    const { report, firstFrameMs } = await playUntilWritten(page, "#play-game");
    assert.equal(report, played(kCards[1]));
    assert.ok(playBytes > 0, "Play's files came over the line");
    console.log(`# first Play at 10 Mbit/s: ${(playBytes / 1048576).toFixed(2)} MB fetched, the game's ` +
      `first screen after ${firstFrameMs.toFixed(0)} ms (goal ${kGoalFirstPlayMs} ms: ` +
      `${firstFrameMs <= kGoalFirstPlayMs ? "met" : "MISSED"})`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const card of kCards)
    test(`model ${card.model}: the DOS game runs in the page's DOSBox with its card and writes it to C:`, async () => {
      const { page, errors } = await newPage(`?${scriptQuery(cardScript(card.model))}&free=${kFreeSpace}`);
      const outside = outsideRequests(page, h.base);
      assert.equal(await finished(page), 255, "the setup quits into the game");
      const { report, firstFrameMs } = await playUntilWritten(page, "#play-game");
      assert.equal(report, played(card));
      assert.ok(await page.evaluate(() => window.quorvex.play.soundBlocks) > 0, "DOSBox's sound reaches the page");
      const conf = await page.evaluate(() => window.quorvex.play.conf);
      const opl = kOpl[card.model];
      assert.match(conf, opl ? new RegExp(`\noplmode=${opl}\n`) : /\nsbtype=none\n/);
      const c = await driveC(page);
      assert.equal(c["QEL/PLAYED.TXT"].toString("latin1"), played(card), "the game's file on C:");
      assert.equal(c["QEL/CONFIG.INI"].toString("latin1"), card.ini);
      console.log(`# model ${card.model}: Play to the game's first screen ${firstFrameMs.toFixed(0)} ms`);
      assert.deepEqual(outside, []);
      assert.deepEqual(errors, []);
      await page.close();
    });

  test("an installation into another folder is played there, where the run handed over to; the touch keys end the game", async () => {
    const { page, errors } = await newPage(`?${scriptQuery(cardScript(3, "GAME"))}&free=${kFreeSpace}`);
    assert.equal(await finished(page), 255);
    // The game's screen fills the page at 4:3.
    const whilePlaying = async () => {
      const box = await page.evaluate(() => {
        const r = document.getElementById("game-screen").getBoundingClientRect();
        return { w: r.width, h: r.height, bottom: r.bottom, vw: innerWidth, vh: innerHeight };
      });
      assert.ok(Math.abs(box.w / box.h - 4 / 3) < 0.01, `4:3: ${box.w} x ${box.h}`);
      assert.ok(box.w <= box.vw && box.bottom <= box.vh, `within the page: ${JSON.stringify(box)}`);
      assert.ok(box.w >= box.vw - 32 || box.bottom >= box.vh - 80, `as large as the page allows: ${JSON.stringify(box)}`);
    };
    const { report } = await playUntilWritten(page, "#play-game", { end: "touch", file: "GAME/PLAYED.TXT", whilePlaying });
    assert.equal(report, played(kCards[2]));
    assert.match(await page.evaluate(() => window.quorvex.play.conf), /\ncd \\GAME\nQEL1\.EXE\n/);
    assert.equal((await driveC(page))["GAME/PLAYED.TXT"].toString("latin1"), played(kCards[2]));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the game's file is in the browser's C: after a reload, and the game starts offline", async () => {
    const server = await serve(h.pageDir, 0);
    const base = `http://127.0.0.1:${server.address().port}`;
    const context = await h.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      const outside = outsideRequests(page, base);
      await page.goto(`${base}/index.html?${scriptQuery(cardScript(5))}&free=${kFreeSpace}&keep=1`);
      assert.equal(await finished(page), 255);
      await page.evaluate(async () => {
        const ready = await navigator.serviceWorker.ready;
        while (!ready.active || ready.active.state !== "activated") await new Promise((r) => setTimeout(r, 50));
        while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 50));
      });
      const first = await playUntilWritten(page, "#play-game");
      assert.equal(first.report, played(kCards[4]));
      // The worker keeps DOSBox's files once asked.
      await page.waitForFunction(async () => {
        const names = await caches.keys();
        for (const n of names) if (await (await caches.open(n)).match("play/wdosbox.wasm")) return true;
        return false;
      }, { timeout: 20000, polling: 200 });

      server.close();
      server.closeAllConnections();
      await page.goto(`${base}/index.html`);
      await waitText(page, "#c-state", /^Drive C: is kept in this browser/, "this tab owns C:");
      const kept = await page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open("/c");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get("/c/QEL/PLAYED.TXT");
          get.onsuccess = () => {
            open.result.close();
            resolve(get.result && get.result.contents ? new TextDecoder("latin1").decode(get.result.contents) : null);
          };
          get.onerror = () => reject(get.error);
        };
      }));
      assert.equal(kept, played(kCards[4]), "the game's file in the browser's C: after the reload");
      // A second tab finds C: in use while the game runs, and cannot play.
      const whilePlaying = async () => {
        const other = await context.newPage();
        await other.goto(`${base}/index.html`);
        await waitText(other, "#c-state", /^Drive C: is in use in another tab/, "the other tab finds C: taken");
        assert.ok(await other.$eval("#play-c", (b) => b.disabled), "no Play on a C: another tab owns");
        await other.close();
      };
      const again = await playUntilWritten(page, "#play-c", { end: "button", whilePlaying });
      assert.equal(again.report, played(kCards[4]), "offline, the game finds its card again");
      console.log(`# Play to the game's first screen: ${first.firstFrameMs.toFixed(0)} ms on the first play, ` +
        `${again.firstFrameMs.toFixed(0)} ms offline after it (goals 3 s at 10 Mbit/s and 1 s)`);
      assert.deepEqual(outside, []);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      server.close();
    }
  });
});
