// SPDX-License-Identifier: GPL-2.0-or-later
// The page's table of English meanings: every row of the screen guide's tables that pairs a
// Chinese text with its English meaning, as {Chinese without spaces: English}.
// Usage: node screen-guide.mjs GUIDE.md OUT.json (a guide that is not there gives {}).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const kChinese = /[\u3400-\u9fff]/;
// Markdown's marks around a cell's text: code, emphasis, quotes.
const plain = (cell) => cell.replace(/[`*_"“”]/g, "").trim();

export function meanings(markdown) {
  const out = {};
  for (const line of markdown.split("\n")) {
    if (!/^\s*\|/.test(line)) continue;
    const cells = line.trim().replace(/^\||\|$/g, "").split("|").map(plain);
    for (let i = 0; i + 1 < cells.length; ++i) {
      const [chinese, english] = [cells[i], cells[i + 1]];
      if (kChinese.test(chinese) && /[A-Za-z]/.test(english) && !kChinese.test(english)) {
        out[chinese.replace(/[\s\u3000]+/g, "")] = english;
        break;
      }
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
