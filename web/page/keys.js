// Every key of the page, in one place: what a key does in the input and in the
// console view, in place of what the browser does with it. Each table names a
// key as the browser does (KeyboardEvent.key: "Enter", "ArrowUp", "?"), or,
// held with Ctrl or ⌘, as "Ctrl+" and the key, a letter in capitals ("Ctrl+A");
// a key that no table names stays the browser's. This file imports nothing, so
// that the intake script takes its key from it at the first paint; the rest
// are bound once the page's script runs, and what they do elsewhere in the page
// main.js hands in.

// Whether `table` binds `name` (a plain object has names of its own, such as
// "constructor").
const binds = (table, name) => Object.hasOwn(table, name);

// Binds the input's keys from the first paint on (intake.js): Enter while a
// syllable is composed belongs to the input method, which commits the
// syllable, and the Enter after it enters the line (the form's own Enter).
// WebKit and Safari send that Enter with keyCode 229 and isComposing false.
export function bindFirstKeys(entry) {
  entry.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && (event.isComposing || event.keyCode === 229)) event.preventDefault();
  });
}

// Binds the keys of the input and of the console view. `page` does what they
// do elsewhere: recall(entry, step), selectDialogue().
export function bindKeys(page) {
  const view = document.getElementById("console");
  const form = document.getElementById("entry-form");
  const entry = document.getElementById("entry");

  // Puts `text` into the input, in place of its selection, as if typed.
  const type = (text) => {
    entry.focus();
    entry.setRangeText(text, entry.selectionStart, entry.selectionEnd, "end");
    entry.dispatchEvent(new Event("input", { bubbles: true }));
  };

  // In the input, whatever is held with the key, but not while a syllable is
  // composed.
  const inputKeys = {
    // Arrow up and down recall the lines entered before, as a shell does.
    ArrowUp: () => page.recall(entry, -1),
    ArrowDown: () => page.recall(entry, 1),
  };

  // In the console view, where what is typed is meant for the input, as in a
  // terminal's window. A key with Ctrl or ⌘ is the view's wherever its focus
  // is; a plain one (Shift aside) only at the view itself, not at the status
  // line's buttons, while the input takes lines and no syllable is composed.
  // A key with Alt, and those that scroll the view, stay the browser's.
  const viewKeys = {
    // Select all there selects the dialogue, not the page.
    "Ctrl+A": () => page.selectDialogue(),
    // Enter enters the input's line.
    Enter: () => {
      entry.focus();
      form.requestSubmit();
    },
  };
  entry.addEventListener("keydown", (event) => {
    if (event.isComposing || !binds(inputKeys, event.key)) return;
    event.preventDefault();
    inputKeys[event.key](event);
  });

  // Returns what `event`'s key does in the view, or null.
  const inView = (event) => {
    if (event.altKey) return null;
    if (event.ctrlKey || event.metaKey) {
      const name = `Ctrl+${[...event.key].length === 1 ? event.key.toUpperCase() : event.key}`;
      return binds(viewKeys, name) ? viewKeys[name] : null;
    }
    if (event.target !== view || entry.disabled || event.isComposing) return null;
    if (binds(viewKeys, event.key)) return viewKeys[event.key];
    // Any other printable key goes on in the input, where its line is.
    return [...event.key].length === 1 ? () => type(event.key) : null;
  };
  view.addEventListener("keydown", (event) => {
    const does = inView(event);
    if (!does) return;
    event.preventDefault();
    does(event);
  });
}
