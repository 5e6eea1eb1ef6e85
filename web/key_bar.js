// SPDX-License-Identifier: GPL-2.0-or-later
// The on-screen keys for phones and tablets: the keys the program reads, large enough for a
// finger, and a text field that brings up the device's own keyboard for typing a path.
"use strict";

(() => {
  // [label, key name as the page's keyboard gives it, what a screen reader says], in the order
  // they fill the grid's rows, as many a row as 44 px keys fit (Enter takes two places).
  const kKeys = [
    ["Esc", "Escape", "Escape"], ["Y", "Y", "Y"], ["N", "N", "N"], ["←", "ArrowLeft", "Left"],
    ["↑", "ArrowUp", "Up"], ["↓", "ArrowDown", "Down"], ["→", "ArrowRight", "Right"],
    ["⌫", "Backspace", "Backspace"], ["Enter", "Enter", "Enter"],
    ..."1234567890".split("").map((d) => [d, d, d]),
    ...Array.from({ length: 10 }, (_, i) => ["F" + (i + 1), "F" + (i + 1), "F" + (i + 1)]),
  ];
  // What the program can be typed: printable ASCII.
  const typeable = (c) => c >= " " && c <= "~";

  // Builds the bar into box; send(keyName) hands a key to the program.
  function buildKeyBar(box, send) {
    const grid = document.createElement("div");
    grid.className = "key-grid";
    for (const [label, key, spoken] of kKeys) {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "key";
      b.textContent = label;
      b.dataset.key = key;
      if (spoken !== label) b.setAttribute("aria-label", spoken);
      // No focus for a tap, so the device's keyboard does not come and go with each key.
      b.addEventListener("pointerdown", (e) => {
        if (e.pointerType !== "mouse") e.preventDefault();
      });
      b.addEventListener("click", () => send(key));
      grid.appendChild(b);
    }
    box.appendChild(grid);
    const typing = document.createElement("div");
    typing.className = "key-row";
    const field = document.createElement("input");
    field.id = "type-here";
    field.type = "text";
    field.placeholder = "Type here (a path, a letter)";
    field.setAttribute("aria-label", "Type into the program");
    for (const [name, value] of [["autocomplete", "off"], ["autocapitalize", "off"], ["autocorrect", "off"],
      ["spellcheck", "false"], ["enterkeyhint", "enter"]])
      field.setAttribute(name, value);
    typing.appendChild(field);
    box.appendChild(typing);

    // The field's text is what was typed since the last Enter: a change of it becomes
    // Backspaces for what went and keys for what came, so word suggestions and compositions of
    // the device's keyboard reach the program as plain keys.
    let typed = "";
    field.addEventListener("input", () => {
      const now = [...field.value].filter(typeable).join("");
      let same = 0;
      while (same < typed.length && same < now.length && typed[same] === now[same]) ++same;
      for (let i = same; i < typed.length; ++i) send("Backspace");
      for (const c of now.slice(same)) send(c);
      typed = now;
      if (field.value !== now) field.value = now;
    });
    field.addEventListener("keydown", (e) => {
      if (e.key === "Enter" || e.key === "Escape") {
        e.preventDefault();
        send(e.key);
        field.value = typed = "";
      } else if (e.key === "Backspace" && field.value === "") {
        send("Backspace"); // nothing left in the field: the program's own text
      }
    });
    return field;
  }

  window.QuorvexKeys = { buildKeyBar };
})();
