// The address carries the lines entered since the start, as a link of the
// page's own: #lines=100,10, each line URI-encoded. Copying it shares the
// dialogue on screen, and opening it enters them again; so does a link of 1.0,
// #100,10, whose digits, signs and commas alone can be no heading of the page.
// Any other fragment (one of the page's headings, say) is the browser's, and
// left alone.
const marker = "#lines=";
const earlierLink = /^#[-+0-9,]+$/;

// A link longer than this would be cut short somewhere on its way: from there
// on the address carries no lines at all, never a part of the dialogue.
const linkLength = 2_000;

let linked = [];  // the encoded lines of this run, or null once past linkLength

// Browsers refuse an address changed too often (WebKit more than 100 times in
// 10 seconds), so it changes at once up to addressWrites times, and then once
// for each addressRefill ms that passes. Where the lines come faster, the
// address keeps what it holds, the lines of the run so far, until it can hold
// all: it never loses a line it held (the tab keeps them all, session.js).
const addressWrites = 50;
const addressRefill = 1_000;
let writes = addressWrites;
let refilled = performance.now();
let pending = null;

// Whether `hash` is a link of the page's, of this form or 1.0's.
const isLink = (hash) => hash.startsWith(marker) || earlierLink.test(hash);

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
  if (writes >= 1) {
    write(hash);
    return;
  }
  pending = setTimeout(() => {
    pending = null;
    show();
  }, (1 - writes) * addressRefill);
}

// Starts the address afresh for a new run, with no lines.
export function restart() {
  linked = [];
  show();
}

// Takes `lines` as the run's, which the address holds already (a link's own,
// or a run the tab kept), and makes it carry all of them where it does not.
export function adopt(lines) {
  linked = [];
  for (const line of lines) {
    linked.push(encodeURIComponent(line));
    if (marker.length + linked.join(",").length > linkLength) {
      linked = null;
      break;
    }
  }
  show();
}

// Whether the address holds a link of the page's, whose lines are among the
// first of `lines`: as it does while it follows them.
export function holdsPartOf(lines) {
  const held = linkedLines();
  return held !== null && held.length <= lines.length && held.every((line, k) => line === lines[k]);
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
  if (!hash.startsWith(marker)) return hash.slice(1).split(",");
  try {
    return hash.slice(marker.length).split(",").map(decodeURIComponent);
  } catch {
    return [];
  }
}
