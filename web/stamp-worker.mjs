// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the page's service worker: the template with the files it caches and a version that
// changes with any of them. Usage: node stamp-worker.mjs TEMPLATE PAGE_DIR
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// Fetched by the page only when the music first needs them or Play is first pressed, and
// cached then; or for scripted runs alone (the demo set as images).
const kLater = /^(sw\.js|TimGM6mb\.sf2|libfluidsynth-.*\.js|js-synthesizer.*\.js|demo\/floppies\/.*|play\/.*)$/;

const [template, page] = process.argv.slice(2);
if (!template || !page) {
  console.error("usage: node stamp-worker.mjs TEMPLATE PAGE_DIR");
  process.exit(2);
}

function files(dir, prefix = "", out = []) {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) files(path, prefix + name + "/", out);
    else if (name !== "sw.js") out.push(prefix + name);
  }
  return out;
}

// The version follows every file, those fetched later too: a cache kept from an older page
// must not serve an older player beside a newer page.
const all = files(page);
const list = all.filter((f) => !kLater.test(f));
const hash = createHash("sha256");
for (const f of all) hash.update(f + "\0").update(readFileSync(join(page, f)));
const text = readFileSync(template, "utf8");
if (!text.includes('"@VERSION@"') || !text.includes('["@FILES@"]')) {
  console.error(`${template}: no place for the version and the files`);
  process.exit(2);
}
const stamped = text.replace('"@VERSION@"', JSON.stringify(hash.digest("hex").slice(0, 16)))
  .replace('["@FILES@"]', JSON.stringify(list));
writeFileSync(join(page, "sw.js"), stamped);
