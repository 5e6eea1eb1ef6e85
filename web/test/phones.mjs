// SPDX-License-Identifier: GPL-2.0-or-later
// Phones, tablets and large screens: the screen fits the viewport at 4:3 and a whole
// installation can be done with the on-screen keys alone.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { firstMenu, h, kFreeSpace, screenShown } from "./harness.mjs";

const phone = (width, height) => ({ width, height, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true,
  isLandscape: width > height });

async function openOn(viewport, query) {
  const page = await h.browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${h.base}/index.html${query}`);
  return { page, errors };
}

// Where the screen and the keys are, and whether the page scrolls.
const layout = (page) => page.evaluate(() => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const keys = document.getElementById("keys");
  return {
    screen: box(document.getElementById("screen")),
    keys: keys.hidden ? null : box(keys),
    // Every key's size, and whether its label fits inside it.
    keySizes: keys.hidden ? [] : [...keys.querySelectorAll(".key")].map((k) => {
      const r = k.getBoundingClientRect();
      return { key: k.dataset.key, width: r.width, height: r.height, inside: k.scrollWidth <= k.clientWidth };
    }),
    scrolls: document.documentElement.scrollHeight > window.innerHeight + 1,
  };
});

function assertInside(box, viewport, what) {
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= viewport.width + 0.5 && box.bottom <= viewport.height + 0.5,
    `${what} lies within the ${viewport.width}x${viewport.height} viewport: ${JSON.stringify(box)}`);
}

describe("phones and screens", () => {
  test("the screen fits the viewport at 4:3, at more than 1x where there is room", async () => {
    // [viewport, the least width the screen should take]
    const cases = [
      [phone(393, 851), 360],
      [phone(851, 393), 480],
      [{ width: 1920, height: 1080 }, 1200],
      [{ width: 700, height: 700 }, 600],
    ];
    for (const [viewport, least] of cases) {
      const { page, errors } = await openOn(viewport, "?media=demo&fresh=1");
      await firstMenu(page);
      const got = await layout(page);
      const what = `${viewport.width}x${viewport.height}`;
      console.log(`# ${what}: screen ${got.screen.width}x${got.screen.height}` + (got.keys ? `, keys ${got.keys.width}x${got.keys.height}` : ""));
      assertInside(got.screen, viewport, `${what}: the screen`);
      assert.ok(Math.abs(got.screen.width * 3 - got.screen.height * 4) <= 4, `${what}: 4:3`);
      assert.ok(got.screen.width >= least, `${what}: the screen takes the room (${got.screen.width} px)`);
      if (viewport.hasTouch) {
        assert.ok(got.keys, `${what}: a touch screen shows the key bar`);
        assertInside(got.keys, viewport, `${what}: the keys`);
        assert.equal(got.keySizes.length, 29, `${what}: every key`);
        for (const k of got.keySizes) {
          assert.ok(k.width >= 44 && k.height >= 44, `${what}: ${k.key} is ${k.width}x${k.height} px, less than 44x44`);
          assert.ok(k.inside, `${what}: the label of ${k.key} runs out of its key`);
        }
        assert.ok(await page.$eval("#full-screen", (b) => !b.hidden), `${what}: a full-screen button`);
        assert.ok(!got.scrolls, `${what}: nothing needs scrolling`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

  test("on a phone a whole installation runs by touch alone, a path typed on the device's keyboard", async () => {
    const { page, errors } = await openOn(phone(393, 851), `?media=demo&fresh=1&free=${kFreeSpace}`);
    await firstMenu(page);
    const tap = async (selector) => (await page.$(selector)).tap();
    const key = (name) => tap(`#keys .key[data-key="${name}"]`);
    for (const name of ["01-main-menu.png", "02-source-drive.png", "03-target-disk.png"]) {
      assert.equal(await screenShown(page, name), 0, name);
      await key("Enter");
    }
    assert.equal(await screenShown(page, "04-path.png"), 0, "the path");
    // The program asks for a path: the field of the device's keyboard has the focus.
    await page.waitForFunction(() => document.activeElement.id === "type-here", { timeout: 5000 });
    // A letter typed on the device's keyboard, and taken back with the bar's Backspace.
    await tap("#type-here");
    await page.keyboard.type("x");
    await key("Backspace");
    await page.waitForFunction(() => window.quorvex.keyLog.some(([, c]) => c === 8), { timeout: 5000 });
    const codes = (await page.evaluate(() => window.quorvex.keyLog)).map(([, c]) => c);
    assert.deepEqual(codes.slice(-2), [120, 8], "the typed x, then Backspace, reached the program");
    await key("Enter");
    assert.equal(await screenShown(page, "05-disk-1.png"), 0, "disk 1");
    await key("Enter");
    for (const [name, disk] of [["06-disk-2.png", "disk2 (disk 2 of 3)"], ["07-disk-3.png", "disk3 (disk 3 of 3)"]]) {
      assert.equal(await screenShown(page, name), 0, name);
      // No desktop keys and no dropping on a touch screen.
      const hint = await page.$eval("#hint", (e) => e.textContent);
      assert.doesNotMatch(hint, /Ctrl|drop/i, hint);
      await tap("#next-disk");
      await page.waitForFunction((d) => document.getElementById("disks").textContent === "A: " + d,
        { timeout: 5000 }, disk);
      await key("Enter");
    }
    assert.equal(await screenShown(page, "08-installed.png"), 0, "the installation ends as natively");
    assert.deepEqual(errors, []);
    await page.close();
  });
});
