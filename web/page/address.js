// The address carries the lines entered since the start, as a link of the
// page's own: #lines=100,10, each line URI-encoded. Copying it shares the
// dialogue on screen, and opening it enters them again. Any other fragment
// (one of the page's headings, say) is the browser's, and left alone.
const marker = "#lines=";

// A link longer than this would be cut short somewhere on its way: from there
// on the address carries no lines at all, never a part of the dialogue.
const linkLength = 2_000;

let linked = [];  // the encoded lines of this run, or null once past linkLength

// Browsers refuse an address changed too often (WebKit more than 100 times in
// 10 seconds), so it changes at once up to addressWrites times, and then once
// for each addressRefill ms that passes. Where the lines come faster, the
// address holds none of them until it can hold all.
const addressWrites = 50;
const addressRefill = 1_000;
let writes = addressWrites;
let refilled = performance.now();
let pending = null;

// Whether `hash` is a link of the page's.
const isLink = (hash) => hash.startsWith(marker);

function write(hash) {
  writes -= 1;
  try {
    history.replaceState(history.state, "", hash === "" ? location.pathname + location.search : hash);
  } catch {
    // An address that cannot change (a sandboxed frame) only shares less.
  }
}

// Makes the address carry this run's lines, as soon as browsers allow.
function show() {
  if (pending !== null) return;
  const hash = linked === null || linked.length === 0 ? "" : marker + linked.join(",");
  // A fragment of the browser's stays until there are lines to carry.
  if (hash === location.hash || (hash === "" && !isLink(location.hash))) return;
  const now = performance.now();
  writes = Math.min(addressWrites, writes + (now - refilled) / addressRefill);
  refilled = now;
  // One write is kept in hand while the address holds lines: for emptying it.
  if (writes >= 2) {
    write(hash);
    return;
  }
  if (isLink(location.hash)) write("");
  pending = setTimeout(() => {
    pending = null;
    show();
  }, (2 - writes) * addressRefill);
}

// Starts the address afresh for a new run, with no lines.
export function restart() {
  linked = [];
  show();
}

// Adds `line` to what the address carries.
export function carry(line) {
  if (linked === null) return;
  linked.push(encodeURIComponent(line));
  if (marker.length + linked.join(",").length > linkLength) linked = null;
  show();
}

// The lines the address carries, or null when it is no link of the page's
// (one too long to be one is no link either).
export function linkedLines() {
  const hash = location.hash;
  if (!isLink(hash) || hash.length > linkLength) return isLink(hash) ? [] : null;
  try {
    return hash.slice(marker.length).split(",").map(decodeURIComponent);
  } catch {
    return [];
  }
}
