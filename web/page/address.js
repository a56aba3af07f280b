// The address carries the lines entered since the start, as a link of the
// page's own: #lines=100,10, each line URI-encoded. Copying it shares the
// dialogue on screen, and opening it enters them again; so does a link of 1.0,
// #100,10, whose digits, signs and commas alone can be no heading of the page.
// A fragment that names an element of the page (one of its headings, say) is
// the browser's, and left alone. A link's lines are lines, as a paste's are:
// split at their line ends, and refused whole where one holds a control
// character.
const marker = "#lines=";
const earlierLink = /^#[-+0-9,]+$/;
const lineEnd = /\r\n|\r|\n/;
const control = /\p{Cc}/u;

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
// `clearing` clears a fragment that is no link of the page's too.
function show(clearing = false) {
  if (pending !== null) return;
  const hash = linked === null || linked.length === 0 ? "" : marker + linked.join(",");
  // A fragment of the browser's stays until there are lines to carry.
  if (hash === location.hash || (hash === "" && !clearing && !isLink(location.hash))) return;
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

// Takes `lines` as the run's, which the address may hold already (a link's
// own, or a run the tab kept), and makes it carry all of them where it does
// not.
function adopt(lines) {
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

// Clears a link that cannot be followed, or any fragment that is no link of
// the page's, from the address, which goes on carrying the run.
export const clearRefused = () => show(true);

// Whether the address carries every line of the run.
export const carries = () => linked !== null;

// Marks the tab's current entry as one of the run numbered `run`.
function mark(run) {
  writes -= 1;
  const state = typeof history.state === "object" ? history.state : null;
  try {
    history.replaceState({ ...state, resistRun: run }, "");
  } catch {
    // Back then finds no run to take up; the address still carries what it can.
  }
}

// The number of the run that the tab's current entry was marked with, or null.
export const markedRun = () => history.state?.resistRun ?? null;

// Whether the address holds a link of the page's, whose lines are among the
// first of `lines`: as it does while it follows them.
export function holdsPartOf(lines) {
  const held = link()?.lines;
  return held !== undefined && held.length <= lines.length && held.every((line, k) => line === lines[k]);
}

// Adds `line` to what the address carries.
function carry(line) {
  if (linked === null) return;
  linked.push(encodeURIComponent(line));
  if (marker.length + linked.join(",").length > linkLength) linked = null;
  show();
}

// The address follows the run (run.js): it carries the lines of a new run, or
// of one taken up again, and marks the tab's current entry as that run's; and
// it carries each line entered.
function begin(run) {
  mark(run.id);
  adopt(run.lines);
}
export const follower = { began: begin, resumed: begin, entered: carry };

// Whether `hash` names an element of the page, or its top, as the browser's
// own fragments do.
function isOwn(hash) {
  try {
    const id = decodeURIComponent(hash.slice(1));
    return id === "top" || document.getElementById(id) !== null;
  } catch {
    return false;
  }
}

// What the address holds: { lines } for a link of the page's, { refused } for
// one that cannot be followed, saying why ("malformed", "control", "long" or
// "foreign", one that is no link of the page's and names none of its
// elements), or null for none or a fragment of the browser's.
export function link() {
  const hash = location.hash;
  if (hash === "" || (!isLink(hash) && isOwn(hash))) return null;
  if (!isLink(hash)) return { refused: "foreign" };
  if (hash.length > linkLength) return { refused: "long" };
  let pieces = hash.slice(1).split(",");
  if (hash.startsWith(marker)) {
    try {
      pieces = hash.slice(marker.length).split(",").map(decodeURIComponent);
    } catch {
      return { refused: "malformed" };
    }
  }
  const lines = [];
  for (const piece of pieces) {
    const split = piece.split(lineEnd);
    if (split.length > 1 && split.at(-1) === "") split.pop();
    lines.push(...split);
  }
  return lines.some((line) => control.test(line)) ? { refused: "control" } : { lines };
}
