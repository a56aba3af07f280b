// The lines entered, typed, pasted, recalled or from a link, which wait here
// until the dialogue reads them; and the lines entered before, which the arrow
// keys recall.
const encoder = new TextEncoder();

// As a terminal bounds a line, so does the page (the build fills the bound in).
const lineBytes = RESIST_LINE_BYTES;
const lineRoom = new Uint8Array(lineBytes);

// Returns `line` cut to the bytes a line may hold.
export function bounded(line) {
  return line.slice(0, encoder.encodeInto(line, lineRoom).read);
}

// A Korean input method's full-width mode types digits and signs as their
// full-width forms (U+FF10-FF19, U+FF0B, U+FF0D): the dialogue reads them as
// the ASCII ones, one for one, and the view shows them as typed.
const fullWidth = /[\uff10-\uff19\uff0b\uff0d]/g;
const narrowed = (line) => line.replace(fullWidth, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0));

// { text, read, at }: a line with its line end, as typed and as the dialogue
// reads it, of the same length, and how much of it was read.
const waiting = [];

// Puts `line` (bounded) at the end of the lines that wait.
export function add(line) {
  waiting.push({ text: line + "\n", read: narrowed(line) + "\n", at: 0 });
}

export const count = () => waiting.length;

export function clear() {
  waiting.length = 0;
}

// Takes the lines that wait off, and returns them for attach.
export const detach = () => waiting.splice(0);

// Puts lines that detach took off back, before any that wait.
export function attach(lines) {
  const after = waiting.splice(0);
  for (const line of lines) waiting.push(line);
  for (const line of after) waiting.push(line);
}

// Takes from the next line as many bytes of UTF-8 as `bytes` holds, into it;
// returns how many, and the line when this is its first piece, which the view
// echoes; null when no line waits.
export function take(bytes) {
  const line = waiting[0];
  if (!line) return null;
  const first = line.at === 0;
  const { read, written } = encoder.encodeInto(line.read.slice(line.at), bytes);
  line.at += read;
  if (line.at === line.text.length) waiting.shift();
  return { written, echo: first ? line.text : "" };
}

// --- Recall -----------------------------------------------------------------

const entered = [];
const enteredLines = RESIST_RECALLED_LINES;  // filled in by the build, as for a terminal
let recalled = 0;
let draft = "";

// Keeps `line` to be recalled, unless it repeats the last one.
export function remember(line) {
  if (line !== "" && line !== entered.at(-1)) entered.push(line);
  if (entered.length > enteredLines) entered.shift();
  recalled = entered.length;
}

// Puts into `entry` the line `step` (-1 or 1) from the one it shows; past the
// newest, what was being typed.
export function recall(entry, step) {
  const to = recalled + step;
  if (to < 0 || to > entered.length) return;
  if (recalled === entered.length) draft = entry.value;
  recalled = to;
  entry.value = to === entered.length ? draft : entered[to];
  entry.setSelectionRange(entry.value.length, entry.value.length);
}
