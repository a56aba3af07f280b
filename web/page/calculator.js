// The calculator itself, the dialogue compiled to WebAssembly: its module,
// compiled once, and the run of the program that the page talks to. A fresh
// start is a new run; the old one, left waiting for a line that never comes, is
// dropped.
import * as lines from "./lines.js";
import * as plot from "./plot.js";
import { clearView, note, show } from "./view.js";

const view = document.getElementById("console");

// --- The task clock -----------------------------------------------------------
//
// The page's own work yields to the browser once a task has run taskBudget,
// so that it paints and takes input between the slices of a long input. The
// clock starts at the first slice of a task; a message posted then comes in a
// later task, and stops it.
const taskBudget = 25;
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

function compile() {
  return new Promise((resolve) => {
    if (document.readyState !== "loading") resolve();
    else document.addEventListener("DOMContentLoaded", resolve, { once: true });
  }).then(() => {
    if (typeof resistCoreWasm !== "string") throw new Error("core");
    return WebAssembly.compile(Uint8Array.from(atob(resistCoreWasm), (c) => c.charCodeAt(0)));
  });
}

let compiled = null;  // the module's promise, once asked for
const module = () => (compiled ??= compile());

// --- The runs -----------------------------------------------------------------

let current = null;
let state = "loading";  // then "loaded", or "failed"

// Whether the calculator has come and can start a run.
export const loaded = () => state === "loaded";

// Says what the page waits for, while the calculator is on its way.
export function showLoading() {
  if (state !== "loading") return;
  const waiting = lines.count() === 0 ? "" : ` 입력한 ${lines.count()}줄은 준비되면 차례로 처리합니다.`;
  note("core", "계산기를 불러오는 중입니다…" + waiting);
}

// Says that the calculator cannot run, and that a reload may help.
function failed(error) {
  state = "failed";
  current = null;
  view.dataset.core = "failed";
  note("core", `계산기를 불러오지 못했습니다 (${error.message ?? error}). 페이지를 새로 고쳐 보세요.`);
}

// Hands the waiting read of `run` the next slice of the next line.
function deliver(run) {
  if (!run.waiting || lines.count() === 0) return;
  const { capacity, resolve } = run.waiting;
  run.waiting = null;
  const bytes = new Uint8Array(Math.min(capacity, sliceBytes));
  const { written, echo } = lines.take(bytes);
  if (echo) show(echo);
  const answer = () => resolve(bytes.subarray(0, written));
  if (timeInTask() > taskBudget) inNextTask(answer);
  else answer();
}

// Hands the current run a line that has come, or says that it waits.
export function wake() {
  if (current?.waiting) deliver(current);
  else if (!current) showLoading();
}

let drawn = false;

// Starts a new run of the program; `onRead(prompt)` hears of each read, with
// the line the view shows then.
export function start(onRead) {
  const run = { waiting: null, decoder: new TextDecoder("utf-8") };
  current = run;
  view.dataset.core = "starting";
  clearView();
  plot.unmark();
  createResist({
    instantiateWasm(imports, receive) {
      module().then((compiledModule) => WebAssembly.instantiate(compiledModule, imports)
        .then((instance) => receive(instance, compiledModule))).catch(failed);
      return {};
    },
    pageWrite(bytes) {
      if (current === run) show(run.decoder.decode(bytes, { stream: true }));
    },
    pageRead(capacity) {
      return new Promise((resolve) => {
        if (current !== run) return;
        if (view.dataset.core !== "ready") {
          view.dataset.core = "ready";
          note("core", null);
        }
        run.waiting = { capacity, resolve };
        onRead();
        deliver(run);
      });
    },
    pageAccepted(value, level) {
      if (current === run) plot.mark(value, level);
    },
  }).then((core) => {
    if (drawn) return;
    drawn = true;
    // After the first prompt has been painted: the plot is not on the way to it.
    inNextTask(() => {
      const [first, last] = [core._resist_first_value(), core._resist_last_value()];
      const levels = [];
      for (let value = first; value <= last; ++value) levels[value] = core._resist_level(value);
      plot.draw(levels, first, last);
    });
  }, failed);
}

// Loads the calculator, then starts the first run with `onRead` (see start).
export function load(onRead) {
  if (typeof createResist !== "function") {
    failed(new Error("core.js"));
    return;
  }
  module().then(() => {
    state = "loaded";
    start(onRead);
  }, failed);
}
