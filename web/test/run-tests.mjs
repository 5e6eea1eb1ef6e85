// SPDX-License-Identifier: GPL-2.0-or-later
// The page in headless Chromium against the native headless run: the same screens, pixel for
// pixel; the same installed files, byte for byte; sound from the synthesizer; C: kept across
// reloads and tabs; phones, offline use, zip sets, the keyboard; the game in the page's DOSBox;
// and the page's budgets.
// Usage: node run-tests.mjs PAGE_DIR NATIVE_BUILD_DIR
import { after, before } from "node:test";

import { close, h, kFreeSpace, open, makeReference, openPage, finished, snapsFrom, driveC } from "./harness.mjs";

const [pageDir, nativeBuild] = process.argv.slice(2);
if (!pageDir || !nativeBuild) {
  console.error("usage: node run-tests.mjs PAGE_DIR NATIVE_BUILD_DIR");
  process.exit(2);
}

before(async () => {
  await open(pageDir, nativeBuild);
  // The demo run in the page, and the native run of the same script.
  const { page, errors } = await openPage(`?run=demo&free=${kFreeSpace}`);
  const status = await finished(page);
  makeReference(await page.evaluate(() => window.quorvex.demoScript("@SCREENS@")));
  h.demo = {
    status,
    script: await page.evaluate(() => window.quorvex.demoScript("/snaps")),
    errors,
    snaps: await snapsFrom(page),
    installed: await driveC(page),
    runMs: await page.evaluate(() => window.quorvex.runMs),
  };
  await page.close();
});

after(close);

// Each file is a part of the page, with its tests.
for (const part of ["runs", "drive-c", "phones", "disk-sets", "access", "languages", "offline", "hosts", "licences", "play", "budgets"])
  await import(`./${part}.mjs`);
