// SPDX-License-Identifier: GPL-2.0-or-later
// "About and licences": the page's licences.txt, shown on the page, with links to it and to
// the complete source in the page's folder.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const box = $("about");
  let opener = null;
  async function show() {
    opener = document.activeElement;
    box.hidden = false;
    const text = $("about-text");
    if (!text.textContent) {
      try {
        const r = await fetch("licenses.txt");
        text.textContent = r.ok ? await r.text() : "licenses.txt could not be fetched (" + r.status + ").";
      } catch (e) {
        text.textContent = "licenses.txt could not be fetched: " + e.message;
      }
    }
    $("about-title").focus();
  }
  function hide() {
    box.hidden = true;
    if (opener && opener.focus) opener.focus();
  }
  $("about-open").onclick = () => (box.hidden ? show() : hide());
  $("about-close").onclick = hide;
  box.addEventListener("keydown", (e) => {
    if (e.key === "Escape") hide();
  });
})();
