// The lines of the run that this tab shows, kept for the tab (session storage,
// one record for each copy of the page on a host): a reload, an update, a
// tab the browser discarded and opened again bring the whole dialogue back,
// beyond what the address can carry. Kept once a second at most while lines
// come, and at once when the page is hidden or left.
const key = `resist ${location.pathname}`;
let lines = null;  // the lines to keep, until they are
let timer = null;

function save() {
  clearTimeout(timer);
  timer = null;
  if (lines === null) return;
  try {
    sessionStorage.setItem(key, JSON.stringify(lines));
  } catch {
    // No storage (a private window that allows none, or a full one): a reload
    // then brings back what the address holds.
  }
  lines = null;
}

// Keeps `run`, the lines of the run that the tab shows.
export function keep(run) {
  lines = run;
  timer ??= setTimeout(save, 1_000);
}

// Returns the lines the tab kept, or null.
export function kept() {
  try {
    const found = JSON.parse(sessionStorage.getItem(key) ?? "null");
    return Array.isArray(found) && found.every((line) => typeof line === "string") ? found : null;
  } catch {
    return null;
  }
}

addEventListener("pagehide", save);
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") save();
});
