// SPDX-License-Identifier: GPL-2.0-or-later
// The page by keyboard: Tab reaches every control, each shows where the focus is, and the
// screen, which keeps Tab for the program, is left with Shift+Tab.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { meanings } from "../screen-guide.mjs";
import { firstMenu, openPage, screenShown } from "./harness.mjs";

// Presses Tab (or Shift+Tab) up to limit times: the controls it reached, with their focus rings.
async function walk(page, limit, { back = false, until = null } = {}) {
  const reached = [];
  for (let i = 0; i < limit; ++i) {
    if (back) await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    if (back) await page.keyboard.up("Shift");
    const at = await page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return null;
      const style = getComputedStyle(el);
      return { id: el.id || el.dataset.key || el.textContent, ring: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 };
    });
    if (!at) continue;
    reached.push(at);
    if (until && at.id === until) break;
  }
  return reached;
}

// Every control a user could use now.
const controls = (page) => page.evaluate(() => [...document.querySelectorAll("button, input:not([type=file]), select, canvas, a")]
  .filter((el) => !el.disabled && el.offsetParent !== null).map((el) => el.id || el.dataset.key || el.textContent));

describe("the keyboard", () => {
  test("Tab reaches every control of the chooser, each with a visible focus ring", async () => {
    const { page, errors } = await openPage("");
    await page.waitForSelector("#clear-c:not([disabled])", { timeout: 5000 });
    await page.click("#use-demo");
    await page.waitForSelector("#start:not([disabled])", { timeout: 10000 });
    await page.evaluate(() => document.activeElement.blur());
    const want = await controls(page);
    const reached = await walk(page, want.length + 3);
    for (const id of want) assert.ok(reached.some((r) => r.id === id), `Tab reaches ${id}: ${JSON.stringify(reached)}`);
    for (const r of reached) assert.ok(r.ring, `${r.id} shows a focus ring`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("in the run, the screen keeps Tab for the program; Shift+Tab leaves it and reaches every control", async () => {
    const { page, errors } = await openPage("?media=demo&fresh=1");
    await firstMenu(page);
    await page.focus("#show-keys");
    await page.keyboard.press("Enter"); // the on-screen keys, by keyboard
    await page.waitForSelector("#keys:not([hidden])");
    const want = (await controls(page)).filter((id) => id !== "screen");
    // On the screen, Tab is the program's key.
    await page.focus("#screen");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "Tab stays on the screen");
    await page.waitForFunction(() => window.quorvex.keyLog.some(([, c]) => c === 9), { timeout: 5000 });
    const reached = await walk(page, want.length, { back: true });
    assert.notEqual(reached[0].id, "screen", "Shift+Tab leaves the screen");
    for (const id of want) assert.ok(reached.some((r) => r.id === id), `Shift+Tab reaches ${id}: ${JSON.stringify(reached.map((r) => r.id))}`);
    for (const r of reached) assert.ok(r.ring, `${r.id} shows a focus ring`);
    // And Tab leads back to the screen.
    const forward = await walk(page, want.length + 1, { until: "screen" });
    assert.equal(forward[forward.length - 1].id, "screen", "Tab comes back to the screen");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the screen reader region says the menu's Chinese texts and follows the highlight", async () => {
    const { page, errors } = await openPage("?media=demo&fresh=1");
    await firstMenu(page);
    const said = async (selected) => {
      await page.waitForFunction((s) => window.quorvex.screenText.includes(s + ", selected"), { timeout: 5000 }, selected)
        .catch(() => {});
      return page.evaluate(() => window.quorvex.screenText);
    };
    const first = await said("開始安裝");
    assert.match(first, /遊戲安裝程式 1\.0 版/, "the title");
    assert.deepEqual(first.split("\n").slice(-3).map((l) => l.replace(/ \(.*\)/, "")),
      ["開始安裝, selected", "遊戲設定", "結束"], first);
    assert.equal(await page.$eval("#screen-text", (e) => e.getAttribute("aria-live")), "polite");
    await page.focus("#screen");
    await page.keyboard.press("ArrowDown");
    assert.match(await said("遊戲設定"), /^遊戲設定.*, selected$/m, "the highlight moved");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the English meanings come from the screen guide's tables, variants and numbers too", () => {
    const guide = "# Screens\n\n| Text | Meaning | Keys |\n|---|---|---|\n| 開始安裝 | Start the installation | Enter |\n" +
      "| `此路徑已存在，是否覆蓋？(Y/N)` | The folder exists: overwrite it? | Y, N |\n| Enter | Enter | - |\n" +
      "| Ａ 磁碟機, Ｂ 磁碟機 | drive A:, drive B: | |\n| 選擇音效卡種類 | Choose the card (無音效卡 ends it) | |\n" +
      "| Ｃ:  45Mb | drive C: with 45 MB free | |\n";
    const { meaning } = globalThis.QuorvexWords;
    const g = meanings(guide);
    assert.equal(Object.keys(g).length, 6);
    // [the text as drawn, its English]
    const cases = [
      ["開始安裝", "Start the installation"],
      ["此路徑已存在，是否覆蓋？(Y/N)", "The folder exists: overwrite it?"],
      ["Ａ 磁碟機", "drive A:"],
      ["Ｂ 磁碟機", "drive B:"],
      ["選擇音效卡種類", "Choose the card (無音效卡 ends it)"],
      ["Ｃ:  200Mb", "drive C: with 200 MB free"],
      ["Enter", null],
    ];
    for (const [text, english] of cases) assert.equal(meaning(g, text), english, text);
  });

  test("the disk prompt, the drive names and the card menu are read with their English; a typed path as one string; Chinese as zh-Hant", async () => {
    const { page, errors } = await openPage("?media=demo&fresh=1&free=200M");
    await firstMenu(page);
    await page.focus("#screen");
    const reads = async (pattern) => {
      await page.waitForFunction((p) => new RegExp(p).test(window.quorvex.screenText), { timeout: 5000 }, pattern.source)
        .catch(() => {});
      const text = await page.evaluate(() => window.quorvex.screenText);
      assert.match(text, pattern);
      return text;
    };
    await page.keyboard.press("Enter");
    await reads(/^Ａ 磁碟機 \(drive A:\)/m);
    await page.keyboard.press("Enter");
    await reads(/^Ｃ: +200Mb \(drive C: with 200 MB free\)/m);
    await page.keyboard.press("Enter");
    await page.keyboard.type("AB");
    await reads(/^\\QELAB$/m);
    await page.keyboard.press("Enter");
    await reads(/^請放入第1片磁碟片 \(Please put in disk 1/m);
    // Every text with Chinese in it is marked as Chinese, and only those.
    const spans = await page.$$eval("#screen-text span", (all) => all.map((s) => [s.textContent, s.lang]));
    assert.ok(spans.length > 3, JSON.stringify(spans));
    for (const [text, lang] of spans) assert.equal(lang, /[\u3400-\u9fff]/.test(text) ? "zh-Hant" : "", text);
    // On through the copy; after each click of Next disk, Enter reaches the program.
    await page.keyboard.press("Enter");
    for (const [name, disk] of [["06-disk-2.png", "disk2 (disk 2 of 3)"], ["07-disk-3.png", "disk3 (disk 3 of 3)"]]) {
      assert.equal(await screenShown(page, name), 0, name);
      await page.click("#next-disk");
      await page.waitForFunction((d) => document.getElementById("disks").textContent === "A: " + d, { timeout: 5000 }, disk);
      assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the click gave the keys back");
      await page.keyboard.press("Enter");
    }
    await reads(/\(Installation complete/); // into \\QELAB, so not the native run's picture
    // The card menu of the sound setup.
    for (const key of ["Enter", "ArrowDown", "Enter", "Enter"]) await page.keyboard.press(key);
    // The menu lies over the settings panel, whose values share its rows.
    const text = await reads(/^聲霸卡 2\.0 版 \(Sound Blaster 2\.0\), selected(;|$)/m);
    assert.match(text, /^選擇音效卡種類 \(Choose the kind of sound card/m, text);
    assert.match(text, /^無音效卡 \(No sound card\)(;|$)/m, text);
    assert.match(text, /^聲霸卡 Pro 版 \(Sound Blaster Pro\)(;|$)/m, text);
    await page.keyboard.press("ArrowDown");
    await reads(/^聲霸卡 Pro 版 \(Sound Blaster Pro\), selected(;|$)/m);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
