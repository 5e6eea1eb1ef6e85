// SPDX-License-Identifier: GPL-2.0-or-later
// The page's table of English meanings: every row of the screen guide's tables that pairs a
// Chinese text with its English meaning, as {key: {english, numbers}} (screen_words.js says
// what a key is). A cell listing variants ("A, B") pairs them one by one with its English.
// Usage: node screen-guide.mjs GUIDE.md OUT.json (a guide that is not there gives {}).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

import "./screen_words.js";

const { key, numbers } = globalThis.QuorvexWords;
// Chinese, or the full-width letters and digits of Big5 (Ｃ:  45Mb).
const kChinese = /[\u3400-\u9fff\uff01-\uff5e]/;
// Markdown's marks around a cell's text: code, emphasis, quotes.
const plain = (cell) => cell.replace(/[`*_"“”]/g, "").trim();

export function meanings(markdown) {
  const out = {};
  const add = (chinese, english) => (out[key(chinese)] = { english, numbers: numbers(chinese) });
  for (const line of markdown.split("\n")) {
    if (!/^\s*\|/.test(line)) continue;
    const cells = line.trim().replace(/^\||\|$/g, "").split("|").map(plain);
    for (let i = 0; i + 1 < cells.length; ++i) {
      const [chinese, english] = [cells[i], cells[i + 1]];
      // The meaning may quote a Chinese text; it is English when it has words of its own.
      if (!kChinese.test(chinese) || !/[A-Za-z]{2}/.test(english.replace(/[\u3400-\u9fff]+/g, ""))) continue;
      const variants = chinese.split(/,\s+/), englishes = english.split(/,\s+/);
      if (variants.length > 1 && variants.length === englishes.length && variants.every((v) => kChinese.test(v)))
        variants.forEach((v, n) => add(v, englishes[n]));
      else add(chinese, english);
      break;
    }
  }
  return out;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [guide, target] = process.argv.slice(2);
  if (!guide || !target) {
    console.error("usage: node screen-guide.mjs GUIDE.md OUT.json");
    process.exit(2);
  }
  writeFileSync(target, JSON.stringify(existsSync(guide) ? meanings(readFileSync(guide, "utf8")) : {}));
}
