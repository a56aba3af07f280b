// The page's front end, and the one place where its parts meet: lines entered
// (from the intake script in index.html, which takes them from the first paint
// on, or from a link) join the run (run.js), which the address, the tab and
// recall follow, and go to the core, the calculator compiled to WebAssembly
// that core.js runs, whenever it waits for input; what the core writes
// goes to the console view (view.js), its state to the status line
// (status.js), and the values it accepts to the plot (plot.js). It computes
// nothing of the calculator's. The build bundles these modules into one
// classic script, written into index.html.
import * as address from "./address.js";
import * as core from "./core.js";
import { bindKeys } from "./keys.js";
import * as plot from "./plot.js";
import * as recall from "./recall.js";
import * as run from "./run.js";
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
  if (room === null || run.waiting() === 0) return;
  const bytes = new Uint8Array(room);
  const { written, echo } = run.take(bytes);
  if (echo) view.show(echo);
  core.answer(bytes.subarray(0, written));
}

// Says what the page waits for, while the calculator is on its way.
function showLoading() {
  const waiting = run.waiting();
  note("core", texts.loading + (waiting === 0 ? "" : texts.linesWaiting(waiting)));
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

// --- The run ------------------------------------------------------------------

// Where the tab cannot keep the run and the address no longer carries it, a
// reload would lose it: the page says so once, while there is time to copy it.
let lossTold = false;
function tellOfLoss() {
  const why = session.notKept(run.lines());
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

// A restart can be undone, at once, however long the run it ended: that run is
// kept as it stands (the core's run, the page's, what the view shows) until
// the next line is entered, and taken up again.
// So is a link opened over it, whose run starts in the tab's new entry.
let ended = null;

// Lines entered: the notes of an offer to undo and of a copy kept offline have
// been read by then; the core reads them when it waits.
function linesCame() {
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

// The address, the tab and recall follow the run, and so does this page.
run.follow(address.follower, session.follower, recall.follower, {
  began(begun) {
    if (begun.lines.length > 0) linesCame();
  },
  entered: linesCame,
});

// Whether the calculator has come and can start a run.
const loaded = () => core.coreState() === "starting" || core.coreState() === "ready";

// Starts afresh, with no lines but `lines` (a link's): a new run of the
// program, once it has come, and of the page. Returns the runs it ended.
function startWith(lines) {
  const endedCore = loaded() ? core.start() : null;
  return { core: endedCore, run: run.start(lines) };
}

// Ends the run that stands, and starts one with `lines`; where it had lines,
// keeps it to be undone, offered with the note `said` and `offer`.
function endRun(lines, said, offer) {
  const shown = view.detach();
  const endedMark = marked;
  describeNext = true;
  const endedRuns = startWith(lines);
  marked = null;
  if (endedRuns.run.lines.length > 0) {
    ended = { ...endedRuns, shown, marked: endedMark };
    note("undo", said, { ...offer, run: undo });
  }
}

function undo() {
  const taken = ended;
  ended = null;
  note("undo", null);
  run.resume(taken.run);
  view.attach(taken.shown);
  marked = taken.marked;
  if (marked) plot.mark(...marked);
  else plot.unmark();
  describeNext = true;
  core.resume(taken.core);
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

document.getElementById("restart").addEventListener("click", () => {
  if (!loaded()) return;
  endRun([], texts.restarted, texts.undoRestart);
  entry.focus();
});

bindKeys({ recall: recall.step, selectDialogue: view.selectDialogue });

// Another link of the page's opened in it starts its dialogue, and Back to the
// entry of the run it ended takes that up again, as an undo does; a link that
// cannot be followed says why, and the address goes on carrying the run. Any
// other fragment is the browser's.
window.addEventListener("hashchange", () => {
  if (ended !== null && address.markedRun() === ended.run.id) {
    undo();
    return;
  }
  const opened = address.link();
  if (opened === null) return;
  if (opened.refused) {
    note("link", texts.linkRefused[opened.refused]);
    address.clearRefused();
  } else if (loaded()) {
    endRun(opened.lines, texts.linkOpened, texts.undoLink);
  } else {
    startWith(opened.lines);
  }
});

// The run the tab kept comes first (at a reload, whatever the address held of
// it), or a link's lines, which the address holds already; then what was typed
// before this script ran. A link that cannot be followed says why, and is
// cleared.
const opened = address.link();
const linked = opened?.lines ?? null;
const kept = session.kept();
run.start(kept && (linked === null || address.holdsPartOf(kept)) ? kept : linked ?? []);
if (opened?.refused) {
  address.clearRefused();
  note("link", texts.linkRefused[opened.refused]);
}
resistIntake((line) => {
  view.follow();
  run.enter(line);
});
showLoading();
core.load(hears);
offerInstall(() => run.waiting() > 0);
