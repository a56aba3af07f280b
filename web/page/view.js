// The console view: exactly what the dialogue wrote and what was echoed, as a
// terminal shows it.
const view = document.getElementById("console");
const transcript = document.getElementById("transcript");
const form = document.getElementById("entry-form");
const entry = document.getElementById("entry");

// As a terminal keeps a bounded scrollback, so does the view: the page then
// costs the same after any number of entries. The lines sit in blocks; a full
// block no longer changes, so the browser can skip its layout and paint while
// it is out of sight, and the oldest blocks go once the view holds more than
// scrollbackLines.
const scrollbackLines = RESIST_SCROLLBACK_LINES;  // filled in by the build
const linesPerBlock = 100;

// The page comes with the core's first screen in its first block.
const firstScreen = transcript.textContent;

// What is shown between two frames (an echo and its answer, say) is an
// element of its own, inline so that the view reads as one text: screen
// readers hear a new element in the log once, whole, as it comes, where text
// added to an element already there is heard as that element's whole text
// again (Chromium), or not at all (WebKit), and two elements that come at once
// as the last alone (Firefox).
let writing = null;  // the element that takes what is shown until the next frame
function write(block, text) {
  if (writing?.parentNode === block) {
    writing.firstChild.appendData(text);
    return;
  }
  writing = document.createElement("span");
  writing.setAttribute("role", "paragraph");
  writing.textContent = text;
  block.append(writing);
  requestAnimationFrame(() => {
    writing = null;
  });
}
let blockLines = firstScreen.split("\n").length - 1;  // line ends in the last block; every other block is full

// A full block that leaves the view before it is ever drawn takes the height
// of a block's lines as this engine draws them, measured once: WebKit rounds
// each line to whole pixels, 60 px a block less than 1.4 lines of 14 px, and
// the scroll bar would jump as such blocks came into sight.
const fullHeight = "--full-block-height";
function measureFullBlock() {
  const probe = document.createElement("div");
  probe.setAttribute("aria-hidden", "true");
  probe.style.cssText = "position: absolute; visibility: hidden";
  probe.textContent = "x\n".repeat(linesPerBlock - 1) + "x";
  view.append(probe);
  transcript.style.setProperty(fullHeight, `${probe.getBoundingClientRect().height}px`);
  probe.remove();
}

function newBlock() {
  const last = transcript.lastElementChild;
  if (last) {
    if (!transcript.style.getPropertyValue(fullHeight)) measureFullBlock();
    last.classList.add("full");
  }
  blockLines = 0;
  return transcript.appendChild(document.createElement("div"));
}

// Shows `text` at the end of the view.
export function show(text) {
  let block = transcript.lastElementChild ?? newBlock();
  let rest = text;
  while (rest !== "") {
    // The text up to the line end that fills the block, or all of it.
    let end = -1;
    let ends = 0;
    while (blockLines + ends < linesPerBlock) {
      const next = rest.indexOf("\n", end + 1);
      if (next < 0) break;
      end = next;
      ++ends;
    }
    const full = blockLines + ends === linesPerBlock;
    const piece = full ? rest.slice(0, end + 1) : rest;
    write(block, piece);
    blockLines += ends;
    rest = rest.slice(piece.length);
    if (full) block = newBlock();
  }
  // The oldest block goes while the rest still hold scrollbackLines.
  while ((transcript.childElementCount - 2) * linesPerBlock + blockLines >= scrollbackLines) {
    transcript.firstElementChild.remove();
  }
  keepLatestInView();
}

// Returns all the view shows.
export const shownText = () => transcript.textContent;

export function clearView() {
  transcript.replaceChildren();
  blockLines = 0;
}

// Takes what the view shows off it, as it stands, and returns it for attach.
export function detach() {
  const shown = { blocks: [...transcript.children], blockLines };
  clearView();
  return shown;
}

// Shows again what detach took off.
export function attach(shown) {
  transcript.replaceChildren(...shown.blocks);
  blockLines = shown.blockLines;
  keepLatestInView();
}

// Whether answers to typed lines are to be kept on screen: from the first
// line typed on, not at the start, which leaves the page where it opened.
let following = false;
export function follow() {
  following = true;
}

// Once a frame, not after every write: the view scrolls to its end, and while
// the player types, the page scrolls so that the input and the last lines
// above it (an answer's last line, the empty lines, the prompt) are on screen,
// inside what a phone's keyboard leaves of it.
const linesToShow = 4;
let scrollPending = false;
function keepLatestInView() {
  if (scrollPending) return;
  scrollPending = true;
  requestAnimationFrame(() => {
    scrollPending = false;
    view.scrollTop = view.scrollHeight;
    if (!following || document.activeElement !== entry) return;
    const shown = window.visualViewport ?? { offsetTop: 0, height: window.innerHeight };
    const below = form.getBoundingClientRect().bottom - (shown.offsetTop + shown.height);
    const style = getComputedStyle(view);
    const needed = linesToShow * parseFloat(style.lineHeight) + parseFloat(style.paddingBottom);
    if (below > 0 || view.getBoundingClientRect().bottom - shown.offsetTop < needed) window.scrollBy(0, below);
  });
}
window.visualViewport?.addEventListener("resize", keepLatestInView);

// Select all in the view selects the dialogue, not the page; copying takes
// the text of the selection's ranges, which is exactly the view's. Browsers
// copy a selection that spans blocks each its own way (WebKit's differs), and
// a selection's own text leaves out, in Firefox, what content-visibility skips.
// What is typed there is meant for the input, as in a terminal's window: a
// printable key goes on in the input, where its line is, and Enter enters it.
// The keys that scroll the view, and those of the status line's buttons, stay.
view.addEventListener("keydown", (event) => {
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "a") {
    event.preventDefault();
    window.getSelection().selectAllChildren(transcript);
    return;
  }
  if (event.target !== view || entry.disabled || event.ctrlKey || event.metaKey || event.altKey || event.isComposing) {
    return;
  }
  if (event.key === "Enter") {
    event.preventDefault();
    entry.focus();
    form.requestSubmit();
  } else if ([...event.key].length === 1) {
    event.preventDefault();
    entry.focus();
    entry.setRangeText(event.key, entry.selectionStart, entry.selectionEnd, "end");
    entry.dispatchEvent(new Event("input", { bubbles: true }));
  }
});

// Copies the dialogue as select all and copy in the view would; returns
// whether the browser did.
export function copyAll() {
  window.getSelection().selectAllChildren(transcript);
  try {
    return document.execCommand("copy");
  } catch {
    return false;
  } finally {
    window.getSelection().removeAllRanges();
  }
}
document.addEventListener("copy", (event) => {
  const selection = window.getSelection();
  const ranges = Array.from({ length: selection.rangeCount }, (_, k) => selection.getRangeAt(k));
  if (selection.isCollapsed || !ranges.every((range) => view.contains(range.commonAncestorContainer))) return;
  event.clipboardData.setData("text/plain", ranges.map((range) => range.toString()).join(""));
  event.preventDefault();
});

// A click or tap in the view is meant for the input, as in a terminal's
// window; one that selects text to copy is not, nor one on the status line's
// button.
view.addEventListener("click", (event) => {
  if (window.getSelection().isCollapsed && !event.target.closest("button")) entry.focus({ preventScroll: true });
});
