// SPDX-License-Identifier: GPL-2.0-or-later
// Runs of the program in the page: scripted and by keys, with images, folders and drops, and
// what the page says when the program ends.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { pathToFileURL, fileURLToPath } from "node:url";
import { describe, test } from "node:test";

import {
  assertSameScreens, assertSameTree, driveC, dropDemoDisks, dropFiles, finished, firstMenu, h, kFreeSpace,
  bytesFrom, openPage, runNative, screenShown, scriptQuery, snapsFrom, waitText,
} from "./harness.mjs";

const kSilence = 1e-4; // the synthesizer's peak when nothing sounds
export const kLayout = join(dirname(fileURLToPath(import.meta.url)), "../../demo/floppies/layout.txt");

describe("runs", () => {
  test("the demo's run script gives the native run's screens, colour number for colour number", () => {
    assert.deepEqual(h.demo.errors, []);
    assert.equal(h.demo.status, h.native.status, "the run ends as natively");
    assertSameScreens(h.demo.snaps);
  });

  test("C: downloaded as a zip holds the native installation byte for byte", () => {
    assertSameTree(h.demo.installed, h.native.installed, "the zip");
  });

  // The demo's script sets up its card with the defaults: the Sound Blaster 2.0 (one OPL2, mono);
  // three Downs more at the card menu choose the 16 (an OPL3, in stereo). The Pro plays the
  // demo's tunes as the 2.0 does, sample for sample. The 16 runs with the volume knobs turned,
  // in the page's address and on the native command line.
  const knobs = { "music-volume": "60", "speaker-volume": "30" };
  for (const [card, downs, turned] of [["Sound Blaster 2.0", 0, false], ["Sound Blaster 16", 3, true]]) {
    test(`the card's FM music of the ${card} is the native program's, sample for sample, with no soundfont`, async () => {
      const cardSet = /(11-sound-card\.png\n)key Enter x4\n/;
      assert.match(h.demo.script, cardSet, "the demo's script sets the card at its menu");
      const script = h.demo.script.replace(cardSet, `$1${downs ? `key Down x${downs}\n` : ""}key Enter x4\n`)
        .replace(/^snap .*\n/gm, "");
      const volumes = turned ? Object.entries(knobs) : [];
      const query = volumes.map(([k, v]) => `&${k}=${v}`).join("");
      const { page, errors } = await openPage(`?wav=1&free=${kFreeSpace}${query}&${scriptQuery(script)}`);
      assert.equal(await finished(page), h.native.status, "the run ends as natively");
      const paged = await bytesFrom(page, "window.quorvex.soundOut()");
      assert.equal(await page.evaluate(() => window.quorvex.soundfontFetched), false, "no soundfont for FM");
      await page.close();
      assert.deepEqual(errors, []);
      const wav = join(h.scratch, `fm-${downs}.wav`);
      const native = runNative(() => script, ["--audio-out", wav, ...volumes.flatMap(([k, v]) => ["--" + k, v])]);
      assert.equal(native.status, h.native.status, native.stderr);
      const want = readFileSync(wav);
      // Where they part, for the report: the first 16-bit sample that differs and how many do.
      const samples = (b) => new Int16Array(b.buffer, b.byteOffset + 44, (b.length - 44) >> 1);
      const [a, b] = [samples(paged), samples(want)];
      let first = -1, differ = 0;
      for (let i = 0; i < Math.min(a.length, b.length); ++i) if (a[i] !== b[i]) { if (first < 0) first = i; ++differ; }
      let peak = 0;
      for (let i = 1; i < b.length; i += 2) if (b[i] !== b[i - 1]) peak = Math.max(peak, Math.abs(b[i] - b[i - 1]));
      console.log(`# ${card}: ${b.length / 2} frames, left and right differ by up to ${peak}; ` +
        `${differ} samples of the page differ (first at ${first})`);
      assert.equal(paged.length, want.length, "the same length");
      assert.ok(paged.equals(want), `${differ} samples differ, the first at sample ${first}`);
      assert.equal(peak === 0, downs === 0, "mono on the 2.0, both sides on the 16");
    });
  }

  test("the soundfont's synthesizer, fetched when the music starts, sounds while the tune plays and is silent after the key", async () => {
    // The demo's script, with the user waiting a while in the menu after ending the test.
    const script = h.demo.script.replace("key Esc\n", "key Esc\nwait 8000\n");
    assert.notEqual(script, h.demo.script, "the demo's script ends the music test with Esc");
    const { page, errors } = await openPage(`?midi-device=soundfont&free=${kFreeSpace}&${scriptQuery(script)}`);
    await finished(page);
    const { synthLevels, outputLevels, keyLog, soundfontFetched } = await page.evaluate(() => window.quorvex);
    await page.close();
    assert.deepEqual(errors, []);
    assert.ok(soundfontFetched, "the soundfont came when the music test began");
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

  test("interactively, keys and the disk buttons drive the first menu as in the window", async () => {
    const { page, errors } = await openPage(`?media=demo&fresh=1&free=${kFreeSpace}`);
    await firstMenu(page);
    assert.equal(await screenShown(page, "01-main-menu.png"), 0, "the canvas shows the main menu");
    await page.focus("#screen");
    await page.keyboard.press("Enter");
    assert.equal(await screenShown(page, "02-source-drive.png"), 0, "Enter leads to the source drive picker");
    // The disk buttons and the window's keys change what A: holds; the status line says so.
    const drives = (want) => waitText(page, "#disks", new RegExp("^" + want.replace(/[()]/g, "\\$&") + "$"), "A:");
    await drives("A: disk1 (disk 1 of 3)");
    await page.click("#next-disk");
    await drives("A: disk2 (disk 2 of 3)");
    await page.focus("#screen");
    await page.keyboard.down("Control");
    await page.keyboard.press("F3");
    await page.keyboard.up("Control");
    await drives("A: empty");
    const [third] = await page.$$("xpath/.//button[starts-with(text(), 'Insert 3')]");
    await third.click();
    await drives("A: disk3 (disk 3 of 3)");
    assert.equal(await page.evaluate(() => window.quorvex.soundfontFetched), false, "no soundfont for menus");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("three folders chosen on the page and a script file install as the images do", async () => {
    const set = join(h.scratch, "folders");
    execFileSync(join(h.nativeBuild, "tools/qdiskset/qdiskset"), ["build", "--force", "--layout",
      kLayout, join(h.nativeBuild, "demo/page-game"), set], { stdio: "ignore" });
    const scriptFile = join(h.scratch, "demo.txt");
    writeFileSync(scriptFile, h.demo.script);
    const { page, errors } = await openPage(`?fresh=1&free=${kFreeSpace}`);
    await page.waitForSelector("#choose:not([hidden])");
    for (const [n, disk] of ["disk1", "disk2", "disk3"].entries()) {
      await (await page.$("#pick-folder")).uploadFile(join(set, disk));
      await page.waitForFunction((k) => document.querySelectorAll("#media-list li").length === k,
        { timeout: 5000 }, n + 1);
    }
    await (await page.$("#pick-script")).uploadFile(scriptFile);
    await waitText(page, "#status", /^Run script/, "the script is taken");
    await page.click("#start");
    assert.equal(await finished(page), h.native.status, "the run ends as natively");
    assertSameScreens(await snapsFrom(page));
    assertSameTree(await driveC(page), h.native.installed, "C:");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("in real time the demo's script installs the same files and its tune goes to WebAudio", async () => {
    const { page, errors } = await openPage(`?realtime=1&free=${kFreeSpace}&${scriptQuery(h.demo.script)}`);
    assert.equal(await finished(page), h.native.status);
    assertSameTree(await driveC(page), h.native.installed, "C:");
    const played = await page.evaluate(() => window.quorvex.played);
    const loudest = Math.max(0, ...played.map(([, p]) => p));
    console.log(`# real-time demo run: ${played.length} blocks to WebAudio, loudest ${loudest.toFixed(4)}`);
    assert.ok(played.some(([state]) => state === "running"), "the audio context runs");
    assert.ok(loudest > 0.01, "the tune is among the blocks played");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("floppy images dropped anywhere on the page become A:'s disks in name order; a text file is refused", async () => {
    const { page, errors } = await openPage("?fresh=1");
    await page.waitForSelector("#choose:not([hidden])");
    await dropFiles(page, "header", [["notes.img", Buffer.from("These are my notes, not a disk.\n".repeat(40))]]);
    await waitText(page, "#status", /^notes\.img: no FAT boot sector/, "a text file named .img is refused");
    // A comma in a name is no separator of the program's list of disks.
    await dropFiles(page, "header", [["disk2, copy.img", "demo/floppies/disk2.img"], ["disk1.img", "demo/floppies/disk1.img"],
      ["disk3.img", "demo/floppies/disk3.img"]]);
    await page.waitForFunction(() => document.querySelectorAll("#media-list li").length === 3, { timeout: 5000 });
    await page.click("#start");
    await firstMenu(page);
    assert.equal(await page.evaluate(() => document.getElementById("disks").textContent), "A: disk1.img (disk 1 of 3)");
    const labels = await page.$$eval("#controls .insert", (b) => b.map((x) => x.textContent));
    assert.deepEqual(labels, ["Insert 1: disk1.img", "Insert 2: disk2, copy.img", "Insert 3: disk3.img"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("by keys, with each further disk dropped when asked for, the install runs as natively", async () => {
    const { page, errors } = await openPage(`?fresh=1&free=${kFreeSpace}`);
    await page.waitForSelector("#choose:not([hidden])");
    await (await page.$("#pick-images")).uploadFile(join(h.demoFloppies, "disk1.img"));
    await page.waitForFunction(() => document.querySelectorAll("#media-list li").length === 1, { timeout: 5000 });
    await page.click("#start");
    const steps = ["01-main-menu.png", "02-source-drive.png", "03-target-disk.png", "04-path.png",
      "05-disk-1.png", "06-disk-2.png"];
    for (const name of steps) {
      assert.equal(await screenShown(page, name), 0, name);
      await page.keyboard.press("Enter");
    }
    // Disk 1 is still in A:: the program waits for disk 2 and the page says how to give it.
    await waitText(page, "#hint", /^Waiting for a disk in A:/, "the hint");
    await dropDemoDisks(page, "#screen", ["disk2.img"]);
    await waitText(page, "#disks", /^A: disk2\.img \(disk 2 of 2\) - inserted into A:$/, "disk 2 goes in");
    await page.keyboard.press("Enter");
    assert.equal(await screenShown(page, "07-disk-3.png"), 0, "the disk 3 prompt");
    await dropDemoDisks(page, "#screen", ["disk3.img"]);
    await waitText(page, "#disks", /^A: disk3\.img \(disk 3 of 3\)/, "disk 3 goes in");
    await page.keyboard.press("Enter");
    assert.equal(await screenShown(page, "08-installed.png"), 0, "the installation ends as natively");
    assert.ok(await page.$eval("#hint", (e) => e.hidden), "no hint once the disk is there");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a run script that runs out ends the run with status 4; the page says so and starts again", async () => {
    const { page, errors } = await openPage(`?${scriptQuery("key Enter\nkey Enter\n")}`);
    assert.equal(await finished(page), 4);
    const messages = await page.evaluate(() => window.quorvex.messages);
    assert.ok(messages.some((m) => m.includes("the run script ran out while the program waits for a key")),
      messages.join("\n"));
    const said = await waitText(page, "#ended-text", /^The program has ended with status 4/, "the end");
    assert.doesNotMatch(said, /\/run\/|\/media\/|\/c\b/, "no path of the page's own file system");
    await page.click("#restart");
    await page.waitForFunction(() => window.quorvex.runs === 2, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.quorvex.status), 4, "the second run ends as the first");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("commands left over when the program ends are named by their first line, as headless", async () => {
    const script = "key Down x2\nkey Enter\n# the program has ended here\nkey Enter\nwait 100\n";
    const { page, errors } = await openPage(`?${scriptQuery(script)}`);
    await finished(page);
    const messages = await page.evaluate(() => window.quorvex.messages);
    assert.ok(messages.some((m) => m.includes(": the commands from line 4 on were not used")),
      messages.join("\n"));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("opened as a file, the page says it needs a web server", async () => {
    const page = await h.browser.newPage();
    await page.goto(pathToFileURL(join(h.pageDir, "index.html")).href);
    await waitText(page, "#status", /cannot run when opened as a file/, "the page's word");
    await page.close();
  });
});
