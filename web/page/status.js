// The status line under the console view says what the player should know
// that the dialogue does not: the core's state, that the page now opens
// offline, a new version, an undo. Each note stands on its own, so that all
// of them can be read and used at once, the newest last; a note with a button
// says what the button does, for those who hear the note rather than see it.
// The region is always there, empty or not, so that a screen reader hears
// each note as it comes.
const status = document.getElementById("status");
const entry = document.getElementById("entry");

const kinds = ["core", "offline", "update", "undo"];
// Each kind's element, while it has a note: the page comes saying that the
// calculator is on its way.
const notes = { core: status.querySelector(".status-note") };

// Sets the note of `kind` ("core", "offline", "update" or "undo") to `text`,
// or clears it with null. A note may have a button, `action`: { label, does,
// run }, which runs `run` and leaves the focus in the input. Screen readers
// speak a note's text and not its button, so the note says which button does
// what (`does`, the rest of "<label> 버튼으로 ..."), in its one text: as an
// element of its own, or one that the button is described by, Chromium has it
// heard twice.
export function note(kind, text, action = null) {
  notes[kind]?.remove();
  delete notes[kind];
  if (text === null) return;
  const element = document.createElement("p");
  element.className = "status-note";
  element.append(action ? `${text} ${action.label} 버튼으로 ${action.does}` : text);
  if (action) {
    const { label, run } = action;
    const button = document.createElement("button");
    button.type = "button";
    button.className = "status-action";
    button.textContent = label;
    // As the input's own buttons do: the focus, and a phone's keyboard, stay.
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", () => {
      run();
      entry.focus({ preventScroll: true });
    });
    element.append(" ", button);
  }
  notes[kind] = element;
  // In the order of their kinds, whenever each came; in sight, where the view
  // showed its end.
  const view = status.parentElement;
  const atEnd = view.scrollTop + view.clientHeight >= view.scrollHeight - 1;
  const after = kinds.slice(kinds.indexOf(kind) + 1).map((other) => notes[other]).find(Boolean);
  status.insertBefore(element, after ?? null);
  if (atEnd) view.scrollTop = view.scrollHeight;
}
