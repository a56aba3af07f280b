// Recall: the lines entered before, which the arrow keys (keys.js) put back
// into the input, as a shell does. It follows the run (run.js), and keeps what
// it has across a restart and its undo.
const remembered = [];
const recalledLines = RESIST_RECALLED_LINES;  // filled in by the build, as for a terminal
let recalled = 0;  // the index of the line the input shows, remembered.length for none
let draft = "";    // what was being typed before the first step back

// Keeps `line` to be recalled, unless it repeats the last one.
function remember(line) {
  if (line !== "" && line !== remembered.at(-1)) remembered.push(line);
  if (remembered.length > recalledLines) remembered.shift();
  recalled = remembered.length;
}

// Recall follows the run (run.js): it keeps the lines a new run begins with
// (a link's, or the tab's) and each line entered; a run taken up again brings
// none.
export const follower = {
  began(run) {
    for (const line of run.lines) remember(line);
  },
  entered: remember,
};

// Puts into `entry` the line `by` (-1 or 1) from the one it shows; past the
// newest, what was being typed.
export function step(entry, by) {
  const to = recalled + by;
  if (to < 0 || to > remembered.length) return;
  if (recalled === remembered.length) draft = entry.value;
  recalled = to;
  entry.value = to === remembered.length ? draft : remembered[to];
  entry.setSelectionRange(entry.value.length, entry.value.length);
}
