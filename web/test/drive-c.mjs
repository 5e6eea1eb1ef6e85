// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: in the browser: kept across reloads, owned by one tab at a time, handed over only
// once saved, and never written over by a tab that was opened earlier.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { assertSameTree, driveC, finished, firstMenu, h, openPage, waitText } from "./harness.mjs";

// C: as a new tab finds it.
async function storedC() {
  const { page, errors } = await openPage("?media=demo");
  await firstMenu(page);
  const files = await driveC(page);
  assert.deepEqual(errors, []);
  await page.close();
  return files;
}

// Empties the page's stored C: with the page's own button.
async function emptyStoredDisk() {
  const { page, errors } = await openPage("");
  await page.waitForSelector("#clear-c:not([disabled])", { timeout: 5000 });
  await page.click("#clear-c");
  await waitText(page, "#status", /^Drive C: is empty now$/, "C: emptied");
  assert.deepEqual(errors, []);
  await page.close();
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
});
