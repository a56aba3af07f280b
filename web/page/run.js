// The run: the lines entered since it began (typed, pasted, recalled, from a
// link or from the tab), kept here and nowhere else, and how far the core has
// read them. What else keeps the run follows it: the address carries its
// lines, the tab keeps them, recall remembers them (main.js has each follow).
// A restart begins a new run, and its undo takes the ended one up again, as it
// stood, with the lines the core had still to read.
const encoder = new TextEncoder();

// As a terminal bounds a line, so does the page (the build fills the bound in).
const lineBytes = RESIST_LINE_BYTES;
const lineRoom = new Uint8Array(lineBytes);

// Returns `line` cut to the bytes a line may hold.
const bounded = (line) => line.slice(0, encoder.encodeInto(line, lineRoom).read);

// A Korean input method's full-width mode types digits and signs as their
// full-width forms (U+FF10-FF19, U+FF0B, U+FF0D): the dialogue reads them as
// the ASCII ones, one for one, and the view shows them as typed.
const fullWidth = /[\uff10-\uff19\uff0b\uff0d]/g;
const narrowed = (line) => line.replace(fullWidth, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0));

// { id, lines, read, at }: the run's number, which the entries of the tab's
// history that show it carry (so that Back to one finds the run that a link
// ended); its lines; the next of them that the core reads, and how much of it
// it has read.
let current = null;
let runs = 0;

// Each is told, where it has them: began(run) when a run begins, with the
// lines it begins with; resumed(run) when an ended run is taken up again;
// entered(line, run) of each line entered into the current run. In the order
// they came.
const followers = [];

// Has `more` follow the run.
export function follow(...more) {
  followers.push(...more);
}

// Begins a new run, with `lines` (a link's, or the run the tab kept); returns
// the run it ended, for resume.
export function start(lines = []) {
  const ended = current;
  current = { id: runs++, lines: lines.map(bounded), read: 0, at: 0 };
  for (const follower of followers) follower.began?.(current);
  return ended;
}

// Makes `run`, one that start ended, the current run again.
export function resume(run) {
  current = run;
  for (const follower of followers) follower.resumed?.(run);
}

// Enters `line` (bounded) into the current run.
export function enter(line) {
  const kept = bounded(line);
  current.lines.push(kept);
  for (const follower of followers) follower.entered?.(kept, current);
}

// Returns the lines of the current run.
export const lines = () => current.lines;

// Returns how many lines of the current run the core has still to read, in
// part or whole.
export const waiting = () => current.lines.length - current.read;

// Takes from the next line to read, with its line end, as many bytes of UTF-8
// as `bytes` holds, into it; returns how many, and the line when this is its
// first piece, which the view echoes; null when no line waits.
export function take(bytes) {
  const run = current;
  if (run.read === run.lines.length) return null;
  const line = run.lines[run.read] + "\n";
  const first = run.at === 0;
  const { read, written } = encoder.encodeInto(narrowed(line.slice(run.at)), bytes);
  run.at += read;
  if (run.at === line.length) {
    run.read += 1;
    run.at = 0;
  }
  return { written, echo: first ? line : "" };
}
