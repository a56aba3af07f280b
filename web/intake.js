// Takes what is entered in the input as lines, from the first paint on: the
// build writes this script into index.html right after the form, so it runs as
// soon as the input is there, however long the rest of the page takes. Lines
// wait here until the page's script takes them with resistIntake.
(() => {
  "use strict";

  const form = document.getElementById("entry-form");
  const entry = document.getElementById("entry");
  const waiting = [];
  let take = (line) => waiting.push(line);

  // Hands every line so far, and each one after, to `enter`.
  window.resistIntake = (enter) => {
    take = enter;
    for (const line of waiting.splice(0)) enter(line);
  };

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const line = entry.value;
    entry.value = "";
    take(line);
  });

  // Enter while a syllable is composed belongs to the input method: it commits
  // the syllable, and the Enter after it enters the line.
  entry.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && (event.isComposing || event.keyCode === 229)) event.preventDefault();
  });

  // A pasted block is that many lines; the last piece, without a line end,
  // stays in the input.
  entry.addEventListener("paste", (event) => {
    const text = event.clipboardData?.getData("text/plain") ?? "";
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const before = entry.value.slice(0, entry.selectionStart);
    const after = entry.value.slice(entry.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n/);
    const last = lines.pop();
    entry.value = last + after;
    entry.setSelectionRange(last.length, last.length);
    for (const line of lines) take(line);
  });

  // The input shows now that it can take lines; typing goes there, and the page
  // stays where it opened.
  document.documentElement.classList.add("live");
  entry.focus({ preventScroll: true });
})();
