// SPDX-License-Identifier: GPL-2.0-or-later
// The page's own texts in the reader's language: English, or Traditional Chinese from the
// program's catalogue (po/zh_TW.po); the browser's language chooses first, the language
// button switches every marked text, the status line with it, and the choice is kept.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import { readCatalogue } from "../catalogue.mjs";
import { openPage } from "./harness.mjs";

const catalogue = readCatalogue(readFileSync(new URL("../../po/zh_TW.po", import.meta.url), "utf8"));

// The page ready to choose disks, its catalogue read.
async function chooser(query = "", before = null) {
  const { page, errors } = await openPage(query, { before });
  await page.waitForSelector("#clear-c:not([disabled])", { timeout: 5000 });
  await page.evaluate(() => window.QuorvexText.ready);
  return { page, errors };
}

const texts = (page) => page.evaluate(() => ({
  lang: document.documentElement.lang,
  demo: document.getElementById("use-demo").textContent,
  status: document.getElementById("status").textContent,
  button: document.getElementById("language").textContent,
  marked: [...document.querySelectorAll("[data-tr]")].map((el) => el.textContent),
  screen: document.getElementById("screen").getAttribute("aria-label"),
}));

describe("the page's languages", () => {
  test("the language button switches every text to Chinese and back, and the choice is kept", async () => {
    const { page, errors } = await chooser();
    const english = await texts(page);
    assert.equal(english.lang, "en");
    assert.equal(english.demo, "Use the demo disks");
    assert.equal(english.button, "\u4e2d\u6587");
    await page.click("#language");
    const chinese = await texts(page);
    assert.equal(chinese.lang, "zh-Hant-TW");
    assert.equal(chinese.demo, catalogue["Use the demo disks"]);
    assert.equal(chinese.status, catalogue[english.status], `the status line "${english.status}"`);
    assert.equal(chinese.screen, catalogue[english.screen]);
    assert.equal(chinese.button, "English");
    english.marked.forEach((text, i) => {
      assert.ok(catalogue[text], `"${text}" is in the catalogue`);
      assert.equal(chinese.marked[i], catalogue[text]);
    });
    await page.reload();
    await page.waitForSelector("#clear-c:not([disabled])", { timeout: 5000 });
    await page.evaluate(() => window.QuorvexText.ready);
    assert.equal((await texts(page)).demo, catalogue["Use the demo disks"], "kept over a reload");
    await page.click("#language");
    assert.deepEqual(await texts(page), english);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a browser asking for Chinese first gets the page in Chinese", async () => {
    // No choice kept from before (the first test leaves English chosen).
    const { page, errors } = await chooser("", (p) => p.evaluateOnNewDocument(() => {
      localStorage.removeItem("quorvex-language");
      Object.defineProperty(navigator, "languages", { get: () => ["zh-TW", "en"] });
    }));
    assert.equal((await texts(page)).demo, catalogue["Use the demo disks"]);
    assert.equal(await page.evaluate(() => localStorage.getItem("quorvex-language")), null,
      "the browser's language is not stored as a choice");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a refused zip is said in Chinese, its reason too, and back in English with the button", async () => {
    const file = join(mkdtempSync(join(tmpdir(), "quorvex-lang-")), "notes.zip");
    writeFileSync(file, "not a zip at all, only words");
    const { page, errors } = await chooser();
    if ((await texts(page)).lang === "en") await page.click("#language");
    await (await page.$("#pick-images")).uploadFile(file);
    const want = [catalogue["%s refused: %s"], "notes.zip", catalogue["not a zip file"]];
    assert.ok(want.every(Boolean), "the messages are in the catalogue");
    let next = 1;
    const chinese = want[0].replace(/%s/g, () => want[next++]);
    await page.waitForFunction((t) => document.getElementById("status").textContent === t, { timeout: 5000 }, chinese);
    await page.click("#language");
    assert.equal((await texts(page)).status, "notes.zip refused: not a zip file");
    assert.deepEqual(errors, []);
    await page.close();
  });
});
