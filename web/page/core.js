// The calculator itself, the dialogue compiled to WebAssembly: its module,
// compiled once, and the run of the program that the page talks to. It tells
// the page what the core does (its state, what it writes, when it waits for
// input, what it accepts) and shows nothing itself. A fresh start is a new
// run; the one it ended goes on by itself, what it writes kept, until it
// waits, so that the page can take it up again (an undo) as it stands.

// --- The task clock -----------------------------------------------------------
//
// Input reaches the core a slice at a time, and a read is answered in a later
// task once the page's own work has run taskBudget in this one, so that the
// browser paints and takes input between the slices of a long input. The
// clock starts at the first slice of a task; a message posted then comes in a
// later task, and stops it.
const taskBudget = 16;
const sliceBytes = 256;
const later = [];
const channel = new MessageChannel();
channel.port1.onmessage = () => later.shift()();
function inNextTask(work) {
  later.push(work);
  channel.port2.postMessage(null);
}

let taskStart = null;
function timeInTask() {
  if (taskStart === null) {
    taskStart = performance.now();
    inNextTask(() => {
      taskStart = null;
    });
  }
  return performance.now() - taskStart;
}

// --- The module ---------------------------------------------------------------
//
// The module comes inside index.html, as base64, in the last script of the
// page (resistCoreWasm): on a slow link a request of its own would cost a
// round trip more than base64 adds. A page opened as a local file has it too.

// An error that says why the core cannot start: "webAssembly", "blocked",
// "fetch" or "other" (texts.js has what the player is told of each).
const because = (why) => Object.assign(new Error(why), { why });

function compile() {
  return new Promise((resolve) => {
    if (document.readyState !== "loading") resolve();
    else document.addEventListener("DOMContentLoaded", resolve, { once: true });
  }).then(() => {
    // Cut short or damaged on its way, the module's script is not there (the
    // policy refuses one whose hash no longer matches).
    if (typeof resistCoreWasm !== "string") throw because("fetch");
    let bytes;
    try {
      bytes = Uint8Array.from(atob(resistCoreWasm), (c) => c.charCodeAt(0));
    } catch {
      throw because("fetch");
    }
    // A browser that refuses to compile WebAssembly says so only here.
    return WebAssembly.compile(bytes).catch(() => {
      throw because("webAssembly");
    });
  });
}

let compiled = null;  // the module's promise, once asked for
const module = () => (compiled ??= compile());

// --- The runs -----------------------------------------------------------------

// The core's state: "loading" until the module is compiled, "starting" while a
// run begins, "ready" once it has waited for its first input, or "failed"
// (and then why, as `because` names it).
let state = "loading";
export const coreState = () => state;

let listener = null;  // what the page is told
// The run the page talks to: { waiting, decoder, prompt, unshown, accepted }:
// the prompt it asked with last, and what it wrote and accepted while it was
// not the current run.
let current = null;

function enter(next, error) {
  state = next;
  listener.state(next, error);
}

function failed(error) {
  current = null;
  enter("failed", error?.why ?? "other");
}

// Returns how many bytes the waiting read of the current run takes now, or
// null when none waits.
export const waitingFor = () => (current?.waiting ? Math.min(current.waiting.capacity, sliceBytes) : null);

// Answers the waiting read of the current run with `bytes` (at most what
// waitingFor says).
export function answer(bytes) {
  const { resolve } = current.waiting;
  current.waiting = null;
  if (timeInTask() > taskBudget) inNextTask(() => resolve(bytes));
  else resolve(bytes);
}

// What `run` writes: the page is told while it is the current run, and later,
// by resume, otherwise.
function shown(run, text) {
  if (current === run) listener.wrote(text);
  else run.unshown += text;
}

// Tells the page that the current run, `run`, waits for input.
function waits(run) {
  if (state !== "ready") enter("ready");
  listener.waits(run.prompt);
}

let curveTold = false;

// Starts a new run of the program; returns the one it ends, which resume can
// take up again.
export function start() {
  const ended = current;
  const run = { waiting: null, decoder: new TextDecoder("utf-8"), prompt: "", unshown: "", accepted: null };
  current = run;
  enter("starting");
  createCore({
    instantiateWasm(imports, receive) {
      module().then((compiledModule) => WebAssembly.instantiate(compiledModule, imports)
        .then((instance) => receive(instance, compiledModule))).catch(failed);
      return {};
    },
    pageWrite(bytes) {
      shown(run, run.decoder.decode(bytes, { stream: true }));
    },
    // A prompt is shown where a terminal shows it, after what was written, and
    // kept: it is what the read that follows waits with.
    pagePrompt(bytes) {
      run.prompt = run.decoder.decode(bytes, { stream: true });
      shown(run, run.prompt);
    },
    pageRead(capacity) {
      return new Promise((resolve) => {
        run.waiting = { capacity, resolve };
        if (current === run) waits(run);
      });
    },
    pageAccepted(value, level) {
      if (current === run) listener.accepted(value, level);
      else run.accepted = [value, level];
    },
  }).then((core) => {
    if (curveTold) return;
    curveTold = true;
    // After the first prompt has been painted: the curve is not on the way to it.
    inNextTask(() => {
      const [first, last] = [core._resist_first_value(), core._resist_last_value()];
      const levels = [];
      for (let value = first; value <= last; ++value) levels[value] = core._resist_level(value);
      listener.curve(levels, first, last);
    });
  }, failed);
  return ended;
}

// Makes `run`, one that start ended, the current run again, as it stands: the
// page hears what it wrote and accepted meanwhile, and of its waiting read.
export function resume(run) {
  current = run;
  if (run.unshown !== "") listener.wrote(run.unshown);
  run.unshown = "";
  if (run.accepted) listener.accepted(...run.accepted);
  run.accepted = null;
  if (run.waiting) waits(run);
}

// Loads the calculator, then starts its first run. `hears` is told of the
// core: state(state, why) at each change of state (why it failed), wrote(text)
// of its output, its prompts among it, waits(prompt) whenever a read waits for
// input, with the prompt it asked with, accepted(value, level) of each value it
// accepts, and curve(levels, first, last), once, of every level from its first
// value to its last.
export function load(hears) {
  listener = hears;
  // WebAssembly switched off in the browser's settings is not there at all.
  if (typeof WebAssembly !== "object") {
    failed(because("webAssembly"));
    return;
  }
  // The core's loader refused: the page's own script ran, so another was blocked.
  if (typeof createCore !== "function") {
    failed(because("blocked"));
    return;
  }
  module().then(start, failed);
}
