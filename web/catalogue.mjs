// SPDX-License-Identifier: GPL-2.0-or-later
// A gettext catalogue (.po) as the page reads it: {English: translation}, the translated
// entries only (no header, no fuzzy or obsolete entry).
// Usage: node catalogue.mjs LANG.po OUT.json
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

// The catalogue's strings use C's escapes; those it holds (\" \\ \n \t) are JSON's too.
const unquote = (s) => JSON.parse(s);

export function readCatalogue(text) {
  const out = {};
  for (const entry of text.split(/\n\s*\n/)) {
    if (/^#,.*\bfuzzy\b/m.test(entry)) continue;
    const fields = {};
    let field = null;
    for (const line of entry.split("\n")) {
      const start = /^(msgid|msgstr)\s+(".*")\s*$/.exec(line);
      if (start) {
        field = start[1];
        fields[field] = unquote(start[2]);
      } else if (field && /^".*"\s*$/.test(line)) {
        fields[field] += unquote(line.trim());
      } else if (!line.startsWith("#")) {
        field = null;
      }
    }
    if (fields.msgid && fields.msgstr) out[fields.msgid] = fields.msgstr;
  }
  return out;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [po, target] = process.argv.slice(2);
  if (!po || !target) {
    console.error("usage: node catalogue.mjs LANG.po OUT.json");
    process.exit(2);
  }
  writeFileSync(target, JSON.stringify(readCatalogue(readFileSync(po, "utf8"))));
}
