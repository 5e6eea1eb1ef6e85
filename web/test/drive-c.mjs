// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: in the browser: kept across reloads, owned by one tab at a time, handed over only
// once saved, and never written over by a tab that was opened earlier.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, test } from "node:test";

import { assertSameTree, bytesFrom, driveC, finished, firstMenu, h, openPage, unzipped, waitText } from "./harness.mjs";

// C: as a new tab finds it.
async function storedC() {
  const { page, errors } = await openPage("?media=demo");
  await firstMenu(page);
  const files = await driveC(page);
  assert.deepEqual(errors, []);
  await page.close();
  return files;
}

// Empties the page's stored C: with the page's own button, saying yes when it asks.
async function emptyStoredDisk() {
  const { page, errors } = await openPage("");
  await page.waitForSelector("#clear-c:not([disabled])", { timeout: 5000 });
  await page.click("#clear-c");
  await page.waitForFunction(() => !document.getElementById("ask").hidden ||
    /already empty/.test(document.getElementById("status").textContent), { timeout: 5000 });
  if (await page.$eval("#ask", (e) => !e.hidden)) await page.click('#ask [data-choice="empty"]');
  await waitText(page, "#status", /^Drive C: is (empty now|already empty)/, "C: emptied");
  assert.deepEqual(errors, []);
  await page.close();
}

// The page's question and the choices it offers.
async function question(page) {
  await page.waitForSelector("#ask:not([hidden])", { timeout: 5000 });
  return page.evaluate(() => ({
    text: document.getElementById("ask-text").textContent,
    choices: [...document.querySelectorAll("#ask button")].map((b) => b.dataset.choice),
    focused: document.activeElement.dataset.choice,
  }));
}

// Chooses a zip file for "Import C: from a zip".
async function importC(page, zip, name = "c.zip") {
  const file = join(mkdtempSync(join(h.scratch, "import-")), name);
  writeFileSync(file, zip);
  const input = await page.$("#pick-c-zip");
  await input.uploadFile(file);
}

const owned = (page) => waitText(page, "#c-state", /^Drive C: is kept in this browser/, "this tab owns C:");
const elsewhere = (page) => waitText(page, "#c-state", /^Drive C: is in use in another tab/, "another tab owns C:");

describe("drive C:", () => {
  test("an installation into the browser's C: survives a reload, until the page empties C:", async () => {
    await emptyStoredDisk();
    const first = await openPage("?run=demo&keep=1");
    await finished(first.page);
    assert.deepEqual(first.errors, []);
    await first.page.close();
    assertSameTree(await storedC(), h.native.installed, "C: after the reload");
    await emptyStoredDisk();
    assert.deepEqual(Object.keys(await storedC()), [], "C: after emptying it");
  });

  test("two tabs in every order keep C:: one owns it, the other takes over only once it is saved", async () => {
    await emptyStoredDisk();
    // An early tab sits in the program's menu with an empty C:, and writes nothing meanwhile;
    // it has asked the browser to keep its storage.
    const early = await openPage("?media=demo");
    await firstMenu(early.page);
    await owned(early.page);
    await early.page.waitForFunction(() => window.quorvex.storagePersisted() !== null, { timeout: 5000 });
    await new Promise((r) => setTimeout(r, 4000));
    assert.equal(await early.page.evaluate(() => window.quorvex.driveWrites()), 0, "an idle C: is not written");

    // A later tab finds C: taken and cannot start on it; asking to take over waits for the
    // program of the early tab.
    const later = await openPage("?run=demo&keep=1");
    await elsewhere(later.page);
    assert.ok(await later.page.$eval("#start", (b) => b.disabled), "no start on a C: another tab owns");
    await later.page.click("#take-over");
    await waitText(later.page, "#c-state", /^Waiting for the other tab/, "the later tab waits");
    await early.page.waitForSelector("#c-asked:not([hidden])", { timeout: 5000 });
    // The early tab is closed: the later one owns C: and installs.
    await early.page.close();
    await owned(later.page);
    await later.page.click("#start");
    assert.equal(await finished(later.page), h.native.status);
    assert.ok(await later.page.evaluate(() => window.quorvex.driveWrites()) > 0, "the install was written");

    // The early tab opened again takes C: over from the later one, idle now, which lets go at once.
    const again = await openPage("?media=demo");
    await elsewhere(again.page);
    await again.page.click("#take-over");
    await owned(again.page);
    await elsewhere(later.page);
    await again.page.click("#start");
    await firstMenu(again.page);
    assertSameTree(await driveC(again.page), h.native.installed, "C: in the tab that took over");

    // Back to the later tab, reloaded, once the other tab is closed.
    await again.page.close();
    await later.page.goto(`${h.base}/index.html`);
    await owned(later.page);
    await later.page.close();
    assertSameTree(await storedC(), h.native.installed, "C: after the tabs came and went");
    assert.deepEqual([...early.errors, ...later.errors, ...again.errors], []);
    await emptyStoredDisk();
  });

  test("Empty drive C: asks, naming its files, offers their zip first, and Undo puts every one back", async () => {
    await emptyStoredDisk();
    const run = await openPage("?run=demo&keep=1");
    await finished(run.page);
    await run.page.close();
    const want = h.native.installed;
    const { page, errors } = await openPage("");
    await page.waitForSelector("#clear-c:not([disabled])", { timeout: 5000 });
    await page.click("#clear-c");
    const asked = await question(page);
    assert.match(asked.text, new RegExp(`holds ${Object.keys(want).length} files`), asked.text);
    assert.deepEqual(asked.choices, ["download", "empty", "keep"]);
    assert.equal(asked.focused, "download", "the keyboard is on the question");
    // Download first: the zip holds C: as the native run installed it; the question stays.
    await page.click('#ask [data-choice="download"]');
    await page.waitForSelector("#files a[download='quorvex-c.zip']", { timeout: 5000 });
    await page.evaluate(async () => {
      const link = document.querySelector("#files a[download='quorvex-c.zip']");
      window.offeredZip = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    });
    const zip = await bytesFrom(page, "window.offeredZip");
    assertSameTree(unzipped(zip), want, "the zip offered before emptying");
    await question(page);
    await page.click('#ask [data-choice="keep"]');
    await waitText(page, "#status", /^Drive C: is kept/, "kept");
    await page.click("#clear-c");
    await question(page);
    await page.click('#ask [data-choice="empty"]');
    await waitText(page, "#status", /^Drive C: is empty now/, "emptied");
    await page.click("#undo-empty");
    await waitText(page, "#status", new RegExp(`^Drive C: has its ${Object.keys(want).length} files back`), "undone");
    assert.deepEqual(errors, []);
    await page.close();
    assertSameTree(await storedC(), want, "C: after Undo");
    await emptyStoredDisk();
  });

  test("a C: zipped by the page or by Python's zipfile imports back byte for byte; a name clash asks", async () => {
    await emptyStoredDisk();
    const want = h.native.installed;
    // A zip another tool made of the native installation.
    const dir = mkdtempSync(join(h.scratch, "native-c-"));
    for (const [name, data] of Object.entries(want)) {
      const path = join(dir, "tree", name);
      mkdirSync(dirname(path), { recursive: true });
      writeFileSync(path, data);
    }
    const made = spawnSync("python3", ["-c", "import shutil, sys; shutil.make_archive(sys.argv[1], 'zip', sys.argv[2])",
      join(dir, "python"), join(dir, "tree")], { encoding: "utf8" });
    assert.equal(made.status, 0, made.stderr);
    const { page, errors } = await openPage("");
    await page.waitForSelector("#import-c:not([disabled])", { timeout: 5000 });
    await importC(page, readFileSync(join(dir, "python.zip")), "python.zip");
    await waitText(page, "#status", new RegExp(`^python\\.zip: ${Object.keys(want).length} files put on drive C:`), "imported");
    await page.close();
    assertSameTree(await storedC(), want, "C: from Python's zip");

    // The page's own zip of that C:, imported over it: the clash is asked about.
    const again = await openPage("?media=demo");
    await firstMenu(again.page);
    const exported = await bytesFrom(again.page, "window.quorvex.zipC()");
    await again.page.goto(`${h.base}/index.html`);
    await again.page.waitForSelector("#import-c:not([disabled])", { timeout: 5000 });
    await importC(again.page, exported, "quorvex-c.zip");
    const asked = await question(again.page);
    assert.match(asked.text, new RegExp(`^${Object.keys(want).length} files of the ${Object.keys(want).length} in quorvex-c\\.zip are on drive C: already`));
    await again.page.click('#ask [data-choice="replace"]');
    await waitText(again.page, "#status", /files put on drive C:$/, "replaced");
    await importC(again.page, Buffer.from("not a zip"), "bad.zip");
    await waitText(again.page, "#status", /^bad\.zip refused: not a zip file/, "a file that is no zip");
    assert.deepEqual([...errors, ...again.errors], []);
    await again.page.close();
    assertSameTree(await storedC(), want, "C: after importing the page's own zip over it");
    await emptyStoredDisk();
  });
});
