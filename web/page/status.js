// The status line under the console view says what the player should know
// that the dialogue does not: the core's state first, then a new version, then
// an undo. Each note is { text, action, run }: its words, and a button's label
// and what it does.
const status = document.getElementById("status");

const notes = { core: null, update: null, undo: null };

function showNotes() {
  const note = notes.core ?? notes.update ?? notes.undo;
  status.replaceChildren();
  status.hidden = note === null;
  if (!note) return;
  status.append(note.text);
  if (note.action) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "status-action";
    button.textContent = note.action;
    button.addEventListener("click", note.run);
    status.append(" ", button);
  }
}

// Sets the note of `kind` ("core", "update" or "undo"), or clears it with null.
export function note(kind, text, action = null, run = null) {
  notes[kind] = text === null ? null : { text, action, run };
  showNotes();
}
