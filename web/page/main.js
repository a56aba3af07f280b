// The page's front end: moves entered lines into the dialogue of the core (the
// calculator compiled to WebAssembly, calculator.js) and its output onto the
// console view (view.js), and hands the core's own levels to the plot. It
// computes nothing of the calculator's. Lines come from the intake script in
// index.html, which takes them from the first paint on. The build bundles these
// modules into one classic script, written into index.html.
import * as address from "./address.js";
import * as calculator from "./calculator.js";
import * as lines from "./lines.js";
import { offerInstall } from "./updates.js";
import { follow, note, openLine } from "./view.js";

const entry = document.getElementById("entry");
const prompt = document.getElementById("prompt-now");

// The lines of this run, for an undo of a restart.
let runLines = [];

function enter(line) {
  const kept = lines.bounded(line);
  runLines.push(kept);
  lines.remember(kept);
  address.carry(kept);
  lines.add(kept);
  note("undo", null);
  calculator.wake();
}

// The input's description is the prompt that waits, so that someone coming
// back to it hears which one it is.
function promptWaits() {
  prompt.textContent = openLine();
}

// Starts afresh, with no lines but `replayed`: a new run of the program, and an
// address that carries only what is entered from now on.
function startWith(replayed) {
  lines.clear();
  runLines = [];
  address.restart();
  if (calculator.loaded()) calculator.start(promptWaits);
  for (const line of replayed) enter(line);
}

// --- The input ------------------------------------------------------------------

// The buttons keep the focus in the input, and with it a phone's keyboard.
for (const id of ["submit", "sign"]) {
  document.getElementById(id).addEventListener("mousedown", (event) => event.preventDefault());
}

// A phone's number keypad may have no minus sign: the button puts one before
// the number, or takes it away.
document.getElementById("sign").addEventListener("click", () => {
  entry.value = entry.value.startsWith("-") ? entry.value.slice(1) : "-" + entry.value;
  entry.focus();
  entry.setSelectionRange(entry.value.length, entry.value.length);
});

// A restart can be undone: the lines of the run it ended are entered again,
// which gives the same dialogue.
document.getElementById("restart").addEventListener("click", () => {
  if (!calculator.loaded()) return;
  const ended = runLines;
  startWith([]);
  if (ended.length > 0) note("undo", "새로 시작했습니다.", "되돌리기", () => startWith(ended));
  entry.focus();
});

// Another link of the page's opened in it starts its dialogue; any other
// fragment is the browser's.
window.addEventListener("hashchange", () => {
  const linked = address.linkedLines();
  if (linked !== null) startWith(linked);
});

// Arrow up and down recall the lines entered before, as a shell does.
entry.addEventListener("keydown", (event) => {
  if (event.isComposing || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
  event.preventDefault();
  lines.recall(entry, event.key === "ArrowUp" ? -1 : 1);
});

// The lines of a link come first, then what was typed before this script ran;
// a link of the page's that carries none (one too long) is cleared.
const linked = address.linkedLines();
for (const line of linked ?? []) enter(line);
if (linked?.length === 0) address.restart();
resistIntake((line) => {
  follow();
  enter(line);
});
calculator.showLoading();
calculator.load(promptWaits);
offerInstall();
