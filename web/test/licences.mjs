// SPDX-License-Identifier: GPL-2.0-or-later
// What the page ships, under which licence, and its source: licenses.txt names every
// component and accounts for every file of the folder; the source folder holds our tree and
// each Debian source package, as dpkg-source unpacks it; the page shows it all.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, test } from "node:test";

import { h, openPage, tree } from "./harness.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const data = JSON.parse(readFileSync(join(root, "dist/licenses.json"), "utf8"));
const onPage = data.components.filter((c) => c.page);
const deps = () => join(h.pageDir, "..", "deps");
// The source packages built into the page or shipped beside it, by their folder names.
const unpacked = () => readdirSync(deps()).filter((f) => f.endsWith(".unpacked")).map((f) => f.slice(0, -9));

describe("licences and source", () => {
  test("licenses.txt names every component with its licence and notice; every shipped file belongs to one", async () => {
    const text = await (await fetch(`${h.base}/licenses.txt`)).text();
    for (const c of onPage) {
      assert.match(text, new RegExp(`\\n  ${c.name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")} [^\\n]*: `), `${c.name} in the list`);
      assert.ok(text.includes(`Licence: ${c.licence}\n`), `${c.name}'s licence ${c.licence}`);
      if (c.page.npm && c.page.text) {
        const notice = readFileSync(join(root, "web/node_modules", c.page.npm, c.page.text), "utf8");
        assert.ok(text.includes(notice), `${c.name}'s notice as its package has it`);
      }
    }
    for (const id of ["GPL-2", "LGPL-2.1"]) assert.ok(text.includes(`The licence text ${id}\n`), id);
    const shipped = Object.keys(tree(h.pageDir));
    for (const file of shipped)
      assert.ok(onPage.some((c) => (c.page.files || []).some((p) => new RegExp(p).test(file))),
        `${file} belongs to a component of dist/licenses.json`);
    for (const folder of unpacked())
      assert.ok(onPage.some((c) => c.page.deps === folder), `the source package ${folder} has its entry`);
  });

  test("the source folder holds our tree at the page's state and each Debian source package whole", () => {
    const source = join(h.pageDir, "source");
    const files = readdirSync(source);
    const dscs = files.filter((f) => f.endsWith(".dsc"));
    assert.equal(dscs.length, unpacked().length, `a source package for each one built or shipped: ${files}`);
    const scratch = mkdtempSync(join(h.scratch, "source-"));
    // dpkg-source checks each tarball against the sizes and digests its .dsc lists.
    for (const dsc of dscs) {
      const r = spawnSync("dpkg-source", ["--no-copy", "-x", join(source, dsc), join(scratch, dsc)], { encoding: "utf8" });
      assert.equal(r.status, 0, `dpkg-source -x ${dsc}: ${r.stderr}`);
    }
    const ours = files.filter((f) => /^quorvex-setup-.*\.tar\.gz$/.test(f));
    assert.equal(ours.length, 1, `our source: ${files}`);
    const listing = execFileSync("tar", ["-tzf", join(source, ours[0])], { encoding: "utf8", maxBuffer: 1 << 26 }).split("\n");
    const top = listing[0].split("/")[0];
    for (const f of ["CMakeLists.txt", "scripts/web.sh", "web/page.js", "dist/licenses.json", "LICENSE"])
      assert.ok(listing.includes(`${top}/${f}`), `${f} in our source`);
    const pageJs = execFileSync("tar", ["-xzOf", join(source, ours[0]), `${top}/web/page.js`], { maxBuffer: 1 << 26 });
    assert.ok(pageJs.equals(readFileSync(join(h.pageDir, "page.js"))), "our source is that of the page.js shipped");
    assert.match(readFileSync(join(source, "README.txt"), "utf8"), /dpkg-source -x/);
  });

  test("the page's About and licences shows licenses.txt and links the source; Escape closes it", async () => {
    const { page, errors } = await openPage("");
    await page.click("#about-open");
    await page.waitForFunction(() => document.getElementById("about-text").textContent.includes("Licence: MIT"),
      { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.activeElement.id), "about-title");
    const links = await page.$$eval("#about a", (as) => as.map((a) => a.getAttribute("href")));
    assert.deepEqual(links, ["licenses.txt", "source/README.txt"]);
    await page.keyboard.press("Escape");
    assert.equal(await page.$eval("#about", (e) => e.hidden), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), "about-open");
    assert.deepEqual(errors, []);
    await page.close();
  });
});
