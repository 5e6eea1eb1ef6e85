// SPDX-License-Identifier: GPL-2.0-or-later
// The English of the program's screen texts, for the screen reader region: the screen guide's
// tables give {key: {english, numbers}}; a key is the Chinese text without spaces, full-width
// letters and digits as ASCII, and any number as #, so "C:  200Mb" finds "Ｃ:  45Mb". Loaded
// by the page and by screen-guide.mjs.
"use strict";

(() => {
  const kChinese = /[\u3400-\u9fff\u3000-\u303f\uff00-\uffef]/;
  const ascii = (text) => text.replace(/[\uff01-\uff5e]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0));
  const key = (text) => ascii(text).replace(/[\s\u3000☆★]+/g, "").replace(/\d+/g, "#");
  const numbers = (text) => ascii(text).match(/\d+/g) || [];

  // The English for a text on the screen, its numbers those shown; null when the guide has none.
  function meaning(guide, text) {
    const known = guide[key(text)];
    if (!known) return null;
    const shown = numbers(text);
    let english = known.english, changed = false;
    known.numbers.forEach((n, i) => {
      if (shown[i] === undefined || shown[i] === n) return;
      const at = new RegExp(`(^|[^\\d.])${n}(?![\\d.])`);
      if (at.test(english)) {
        english = english.replace(at, (all, before) => before + shown[i]);
        changed = true;
      }
    });
    // A note about other numbers no longer fits the one shown.
    return changed ? english.replace(/\s*\([^)]*\)/g, "") : english;
  }

  // A line's drawn items as the texts a reader hears: characters typed into a field come one
  // item each (a run without Chinese is one string), and a text drawn in parts (a number in a
  // sentence) is one text when the guide knows it whole.
  function joinItems(guide, items) {
    const texts = items.map((i) => i.text.trim());
    if (items.length > 1 && meaning(guide, texts.join("")))
      return [{ text: texts.join(""), marked: items.some((i) => i.marked) }];
    const out = [];
    items.forEach((item, n) => {
      const last = out[out.length - 1];
      if (last && !kChinese.test(last.text) && !kChinese.test(texts[n]) && !item.marked && !last.marked)
        last.text += texts[n];
      else out.push({ text: texts[n], marked: item.marked });
    });
    return out;
  }

  globalThis.QuorvexWords = { key, numbers, meaning, joinItems, isChinese: (t) => /[\u3400-\u9fff]/.test(t) };
})();
