// The lines of the run that this tab shows, kept for the tab (session storage,
// one record for each copy of the page on a host): a reload, an update, a
// tab the browser discarded and opened again bring the whole dialogue back,
// beyond what the address can carry. They are kept in parts of partLines
// lines, of which only the last and any new ones are written again, once a
// second at most while lines come and at once when the page is hidden or
// left, so that a run of millions of lines costs no more at a time than one
// of hundreds. A run too long for the storage is not kept at all: a reload
// then starts afresh, or from the address, never from a part of a run.
const key = `resist ${location.pathname}`;
const partLines = 10_000;
let run = null;      // the run to keep
let written = 0;     // of its parts, how many are kept whole
let tooLong = null;  // a run that the storage could not hold
let why = null;      // and why: "refused" (no storage at all) or "full"
let failed = () => {};
let timer = null;

// How many parts the storage holds now.
const stored = () => Number(sessionStorage.getItem(key) ?? 0) || 0;

function save() {
  clearTimeout(timer);
  timer = null;
  if (run === null) return;
  const parts = Math.ceil(run.length / partLines);
  try {
    const before = stored();
    for (let k = Math.max(0, written - 1); k < parts; ++k) {
      sessionStorage.setItem(`${key} ${k}`, JSON.stringify(run.slice(k * partLines, (k + 1) * partLines)));
    }
    sessionStorage.setItem(key, String(parts));
    for (let k = parts; k < before; ++k) sessionStorage.removeItem(`${key} ${k}`);
    written = parts;
  } catch (error) {
    // No storage here (a private window that allows none, site data blocked),
    // or not enough.
    why = error?.name === "QuotaExceededError" || error?.name === "NS_ERROR_DOM_QUOTA_REACHED" ? "full" : "refused";
    try {
      for (let k = 0; k <= Math.max(stored(), written); ++k) sessionStorage.removeItem(`${key} ${k}`);
      sessionStorage.removeItem(key);
    } catch {
      // Nothing kept, then.
    }
    tooLong = run;
    run = null;
    failed();
  }
}

// Returns why the tab cannot keep `lines` ("refused" or "full"), or null while
// it can, as far as it has tried.
export const notKept = (lines) => (lines === tooLong ? why : null);

// Has `tell` told whenever the tab could not keep a run.
export function onFailure(tell) {
  failed = tell;
}

// Keeps `lines`, the lines of the run that the tab shows, as they grow.
function keep(lines) {
  if (lines === tooLong) return;
  if (lines !== run) {
    run = lines;
    written = 0;
  }
  timer ??= setTimeout(save, 1_000);
}

// The tab follows the run (run.js): it keeps the run that the page shows, a
// new one or one taken up again, as it grows.
const keepRun = (shown) => keep(shown.lines);
export const follower = { began: keepRun, resumed: keepRun, entered: (line, shown) => keepRun(shown) };

// Returns the lines the tab kept, or null.
export function kept() {
  try {
    const parts = Number(sessionStorage.getItem(key));
    if (!Number.isInteger(parts) || sessionStorage.getItem(key) === null) return null;
    const lines = [];
    for (let k = 0; k < parts; ++k) {
      const part = JSON.parse(sessionStorage.getItem(`${key} ${k}`));
      if (!Array.isArray(part) || !part.every((line) => typeof line === "string")) return null;
      for (const line of part) lines.push(line);
    }
    return lines;
  } catch {
    return null;
  }
}

addEventListener("pagehide", save);
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") save();
});
