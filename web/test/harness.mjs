// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: the page's server, headless Chromium, the native headless run
// of the demo (the reference), and helpers that read the page.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { unzipSync } from "fflate";
import puppeteer from "puppeteer-core";

import { serve } from "../serve.mjs";
import { readIndexedPng } from "./png.mjs";

export const kFreeSpace = "200M"; // C:'s free space shows on a screen: the same on both sides
export const kRunTimeoutMs = 120000;

// Filled in by open(): h.browser, h.base, h.native {ms, status, screens, installed}, h.demo.
export const h = { native: {} };

// Every file below dir by its path below dir.
export function tree(dir, prefix = "", out = {}) {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) tree(path, prefix + name + "/", out);
    else out[prefix + name] = readFileSync(path);
  }
  return out;
}

export function chromiumArgs() {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

export async function open(pageDir, nativeBuild) {
  h.pageDir = pageDir;
  h.nativeBuild = resolve(nativeBuild);  // the native runs start in folders of their own
  // The page's demo floppies: the native demo's set with the page's DOS game as QEL1.EXE.
  h.demoFloppies = resolve(pageDir, "demo/floppies");
  h.scratch = mkdtempSync(join(tmpdir(), "quorvex-web-"));
  h.server = await serve(pageDir, 0);
  h.base = `http://127.0.0.1:${h.server.address().port}`;
  h.chromium = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  h.browser = await puppeteer.launch({
    executablePath: h.chromium, headless: true, args: chromiumArgs(),
    userDataDir: mkdtempSync(join(h.scratch, "profile-")),
  });
}

export async function close() {
  if (h.browser) await h.browser.close();
  if (h.server) h.server.close();
  if (h.scratch) rmSync(h.scratch, { recursive: true, force: true });
}

// The native headless run of the demo's script on the same machine as the page's run; extra
// options after the machine's.
export function runNative(script, extra = []) {
  const dir = mkdtempSync(join(h.scratch, "native-"));
  const screens = join(dir, "screens"), hd = join(dir, "hd");
  mkdirSync(screens);
  mkdirSync(hd);
  writeFileSync(join(dir, "demo.txt"), script(screens));
  const demo = join(h.nativeBuild, "demo");
  const disks = ["disk1.img", "disk2.img", "disk3.img"].map((d) => join(h.demoFloppies, d));
  const began = process.hrtime.bigint();
  const r = spawnSync(join(h.nativeBuild, "src/quorvex-setup"), ["--headless",
    "--start", join(demo, "start"), "--floppy", "A=" + disks.join(","),
    "--hd", `C=${hd},free=${kFreeSpace}`, "--script", join(dir, "demo.txt"),
    // The game is a DOS program: no DOSBox of this computer is started for it, as in the page.
    "--launcher", "", ...extra], { encoding: "utf8", cwd: dir });
  const ms = Number(process.hrtime.bigint() - began) / 1e6;
  return { ms, status: r.status, stderr: r.stderr, screens, hd };
}

// The reference: the demo's script run natively, the best of three for its time.
export function makeReference(script) {
  const runs = [0, 1, 2].map(() => runNative((screens) => script.replaceAll("@SCREENS@", screens)));
  const best = runs.reduce((a, b) => (a.ms <= b.ms ? a : b));
  const native = h.native;
  native.ms = best.ms;
  native.status = best.status;
  native.screens = {};
  for (const name of readdirSync(best.screens).filter((n) => n.endsWith(".png")).sort())
    native.screens[name] = readIndexedPng(readFileSync(join(best.screens, name)), name);
  native.installed = tree(best.hd);
  assert.ok(Object.keys(native.screens).length > 0, "the native run made its screenshots: " + best.stderr);
  assert.ok(Object.keys(native.installed).length > 0, "the native run installed files: " + best.stderr);
}

export async function openPage(query, { browser = h.browser, base = h.base, viewport, before } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (before) await before(page);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${base}/index.html${query}`);
  return { page, errors };
}

export const scriptQuery = (script) => `script=${encodeURIComponent("data:text/plain," + encodeURIComponent(script))}`;

export async function finished(page) {
  return page.evaluate((limit) => Promise.race([
    window.quorvex.done,
    new Promise((_, fail) => setTimeout(() => fail(new Error("the run did not end")), limit)),
  ]), kRunTimeoutMs);
}

export async function firstMenu(page) {
  await page.waitForFunction(() => window.quorvex.firstWaitMs !== null, { timeout: 20000 });
}

// A Uint8Array from the page, through base64.
export async function bytesFrom(page, expression) {
  const text = await page.evaluate(`(() => {
    const bytes = ${expression};
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return Buffer.from(text, "base64");
}

export async function snapsFrom(page) {
  const names = await page.evaluate(() => Object.keys(window.quorvex.snaps()).sort());
  const out = {};
  for (const n of names) out[n] = await bytesFrom(page, `window.quorvex.snaps()[${JSON.stringify(n)}]`);
  return out;
}

export function unzipped(zip) {
  const files = unzipSync(new Uint8Array(zip));
  const out = {};
  for (const [name, data] of Object.entries(files)) if (!name.endsWith("/")) out[name] = Buffer.from(data);
  return out;
}

// C: as the page holds it now.
export async function driveC(page) {
  return unzipped(await bytesFrom(page, "window.quorvex.zipC()"));
}

// Waits up to 5 s for the canvas to show a native screen; returns how many pixels differ.
export async function screenShown(page, name) {
  const want = { pixels: [...h.native.screens[name].pixels], palette: h.native.screens[name].palette };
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

// Drops files on the page, as a user drags them from a file manager: [name, URL or bytes].
export async function dropFiles(page, target, files) {
  await page.evaluate(async (selector, list) => {
    const dt = new DataTransfer();
    for (const [name, from] of list) {
      const data = typeof from === "string" ? await (await fetch(from)).arrayBuffer() : new Uint8Array(from);
      dt.items.add(new File([data], name));
    }
    document.querySelector(selector).dispatchEvent(
      new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, target, files.map(([n, f]) => [n, typeof f === "string" ? f : [...f]]));
}
export const dropDemoDisks = (page, target, names) =>
  dropFiles(page, target, names.map((n) => [n, "demo/floppies/" + n]));

// The page's snaps against the native run's: the same names, colour numbers and palettes.
export function assertSameScreens(snaps) {
  const native = h.native;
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

export function assertSameTree(got, want, what) {
  assert.deepEqual(Object.keys(got).sort(), Object.keys(want).sort(), `${what}: the same files`);
  for (const name of Object.keys(want))
    assert.ok(got[name].equals(want[name]), `${what}: ${name} differs from the native install`);
}

export async function waitText(page, selector, test, what, timeout = 5000) {
  await page.waitForFunction((s, t) => {
    const el = document.querySelector(s);
    return el && new RegExp(t).test(el.textContent);
  }, { timeout }, selector, test.source).catch(() => {});
  const text = await page.$eval(selector, (e) => e.textContent);
  assert.match(text, test, what);
  return text;
}
