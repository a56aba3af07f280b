// The page's front end, and the one place where its parts meet: lines entered
// (from the intake script in index.html, which takes them from the first paint
// on, or from a link) wait in lines.js and go to the core, the calculator
// compiled to WebAssembly that core.js runs, whenever it waits for input;
// what the core writes goes to the console view (view.js), its state to the
// status line (status.js), and the values it accepts to the plot (plot.js). It
// computes nothing of the calculator's. The build bundles these modules into
// one classic script, written into index.html.
import * as address from "./address.js";
import * as core from "./core.js";
import * as lines from "./lines.js";
import * as plot from "./plot.js";
import * as session from "./session.js";
import { note } from "./status.js";
import * as texts from "./texts.js";
import { offerInstall } from "./updates.js";
import * as view from "./view.js";

const consoleView = document.getElementById("console");
const entry = document.getElementById("entry");
const prompt = document.getElementById("prompt-now");

// --- The core and what it tells ----------------------------------------------

// Hands the core's waiting read the next slice of the next line, echoing a
// line as its first slice goes.
function deliver() {
  const room = core.waitingFor();
  if (room === null || lines.count() === 0) return;
  const bytes = new Uint8Array(room);
  const { written, echo } = lines.take(bytes);
  if (echo) view.show(echo);
  core.answer(bytes.subarray(0, written));
}

// Says what the page waits for, while the calculator is on its way.
function showLoading() {
  note("core", texts.loading + (lines.count() === 0 ? "" : texts.linesWaiting(lines.count())));
}

let marked = null;  // the value the current run accepted last, and its level

// The page came with what the core shows before its first read, which the
// build made by running it: the first run's writes up to then are that, and
// are not shown twice. Should they differ, the core's own are shown.
let prewritten = view.shownText();
let matched = "";

function firstRunWrote(text) {
  if (prewritten.startsWith(matched + text)) {
    matched += text;
    return;
  }
  view.clearView();
  view.show(matched + text);
  prewritten = null;
}

function firstRunWaits() {
  if (matched !== prewritten) {
    view.clearView();
    view.show(matched);
  }
  prewritten = null;
}

// The input's description is the prompt that waits, so that someone coming
// to it hears which one it is. An answer leaves it as it is while the input
// has the focus: a screen reader speaks a changed description at once, ahead
// of the answer whose last line the prompt is, and the prompt is heard twice.
// A restart or an undo, which replace the view, change it at once.
let waitingPrompt = prompt.textContent;
let describeNext = false;
const describePrompt = () => {
  prompt.textContent = waitingPrompt;
};
for (const type of ["focus", "blur"]) entry.addEventListener(type, describePrompt);

// A calculator that cannot start takes no lines: the input goes with it.
function disableInput() {
  for (const id of ["entry", "submit", "sign", "restart"]) document.getElementById(id).disabled = true;
}

const hears = {
  state(state, why) {
    consoleView.dataset.core = state;
    if (state === "starting" && prewritten === null) {
      view.clearView();
      plot.unmark();
    } else if (state === "ready") {
      note("core", null);
    } else if (state === "failed") {
      note("core", texts.cannotStart[why]);
      disableInput();
    }
  },
  wrote(text) {
    if (prewritten === null) view.show(text);
    else firstRunWrote(text);
  },
  waits(text) {
    if (prewritten !== null) firstRunWaits();
    waitingPrompt = text;
    if (describeNext || document.activeElement !== entry) describePrompt();
    describeNext = false;
    deliver();
  },
  accepted(value, level) {
    marked = [value, level];
    plot.mark(value, level);
  },
  curve: plot.draw,
};

// --- The lines ----------------------------------------------------------------

// The lines of this run, which the tab keeps, for an undo of a restart too.
let runLines = [];
// Each run's number, which the entries of the tab's history that show it carry,
// so that Back to one finds the run that a link ended.
let runId = 0;

// Where the tab cannot keep the run and the address no longer carries it, a
// reload would lose it: the page says so once, while there is time to copy it.
let lossTold = false;
function tellOfLoss() {
  const why = session.notKept(runLines);
  if (lossTold || why === null || address.carries()) return;
  lossTold = true;
  note("loss", texts.wontKeep[why], { ...texts.copyDialogue, run: copyDialogue });
}
session.onFailure(tellOfLoss);

function copyDialogue() {
  const text = view.shownText();
  const said = (copied) => note("loss", copied ? texts.copied : texts.notCopied);
  if (navigator.clipboard?.writeText) navigator.clipboard.writeText(text).then(() => said(true), () => said(false));
  else said(view.copyAll());
}

// Enters `line`; the address carries it too, unless it holds it already. The
// notes of an offer to undo and of a copy kept offline have been read by then.
function enter(line, carried = true) {
  const kept = lines.bounded(line);
  runLines.push(kept);
  session.keep(runLines);
  lines.remember(kept);
  if (carried) address.carry(kept);
  lines.add(kept);
  tellOfLoss();
  note("offline", null);
  note("link", null);
  if (ended) {
    ended = null;
    note("undo", null);
  }
  if (core.coreState() === "loading") showLoading();
  else deliver();
}

// Whether the calculator has come and can start a run.
const loaded = () => core.coreState() === "starting" || core.coreState() === "ready";

// Starts afresh, with no lines but `replayed`: a new run of the program, and an
// address that carries only what is entered from now on, or (`held`) already
// holds the lines replayed.
// Returns the core's run that it ended.
function startWith(replayed, held = false) {
  lines.clear();
  runLines = [];
  runId += 1;
  address.mark(runId);
  session.keep(runLines);
  if (held) address.adopt(replayed);
  else address.restart();
  const endedRun = loaded() ? core.start() : null;
  for (const line of replayed) enter(line, !held);
  return endedRun;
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

// A restart can be undone, at once, however long the run it ended: that run is
// kept as it stands (the core's run, what the view shows, the lines still to
// be read) until the next line is entered, and taken up again.
// So is a link opened over it, whose run starts in the tab's new entry.
let ended = null;

// Ends the run that stands, by `start`, which starts the next one; where it had
// lines, keeps it to be undone, offered with the note `said` and `offer`.
function endRun(start, said, offer) {
  const shown = view.detach();
  const run = { id: runId, lines: runLines, waiting: lines.detach(), shown, marked };
  describeNext = true;
  run.core = start();
  marked = null;
  if (run.lines.length > 0) {
    ended = run;
    note("undo", said, { ...offer, run: undo });
  }
}

document.getElementById("restart").addEventListener("click", () => {
  if (!loaded()) return;
  endRun(() => startWith([]), texts.restarted, texts.undoRestart);
  entry.focus();
});

function undo() {
  const run = ended;
  ended = null;
  note("undo", null);
  runId = run.id;
  address.mark(runId);
  runLines = run.lines;
  session.keep(runLines);
  address.adopt(runLines);
  view.attach(run.shown);
  lines.attach(run.waiting);
  marked = run.marked;
  if (marked) plot.mark(...marked);
  else plot.unmark();
  describeNext = true;
  core.resume(run.core);
}

// Another link of the page's opened in it starts its dialogue, and Back to the
// entry of the run it ended takes that up again, as an undo does; a link that
// cannot be followed says why, and the address goes on carrying the run. Any
// other fragment is the browser's.
window.addEventListener("hashchange", () => {
  if (ended !== null && address.markedRun() === ended.id) {
    undo();
    return;
  }
  const opened = address.link();
  if (opened === null) return;
  if (opened.refused) {
    note("link", texts.linkRefused[opened.refused]);
    address.adopt(runLines, true);
  } else if (loaded()) {
    endRun(() => startWith(opened.lines, true), texts.linkOpened, texts.undoLink);
  } else {
    startWith(opened.lines, true);
  }
});

// Arrow up and down recall the lines entered before, as a shell does.
entry.addEventListener("keydown", (event) => {
  if (event.isComposing || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
  event.preventDefault();
  lines.recall(entry, event.key === "ArrowUp" ? -1 : 1);
});

// The run the tab kept comes first (at a reload, whatever the address held of
// it), or a link's lines, which the address holds already; then what was typed
// before this script ran. A link that cannot be followed says why, and is
// cleared.
const opened = address.link();
const linked = opened?.lines ?? null;
const kept = session.kept();
const replayed = kept && (linked === null || address.holdsPartOf(kept)) ? kept : linked;
address.mark(runId);
if (replayed?.length > 0) {
  address.adopt(replayed, Boolean(opened?.refused));
  for (const line of replayed) enter(line, false);
} else if (opened?.refused) {
  address.restart(true);
}
if (opened?.refused) note("link", texts.linkRefused[opened.refused]);
resistIntake((line) => {
  view.follow();
  enter(line);
});
showLoading();
core.load(hears);
offerInstall(() => lines.count() > 0);
