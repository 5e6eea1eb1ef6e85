// SPDX-License-Identifier: GPL-2.0-or-later
// The page's own texts in the reader's language. English is written in the page; Traditional
// Chinese comes from the catalogue the program's messages use (po/zh_TW.po, read into
// messages-zh_TW.json when the page is built). The browser's languages choose at first, the
// language button switches, and the choice is kept.
"use strict";

(() => {
  const kChoice = "quorvex-language";
  const kChinese = "zh_TW";
  let catalogue = {};
  let language = "en";
  const english = new Map(); // element -> its English text and label
  const listeners = [];

  const tr = (msgid) => (language === kChinese && catalogue[msgid]) || msgid;
  // tr, then each %s (or %N$s, the Nth argument) replaced by an argument; %% is a percent sign.
  const trf = (msgid, ...args) => {
    let next = 0;
    return tr(msgid).replace(/%(\d+\$)?s|%%/g, (all, n) =>
      all === "%%" ? "%" : String(args[n ? parseInt(n, 10) - 1 : next++] ?? ""));
  };

  function apply() {
    document.documentElement.lang = language === kChinese ? "zh-Hant-TW" : "en";
    for (const el of document.querySelectorAll("[data-tr], [data-tr-label]")) {
      if (!english.has(el))
        english.set(el, { text: el.textContent.replace(/\s+/g, " ").trim(), label: el.getAttribute("aria-label") });
      const e = english.get(el);
      if (el.hasAttribute("data-tr")) el.textContent = tr(e.text);
      if (el.hasAttribute("data-tr-label") && e.label) el.setAttribute("aria-label", tr(e.label));
    }
    const button = document.getElementById("language");
    if (button) {
      // Named in the language it switches to.
      button.textContent = language === kChinese ? "English" : "\u4e2d\u6587";
      button.setAttribute("lang", language === kChinese ? "en" : "zh-Hant-TW");
    }
    for (const fn of listeners) fn(language);
  }

  function setLanguage(wanted) {
    language = wanted === kChinese ? kChinese : "en";
    try {
      localStorage.setItem(kChoice, language);
    } catch (e) {
      // a browser that keeps nothing: the choice lasts as long as the page
    }
    apply();
  }

  function firstLanguage() {
    let kept = null;
    try {
      kept = localStorage.getItem(kChoice);
    } catch (e) {
      kept = null;
    }
    if (kept) return kept;
    const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || "en"];
    return /^zh/i.test(wanted[0] || "") ? kChinese : "en";
  }

  language = firstLanguage();
  const ready = fetch("messages-zh_TW.json")
    .then((r) => (r.ok ? r.json() : {}), () => ({}))
    .then((c) => (catalogue = c), () => {})
    .then(() => {
      if (document.readyState === "loading") return new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve));
      return null;
    })
    .then(() => {
      apply();
      const button = document.getElementById("language");
      if (button) button.addEventListener("click", () => setLanguage(language === kChinese ? "en" : kChinese));
    });

  window.QuorvexText = {
    tr,
    trf,
    get language() {
      return language;
    },
    setLanguage,
    onChange: (fn) => listeners.push(fn),
    ready,
  };
})();
