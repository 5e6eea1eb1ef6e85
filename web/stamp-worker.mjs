// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the page's service worker: the template with the files it caches and a version that
// changes with any of them. Usage: node stamp-worker.mjs TEMPLATE PAGE_DIR
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// Every file of the page's folder is cached when the worker installs, but these: fetched by
// the page only when needed and cached then, or never kept offline. One pattern a line.
const kLater = [
  /^sw\.js$/, // the worker itself
  /^TimGM6mb\.sf2$/, /^libfluidsynth-.*\.js$/, /^js-synthesizer.*\.js$/, // the soundfont's music
  /^demo\/floppies\//, // the demo set as images, for scripted runs alone
  /^play\//, // the player, when Play is first pressed
  /^source\//, // the complete source, for downloading
];
const later = (path) => kLater.some((pattern) => pattern.test(path));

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
const list = all.filter((f) => !later(f));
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
