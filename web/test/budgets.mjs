// SPDX-License-Identifier: GPL-2.0-or-later
// The page's budgets: its code and what it fetches before the first menu, asserted; how fast
// the first menu comes at 10 Mbit/s and the demo installation against the native headless
// run, measured and reported beside their goals (times are goals, never a test's verdict).
import assert from "node:assert/strict";
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { finished, firstMenu, h, kFreeSpace, openPage } from "./harness.mjs";

const kBudgetCodeBytes = 5 * 1024 * 1024; // the page's JavaScript and WebAssembly, soundfont aside
const kBudgetFirstMenuBytes = 1.5 * 1024 * 1024;
const kBudgetFirstMenuMs = 1500;
const kBudgetSlowerThanNative = 3;
const kBitsPerSecond = 10e6;
const verdict = (met) => (met ? "met" : "MISSED");

// A page in a fresh profile on a 10 Mbit/s line: what it transfers (compressed) and when.
async function throttled() {
  const context = await h.browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 10,
    downloadThroughput: kBitsPerSecond / 8, uploadThroughput: kBitsPerSecond / 8 });
  const urls = new Map();
  const got = { bytes: 0, files: [] };
  cdp.on("Network.requestWillBeSent", (e) => urls.set(e.requestId, e.request.url));
  cdp.on("Network.loadingFinished", (e) => {
    got.bytes += e.encodedDataLength;
    got.files.push(String(urls.get(e.requestId)).replace(/^.*\//, ""));
  });
  // Closed once the page's service worker, which the first menu registers, is active: a
  // context closed while puppeteer still sets up the worker's session gets the answers of
  // those commands mistaken for the browser's own (puppeteer numbers each session's commands
  // from 1), and the next test's new context fails with "Session with given id not found".
  const close = async () => {
    await page.evaluate(async () => {
      const ready = await navigator.serviceWorker.ready;
      while (!ready.active || ready.active.state !== "activated") await new Promise((r) => setTimeout(r, 50));
    });
    await context.close();
  };
  return { close, page, got };
}

describe("budgets", () => {
  test("the page's JavaScript and WebAssembly stay within 5 MB", () => {
    const files = readdirSync(h.pageDir).filter((n) => /\.(js|wasm|mjs)$/.test(n));
    const bytes = files.reduce((sum, n) => sum + statSync(join(h.pageDir, n)).size, 0);
    console.log(`# page code: ${(bytes / 1048576).toFixed(2)} MB in ${files.join(", ")} (budget 5 MB)`);
    assert.ok(bytes <= kBudgetCodeBytes);
  });

  test("with the user's disks, the first menu comes after at most 1.5 MB; its time at 10 Mbit/s", async () => {
    const { close, page, got } = await throttled();
    await page.goto(`${h.base}/index.html?fresh=1`);
    await page.waitForSelector("#choose:not([hidden])");
    const readyMs = await page.evaluate(() => performance.now());
    const chooser = await page.$("#pick-images");
    await chooser.uploadFile(...["disk1.img", "disk2.img", "disk3.img"].map((d) => join(h.demoFloppies, d)));
    await page.waitForFunction(() => document.querySelectorAll("#media-list li").length === 3, { timeout: 5000 });
    const clickMs = await page.evaluate(() => performance.now());
    await page.click("#start");
    await firstMenu(page);
    const menuMs = await page.evaluate(() => window.quorvex.firstWaitMs);
    const ms = readyMs + (menuMs - clickMs); // the page's own time, without the user's choosing
    console.log(`# first menu with the user's disks: ${(got.bytes / 1048576).toFixed(2)} MB in ` +
      `${got.files.length} files, ${ms.toFixed(0)} ms at 10 Mbit/s (budgets 1.5 MB, ${kBudgetFirstMenuMs} ms: ${verdict(ms <= kBudgetFirstMenuMs)})`);
    assert.ok(!got.files.some((f) => /sf2|fluidsynth|synthesizer/.test(f)), "no synthesizer before the music: " + got.files);
    assert.ok(got.bytes <= kBudgetFirstMenuBytes, `${got.bytes} bytes`);
    await close();
  });

  test("with the demo disks, the first menu comes after at most 1.5 MB, the disks after it; its time", async () => {
    const { close, page, got } = await throttled();
    await page.goto(`${h.base}/index.html?media=demo&fresh=1`);
    await firstMenu(page);
    const ms = await page.evaluate(() => window.quorvex.firstWaitMs);
    const bytes = got.bytes;
    console.log(`# first menu with the demo disks: ${(bytes / 1048576).toFixed(2)} MB in ${got.files.length} files, ` +
      `${ms.toFixed(0)} ms at 10 Mbit/s (budgets 1.5 MB, ${kBudgetFirstMenuMs} ms: ${verdict(ms <= kBudgetFirstMenuMs)})`);
    assert.ok(!got.files.some((f) => /sf2|fluidsynth|synthesizer/.test(f)), "no synthesizer before the music: " + got.files);
    assert.ok(bytes <= kBudgetFirstMenuBytes, `${bytes} bytes`);
    await page.evaluate(() => window.quorvex.mediaReady());
    console.log(`# the demo disks in: ${(got.bytes / 1048576).toFixed(2)} MB in all`);
    await close();
  });

  test("the demo installation ends as natively; its time beside the native headless run", async () => {
    // The best of the first run and one more: the first also compiles the program.
    const { page } = await openPage(`?run=demo&free=${kFreeSpace}`);
    assert.equal(await finished(page), h.native.status);
    const ms = Math.min(h.demo.runMs, await page.evaluate(() => window.quorvex.runMs));
    await page.close();
    console.log(`# demo run: ${ms.toFixed(0)} ms in the page, ${h.native.ms.toFixed(0)} ms native headless` +
      ` (${(ms / h.native.ms).toFixed(1)} times; budget ${kBudgetSlowerThanNative}: ` +
      `${verdict(ms <= h.native.ms * kBudgetSlowerThanNative)})`);
  });
});
