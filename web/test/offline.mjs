// SPDX-License-Identifier: GPL-2.0-or-later
// Offline and installable: after one visit the page starts with its server gone.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { serve } from "../serve.mjs";
import { firstMenu, h, screenShown } from "./harness.mjs";

describe("offline", () => {
  test("after a first visit the page, the program and the demo disks start without the server", async () => {
    const server = await serve(h.pageDir, 0);
    const base = `http://127.0.0.1:${server.address().port}`;
    const context = await h.browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    try {
      const manifest = await (await fetch(`${base}/manifest.webmanifest`)).json();
      assert.equal(manifest.display, "standalone", "an installable web app");
      await page.goto(`${base}/index.html?media=demo&fresh=1`);
      await firstMenu(page);
      // The worker has the page's files once it is active.
      await page.evaluate(async () => {
        const ready = await navigator.serviceWorker.ready;
        while (!ready.active || ready.active.state !== "activated") await new Promise((r) => setTimeout(r, 50));
      });
      server.close();
      server.closeAllConnections();
      await page.goto(`${base}/index.html?media=demo&fresh=1`);
      await firstMenu(page);
      assert.equal(await screenShown(page, "01-main-menu.png"), 0, "the main menu, offline");
      // The soundfont was never fetched: the page says so, in words.
      await page.evaluate(() => window.JSSynth.waitForReady().catch(() => {}));
      await page.waitForFunction(() => /soundfont/.test(document.getElementById("status").textContent), { timeout: 5000 })
        .catch(() => {});
      assert.match(await page.$eval("#status", (e) => e.textContent),
        /^The soundfont music needs the synthesizer and its soundfont .*Choose the sound card's FM chip/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      server.close();
    }
  });
});
