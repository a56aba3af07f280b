// Takes what is entered in the input as lines, from the first paint on: the
// build writes this script into index.html right after the form, so it runs as
// soon as the input is there, however long the rest of the page takes. Lines
// wait here until the page's script takes them with resistIntake. The build
// bundles it with the one text it may show and the keys it binds.
import { bindFirstKeys } from "./page/keys.js";
import { blockedScript } from "./page/texts.js";

(() => {
  const form = document.getElementById("entry-form");
  const entry = document.getElementById("entry");
  const waiting = [];
  let take = (line) => waiting.push(line);
  let taken = false;

  // Hands every line so far, and each one after, to `enter`.
  window.resistIntake = (enter) => {
    taken = true;
    take = enter;
    for (const line of waiting.splice(0)) enter(line);
  };

  // Once every script of the page has run, one that never took the lines was
  // refused (a blocker, an extension): nothing else could say so, and the
  // input would take lines that go nowhere.
  window.addEventListener("load", () => {
    if (taken) return;
    const note = document.createElement("p");
    note.className = "status-note";
    note.textContent = blockedScript;
    document.getElementById("status").replaceChildren(note);
    document.getElementById("console").dataset.core = "failed";
    for (const control of form.elements) control.disabled = true;
  });

  // What is entered goes on in order: a typed line, or a pasted block, which is
  // taken apart a slice of lines at a time, each task at most sliceTime ms, so
  // that a paste of megabytes never holds the page.
  const sliceTime = 4;
  const blocks = [];  // { text, at }: a block, and where its next line begins
  const lineEnd = /\r\n|\r|\n/g;
  const later = new MessageChannel();
  let taking = false;
  later.port1.onmessage = () => {
    const started = performance.now();
    while (blocks.length > 0 && performance.now() - started < sliceTime) {
      const block = blocks[0];
      if (block.at === undefined) {
        blocks.shift();
        take(block.text);
        continue;
      }
      lineEnd.lastIndex = block.at;
      const found = lineEnd.exec(block.text);
      take(block.text.slice(block.at, found.index));
      block.at = lineEnd.lastIndex;
      if (block.at === block.text.length) blocks.shift();
    }
    taking = blocks.length > 0;
    if (taking) later.port2.postMessage(null);
  };
  function handOn(block) {
    if (!taking && blocks.length === 0 && block.at === undefined) {
      take(block.text);  // a typed line, with nothing before it: at once
      return;
    }
    blocks.push(block);
    if (!taking) {
      taking = true;
      later.port2.postMessage(null);
    }
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const line = entry.value;
    entry.value = "";
    handOn({ text: line });
  });

  // The input's keys that count from the first paint (Enter while a syllable
  // is composed).
  bindFirstKeys(entry);

  // A pasted block is that many lines; the last piece, without a line end,
  // stays in the input.
  entry.addEventListener("paste", (event) => {
    const text = event.clipboardData?.getData("text/plain") ?? "";
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const before = entry.value.slice(0, entry.selectionStart);
    const after = entry.value.slice(entry.selectionEnd);
    const lines = before + text;
    // The last line end: a lone CR of a CR LF split by nothing can be no other.
    const cut = Math.max(lines.lastIndexOf("\n"), lines.lastIndexOf("\r")) + 1;
    const last = lines.slice(cut);
    entry.value = last + after;
    entry.setSelectionRange(last.length, last.length);
    handOn({ text: lines.slice(0, cut), at: 0 });
  });

  // At a high zoom (400% leaves 320 x 256 CSS pixels) the input may lie below
  // what shows: wherever the focus comes from, the input comes into sight with
  // it, and the page moves no further than that.
  entry.addEventListener("focus", () => {
    const box = entry.getBoundingClientRect();
    const shown = window.visualViewport ?? { offsetTop: 0, height: window.innerHeight };
    if (box.top < shown.offsetTop || box.bottom > shown.offsetTop + shown.height) entry.scrollIntoView({ block: "nearest" });
  });

  // The input shows now that it can take lines; typing goes there, and the page
  // stays where it opened where the input is in sight. The view above it holds the first prompt by now:
  // the mark says when, for those who time the page.
  document.documentElement.classList.add("live");
  performance.mark("resist-live");
  entry.focus({ preventScroll: true });
})();
