// SPDX-License-Identifier: GPL-2.0-or-later
// The page in headless Chromium against the native headless run: the same screens, pixel for
// pixel; the same installed files, byte for byte; sound from the synthesizer; C: kept across
// a reload; and the page's budgets. Usage: node run-tests.mjs PAGE_DIR NATIVE_BUILD_DIR
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { unzipSync } from "fflate";
import puppeteer from "puppeteer-core";

import { serve } from "../serve.mjs";
import { readIndexedPng } from "./png.mjs";

const [pageDir, nativeBuild] = process.argv.slice(2);
if (!pageDir || !nativeBuild) {
  console.error("usage: node run-tests.mjs PAGE_DIR NATIVE_BUILD_DIR");
  process.exit(2);
}

const kBudgetBytes = 5 * 1024 * 1024; // the page's JavaScript and WebAssembly, soundfont aside
const kBudgetFirstMenuMs = 1000;
const kBudgetSlowerThanNative = 5;
const kSilence = 1e-4; // the synthesizer's peak when nothing sounds
const kRunTimeoutMs = 120000;
const kLayout = join(dirname(fileURLToPath(import.meta.url)), "../../demo/floppies/layout.txt");
const kFreeSpace = "200M"; // C:'s free space shows on a screen: the same on both sides

const scratch = mkdtempSync(join(tmpdir(), "quorvex-web-"));
let server, browser, base;
const native = {};

// Every file below dir by its path below dir.
function tree(dir, prefix = "", out = {}) {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) tree(path, prefix + name + "/", out);
    else out[prefix + name] = readFileSync(path);
  }
  return out;
}

// The native headless run of the demo's script on the same machine as the page's run.
function runNative(script) {
  const dir = mkdtempSync(join(scratch, "native-"));
  const screens = join(dir, "screens"), hd = join(dir, "hd");
  mkdirSync(screens);
  mkdirSync(hd);
  writeFileSync(join(dir, "demo.txt"), script(screens));
  const demo = join(nativeBuild, "demo");
  const disks = ["disk1.img", "disk2.img", "disk3.img"].map((d) => join(demo, "floppies", d));
  const began = process.hrtime.bigint();
  const r = spawnSync(join(nativeBuild, "src/quorvex-setup"), ["--headless",
    "--start", join(demo, "start"), "--floppy", "A=" + disks.join(","),
    "--hd", `C=${hd},free=${kFreeSpace}`, "--script", join(dir, "demo.txt")], { encoding: "utf8" });
  const ms = Number(process.hrtime.bigint() - began) / 1e6;
  return { ms, status: r.status, stderr: r.stderr, screens, hd };
}

async function openPage(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${base}/index.html${query}`);
  return { page, errors };
}

async function finished(page) {
  return page.evaluate((limit) => Promise.race([
    window.quorvex.done,
    new Promise((_, fail) => setTimeout(() => fail(new Error("the run did not end")), limit)),
  ]), kRunTimeoutMs);
}

// A Uint8Array from the page, through base64.
async function bytesFrom(page, expression) {
  const text = await page.evaluate(`(() => {
    const bytes = ${expression};
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return Buffer.from(text, "base64");
}

async function snapsFrom(page) {
  const names = await page.evaluate(() => Object.keys(window.quorvex.snaps()).sort());
  const out = {};
  for (const n of names) out[n] = await bytesFrom(page, `window.quorvex.snaps()[${JSON.stringify(n)}]`);
  return out;
}

function unzipped(zip) {
  const files = unzipSync(new Uint8Array(zip));
  const out = {};
  for (const [name, data] of Object.entries(files)) if (!name.endsWith("/")) out[name] = Buffer.from(data);
  return out;
}

// Waits up to 5 s for the canvas to show a native screen; returns how many pixels differ.
async function screenShown(page, name) {
  const want = { pixels: [...native.screens[name].pixels], palette: native.screens[name].palette };
  let differ = -1;
  for (let tries = 0; tries < 100 && differ !== 0; ++tries) {
    if (tries) await new Promise((r) => setTimeout(r, 50));
    differ = await page.evaluate((w) => {
      const px = document.getElementById("screen").getContext("2d").getImageData(0, 0, 640, 480).data;
      let n = 0;
      for (let i = 0; i < w.pixels.length; ++i) {
        const [r, g, b] = w.palette[w.pixels[i]];
        if (px[4 * i] !== r || px[4 * i + 1] !== g || px[4 * i + 2] !== b) ++n;
      }
      return n;
    }, want);
  }
  return differ;
}

// Drops files of the page's demo set on the page, as a user drags them from a file manager.
async function dropDemoDisks(page, target, names) {
  await page.evaluate(async (selector, list) => {
    const dt = new DataTransfer();
    for (const name of list) {
      const data = await (await fetch("demo/floppies/" + name)).arrayBuffer();
      dt.items.add(new File([data], name));
    }
    document.querySelector(selector).dispatchEvent(
      new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, target, names);
}

// The page's snaps against the native run's: the same names, colour numbers and palettes.
function assertSameScreens(snaps) {
  assert.deepEqual(Object.keys(snaps).sort(), Object.keys(native.screens));
  for (const [name, want] of Object.entries(native.screens)) {
    const got = readIndexedPng(snaps[name], name);
    assert.equal(got.width, want.width, name);
    assert.equal(got.height, want.height, name);
    let differ = 0;
    for (let i = 0; i < want.pixels.length; ++i) if (got.pixels[i] !== want.pixels[i]) ++differ;
    assert.equal(differ, 0, `${name}: ${differ} pixels differ`);
    assert.deepEqual(got.palette, want.palette, `${name}: the palette`);
  }
}

function assertSameTree(got, want, what) {
  assert.deepEqual(Object.keys(got).sort(), Object.keys(want).sort(), `${what}: the same files`);
  for (const name of Object.keys(want))
    assert.ok(got[name].equals(want[name]), `${what}: ${name} differs from the native install`);
}

before(async () => {
  server = await serve(pageDir, 0);
  base = `http://127.0.0.1:${server.address().port}`;
  const chromium = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args,
    userDataDir: mkdtempSync(join(scratch, "profile-")),
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  rmSync(scratch, { recursive: true, force: true });
});

describe("the page", () => {
  let demo; // the demo run in the page: snaps, installed files, levels, keys, time

  before(async () => {
    const { page, errors } = await openPage(`?run=demo&free=${kFreeSpace}`);
    const status = await finished(page);
    const script = await page.evaluate(() => window.quorvex.demoScript("@SCREENS@"));
    const demoScript = await page.evaluate(() => window.quorvex.demoScript("/snaps"));
    // The native reference, and its time: the best of three runs.
    const runs = [0, 1, 2].map(() => runNative((screens) => script.replaceAll("@SCREENS@", screens)));
    const best = runs.reduce((a, b) => (a.ms <= b.ms ? a : b));
    native.ms = best.ms;
    native.status = best.status;
    native.screens = {};
    for (const name of readdirSync(best.screens).filter((n) => n.endsWith(".png")).sort())
      native.screens[name] = readIndexedPng(readFileSync(join(best.screens, name)), name);
    native.installed = tree(best.hd);
    assert.ok(Object.keys(native.screens).length > 0, "the native run made its screenshots: " + best.stderr);
    assert.ok(Object.keys(native.installed).length > 0, "the native run installed files: " + best.stderr);
    demo = {
      status,
      script: demoScript,
      errors,
      snaps: await snapsFrom(page),
      installed: unzipped(await bytesFrom(page, "window.quorvex.zipC()")),
      info: await page.evaluate(() => ({ runMs: window.quorvex.runMs })),
    };
    await page.close();
  });

  test("the demo's run script gives the native run's screens, colour number for colour number", () => {
    assert.deepEqual(demo.errors, []);
    assert.equal(demo.status, native.status, "the run ends as natively");
    assertSameScreens(demo.snaps);
  });

  test("C: downloaded as a zip holds the native installation byte for byte", () => {
    assertSameTree(demo.installed, native.installed, "the zip");
  });

  test("the synthesizer sounds while the tune plays and is silent after the key", async () => {
    // The demo's script, with the user waiting a while in the menu after ending the test.
    const script = demo.script.replace("key Esc\n", "key Esc\nwait 8000\n");
    assert.notEqual(script, demo.script, "the demo's script ends the music test with Esc");
    const { page, errors } = await openPage(
      `?free=${kFreeSpace}&script=${encodeURIComponent("data:text/plain," + encodeURIComponent(script))}`);
    await finished(page);
    const { synthLevels, outputLevels, keyLog } = await page.evaluate(() => window.quorvex);
    await page.close();
    assert.deepEqual(errors, []);
    const msOf = (frame) => (frame * 1000) / 44100;
    // The loudest block within [from, to], and how much of that time the blocks cover.
    const measure = (levels, from, to) => {
      const inside = levels.filter(([first, frames]) => msOf(first) >= from && msOf(first + frames) <= to);
      return {
        peak: Math.max(0, ...inside.map(([, , p]) => p)),
        ms: msOf(inside.reduce((sum, [, frames]) => sum + frames, 0)),
      };
    };
    // Keys by the time they reached the keyboard: Esc (the program takes it when its star's
    // delay of 2 s is over), then the menu's next key after the wait.
    const escapes = keyLog.filter(([, code]) => code === 27);
    assert.ok(escapes.length > 0, "the script's Esc reached the program");
    const [escMs] = escapes[escapes.length - 1];
    const next = keyLog.find(([ms]) => ms > escMs + 4000);
    assert.ok(next, "a key follows the wait: " + JSON.stringify(keyLog));
    const playing = measure(synthLevels, escMs - 4000, escMs);
    const heard = measure(outputLevels, escMs - 4000, escMs);
    const afterwards = measure(outputLevels, next[0] - 1000, next[0]);
    console.log(`# synthesizer peak ${playing.peak.toFixed(4)} and output peak ${heard.peak.toFixed(4)} ` +
      `while the tune plays; output peak ${afterwards.peak.toExponential(1)} in the menu after Esc`);
    assert.ok(playing.peak > 0.01, `the synthesizer renders the tune (peak ${playing.peak})`);
    assert.ok(heard.peak > 0.01, `the tune reaches the output (peak ${heard.peak})`);
    assert.ok(afterwards.ms >= 900, `the output covers the time after the key (${afterwards.ms} ms)`);
    assert.ok(afterwards.peak < kSilence, `silence after the key (peak ${afterwards.peak})`);
  });

  test("the demo installation runs within five times the native headless run", () => {
    console.log(`# demo run: ${demo.info.runMs.toFixed(0)} ms in the page, ${native.ms.toFixed(0)} ms native headless` +
      ` (budget ${(native.ms * kBudgetSlowerThanNative).toFixed(0)} ms)`);
    assert.ok(demo.info.runMs <= native.ms * kBudgetSlowerThanNative);
  });

  test("the page's JavaScript and WebAssembly stay within 5 MB", () => {
    const files = readdirSync(pageDir).filter((n) => /\.(js|wasm|mjs)$/.test(n));
    const bytes = files.reduce((sum, n) => sum + statSync(join(pageDir, n)).size, 0);
    console.log(`# page code: ${(bytes / 1048576).toFixed(2)} MB in ${files.join(", ")} (budget 5 MB)`);
    assert.ok(bytes <= kBudgetBytes);
  });

  test("interactively, the first menu is up within 1 s and keys drive it as in the window", async () => {
    const { page, errors } = await openPage(`?media=demo&fresh=1&free=${kFreeSpace}`);
    await page.waitForFunction(() => window.quorvex.firstWaitMs !== null, { timeout: 20000 });
    const firstMs = await page.evaluate(() => window.quorvex.firstWaitMs);
    console.log(`# first menu: ${firstMs.toFixed(0)} ms after the page's navigation began (budget ${kBudgetFirstMenuMs} ms)`);
    assert.equal(await screenShown(page, "01-main-menu.png"), 0, "the canvas shows the main menu");
    await page.focus("#screen");
    await page.keyboard.press("Enter");
    assert.equal(await screenShown(page, "02-source-drive.png"), 0, "Enter leads to the source drive picker");
    // The disk buttons and the window's keys change what A: holds; the status line says so.
    const drives = async (want) => {
      await page.waitForFunction((w) => document.getElementById("disks").textContent === w,
        { timeout: 5000 }, want).catch(() => {});
      return page.evaluate(() => document.getElementById("disks").textContent);
    };
    assert.equal(await drives("A: disk1.img (1/3)"), "A: disk1.img (1/3)");
    await page.click("#next-disk");
    assert.equal(await drives("A: disk2.img (2/3)"), "A: disk2.img (2/3)");
    await page.focus("#screen");
    await page.keyboard.down("Control");
    await page.keyboard.press("F3");
    await page.keyboard.up("Control");
    assert.equal(await drives("A: empty"), "A: empty");
    const [third] = await page.$$("xpath/.//button[starts-with(text(), 'Insert 3')]");
    await third.click();
    assert.equal(await drives("A: disk3.img (3/3)"), "A: disk3.img (3/3)");
    assert.deepEqual(errors, []);
    await page.close();
    assert.ok(firstMs <= kBudgetFirstMenuMs);
  });

  test("three folders chosen on the page and a script file install as the images do", async () => {
    const set = join(scratch, "folders");
    execFileSync(join(nativeBuild, "tools/qdiskset/qdiskset"), ["build", "--force", "--layout",
      kLayout, join(nativeBuild, "demo/game"), set], { stdio: "ignore" });
    const scriptFile = join(scratch, "demo.txt");
    writeFileSync(scriptFile, demo.script);
    const { page, errors } = await openPage(`?fresh=1&free=${kFreeSpace}`);
    await page.waitForSelector("#choose:not([hidden])");
    for (const [n, disk] of ["disk1", "disk2", "disk3"].entries()) {
      await (await page.$("#pick-folder")).uploadFile(join(set, disk));
      await page.waitForFunction((k) => document.querySelectorAll("#media-list li").length === k,
        { timeout: 5000 }, n + 1);
    }
    await (await page.$("#pick-script")).uploadFile(scriptFile);
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Run script"),
      { timeout: 5000 });
    await page.click("#start");
    const status = await finished(page);
    assert.equal(status, native.status, "the run ends as natively");
    assertSameScreens(await snapsFrom(page));
    assertSameTree(unzipped(await bytesFrom(page, "window.quorvex.zipC()")), native.installed, "C:");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("in real time the demo's script installs the same files and its tune goes to WebAudio", async () => {
    const { page, errors } = await openPage(`?realtime=1&free=${kFreeSpace}` +
      `&script=${encodeURIComponent("data:text/plain," + encodeURIComponent(demo.script))}`);
    assert.equal(await finished(page), native.status);
    assertSameTree(unzipped(await bytesFrom(page, "window.quorvex.zipC()")), native.installed, "C:");
    const played = await page.evaluate(() => window.quorvex.played);
    const loudest = Math.max(0, ...played.map(([, p]) => p));
    console.log(`# real-time demo run: ${played.length} blocks to WebAudio, loudest ${loudest.toFixed(4)}`);
    assert.ok(played.some(([state]) => state === "running"), "the audio context runs");
    assert.ok(loudest > 0.01, "the tune is among the blocks played");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("floppy images dropped on the page become A:'s disks in name order", async () => {
    const { page, errors } = await openPage("?fresh=1");
    await page.waitForSelector("#choose:not([hidden])");
    await dropDemoDisks(page, "#drop", ["disk2.img", "disk1.img", "disk3.img"]);
    await page.waitForFunction(() => document.querySelectorAll("#media-list li").length === 3, { timeout: 5000 });
    await page.click("#start");
    await page.waitForFunction(() => window.quorvex.firstWaitMs !== null, { timeout: 20000 });
    assert.equal(await page.evaluate(() => document.getElementById("disks").textContent), "A: disk1.img (1/3)");
    const labels = await page.$$eval("#controls .insert", (b) => b.map((x) => x.textContent));
    assert.deepEqual(labels, ["Insert 1: disk1.img", "Insert 2: disk2.img", "Insert 3: disk3.img"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("by keys, with each further disk dropped when asked for, the install runs as natively", async () => {
    const { page, errors } = await openPage(`?fresh=1&free=${kFreeSpace}`);
    await page.waitForSelector("#choose:not([hidden])");
    await (await page.$("#pick-images")).uploadFile(join(nativeBuild, "demo/floppies/disk1.img"));
    await page.waitForFunction(() => document.querySelectorAll("#media-list li").length === 1, { timeout: 5000 });
    await page.click("#start");
    const steps = ["01-main-menu.png", "02-source-drive.png", "03-target-disk.png", "04-path.png",
      "05-disk-1.png", "06-disk-2.png"];
    for (const name of steps) {
      assert.equal(await screenShown(page, name), 0, name);
      await page.keyboard.press("Enter");
    }
    // Disk 1 is still in A:: the program waits for disk 2 and the page says how to give it.
    await page.waitForFunction(() => !document.getElementById("hint").hidden, { timeout: 5000 });
    assert.match(await page.$eval("#hint", (h) => h.textContent), /^Waiting for a disk in A:/);
    await dropDemoDisks(page, "#screen", ["disk2.img"]);
    await page.waitForFunction(() => document.getElementById("disks").textContent ===
      "A: disk2.img (2/2) - inserted into A:", { timeout: 5000 });
    await page.keyboard.press("Enter");
    assert.equal(await screenShown(page, "07-disk-3.png"), 0, "the disk 3 prompt");
    await dropDemoDisks(page, "#screen", ["disk3.img"]);
    await page.waitForFunction(() => document.getElementById("disks").textContent.startsWith("A: disk3.img (3/3)"),
      { timeout: 5000 });
    await page.keyboard.press("Enter");
    assert.equal(await screenShown(page, "08-installed.png"), 0, "the installation ends as natively");
    assert.ok(await page.$eval("#hint", (h) => h.hidden), "no hint once the disk is there");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the screen is scaled by the largest whole factor that fits", async () => {
    const page = await browser.newPage();
    const sizes = [];
    for (const [width, height] of [[700, 700], [1400, 1200], [2600, 1700]]) {
      await page.setViewport({ width, height });
      await page.goto(`${base}/index.html?media=demo&fresh=1`);
      await page.waitForFunction(() => window.quorvex.firstWaitMs !== null, { timeout: 20000 });
      sizes.push(await page.$eval("#screen", (c) => [c.style.width, c.style.height]));
    }
    assert.deepEqual(sizes, [["640px", "480px"], ["1280px", "960px"], ["1920px", "1440px"]]);
    await page.close();
  });

  test("a run script that runs out ends the run with status 4 and its message, as headless", async () => {
    const script = "key Enter\nkey Enter\n";
    const { page, errors } = await openPage(
      `?script=${encodeURIComponent("data:text/plain," + encodeURIComponent(script))}`);
    assert.equal(await finished(page), 4);
    const messages = await page.evaluate(() => window.quorvex.messages);
    assert.ok(messages.some((m) => m.includes("the run script ran out while the program waits for a key")),
      messages.join("\n"));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("commands left over when the program ends are named by their first line, as headless", async () => {
    const script = "key Down x2\nkey Enter\n# the program has ended here\nkey Enter\nwait 100\n";
    const { page, errors } = await openPage(
      `?script=${encodeURIComponent("data:text/plain," + encodeURIComponent(script))}`);
    await finished(page);
    const messages = await page.evaluate(() => window.quorvex.messages);
    assert.ok(messages.some((m) => m.includes(": the commands from line 4 on were not used")),
      messages.join("\n"));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("an installation into the browser's C: survives a reload, until the page empties C:", async () => {
    await emptyStoredDisk();
    const first = await openPage("?run=demo&keep=1");
    await finished(first.page);
    await first.page.close();
    const storedC = async () => {
      const { page, errors } = await openPage("?media=demo");
      await page.waitForFunction(() => window.quorvex.firstWaitMs !== null, { timeout: 20000 });
      const files = unzipped(await bytesFrom(page, "window.quorvex.zipC()"));
      assert.deepEqual(errors, []);
      await page.close();
      return files;
    };
    assertSameTree(await storedC(), native.installed, "C: after the reload");
    await emptyStoredDisk();
    assert.deepEqual(Object.keys(await storedC()), [], "C: after emptying it");
  });
});

// Empties the page's stored C: with the page's own button.
async function emptyStoredDisk() {
  const { page, errors } = await openPage("");
  await page.waitForSelector("#choose:not([hidden])");
  await page.click("#clear-c");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Drive C: is empty now",
    { timeout: 5000 });
  assert.deepEqual(errors, []);
  await page.close();
}
