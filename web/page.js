// The page's front end: moves entered lines into the dialogue of core.js (the
// calculator compiled to WebAssembly) and its output onto the console view, and
// hands the core's own levels to the plot (plot.js). It computes nothing of the
// calculator's. Lines come from the intake script in index.html, which takes
// them from the first paint on. It keeps to a scope of its own: a classic script
// shares the global one with the window.
(() => {
  "use strict";

  const view = document.getElementById("console");
  const transcript = document.getElementById("transcript");
  const status = document.getElementById("status");
  const form = document.getElementById("entry-form");
  const entry = document.getElementById("entry");
  const restart = document.getElementById("restart");
  const encoder = new TextEncoder();

  // As a terminal keeps a bounded scrollback and a bounded line, so does the
  // view: the page then costs the same after any number of entries.
  const scrollbackLines = 10_000;
  const linesPerBlock = 100;
  const lineBytes = 4_095;

  // --- The console view ---------------------------------------------------
  //
  // The view's text is exactly what was written and echoed, in blocks of up to
  // linesPerBlock lines. A full block no longer changes, so the browser can
  // skip its layout and paint while it is out of sight, and the oldest blocks
  // go once the view holds more than scrollbackLines.

  let blockLines = 0;  // line ends in the last block; every other block is full

  function newBlock() {
    transcript.lastElementChild?.classList.add("full");
    blockLines = 0;
    return transcript.appendChild(document.createElement("div"));
  }

  function show(text) {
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
      block.append(piece);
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

  function clearView() {
    transcript.replaceChildren();
    blockLines = 0;
  }

  // Whether answers to typed lines are to be kept on screen: from the first
  // line typed on, not at the start, which leaves the page where it opened.
  let following = false;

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

  // The line under the transcript while there is no dialogue to type at.
  function showStatus(text, alert = false) {
    status.textContent = text;
    status.hidden = text === "";
    if (alert) status.setAttribute("role", "alert");
  }

  // Select all in the view selects the dialogue, not the page; copying takes
  // the text of the selection's ranges, which is exactly the view's. Browsers
  // copy a selection that spans blocks each its own way (WebKit's differs), and
  // a selection's own text leaves out, in Firefox, what content-visibility skips.
  view.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "a") {
      event.preventDefault();
      window.getSelection().selectAllChildren(transcript);
    }
  });
  document.addEventListener("copy", (event) => {
    const selection = window.getSelection();
    const ranges = Array.from({ length: selection.rangeCount }, (_, k) => selection.getRangeAt(k));
    if (selection.isCollapsed || !ranges.every((range) => view.contains(range.commonAncestorContainer))) return;
    event.clipboardData.setData("text/plain", ranges.map((range) => range.toString()).join(""));
    event.preventDefault();
  });

  // --- The task clock -------------------------------------------------------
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

  // --- Lines ----------------------------------------------------------------
  //
  // Lines wait here, typed, pasted, recalled or from the address, until the
  // dialogue reads them; each is echoed when it is first read, after the prompt
  // that reads it, as a terminal shows lines typed ahead.

  const typed = [];  // { text, at }: a line with its line end, and how much of it was read

  const lineRoom = new Uint8Array(lineBytes);
  function bounded(line) {
    return line.slice(0, encoder.encodeInto(line, lineRoom).read);
  }

  let used = false;  // whether anything was entered: a page in use is never reloaded

  function enter(line) {
    used = true;
    const kept = bounded(line);
    remember(kept);
    follow(kept);
    typed.push({ text: kept + "\n", at: 0 });
    if (current?.waiting) deliver(current);
    else if (!current) showLoading();
  }

  // Hands the waiting read the next slice of the next line.
  function deliver(run) {
    if (!run.waiting || typed.length === 0) return;
    const { capacity, resolve } = run.waiting;
    run.waiting = null;
    const line = typed[0];
    if (line.at === 0) show(line.text);
    const bytes = new Uint8Array(Math.min(capacity, sliceBytes));
    const { read, written } = encoder.encodeInto(line.text.slice(line.at), bytes);
    line.at += read;
    if (line.at === line.text.length) typed.shift();
    const answer = () => resolve(bytes.subarray(0, written));
    if (timeInTask() > taskBudget) inNextTask(answer);
    else answer();
  }

  // --- The address ----------------------------------------------------------
  //
  // The address carries the lines entered since the start (#100,10, each line
  // URI-encoded), so that copying it shares the dialogue on screen and opening
  // it enters them again. A link longer than linkLength would be cut short
  // somewhere on its way; from there on the address carries no lines at all,
  // never a part of the dialogue.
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
  let addressPending = null;

  function writeAddress(hash) {
    writes -= 1;
    try {
      history.replaceState(history.state, "", hash === "" ? location.pathname + location.search : "#" + hash);
    } catch {
      // An address that cannot change (a sandboxed frame) only shares less.
    }
  }

  function showLink() {
    if (addressPending !== null) return;
    const hash = linked === null ? "" : linked.join(",");
    if (hash === location.hash.slice(1)) return;
    const now = performance.now();
    writes = Math.min(addressWrites, writes + (now - refilled) / addressRefill);
    refilled = now;
    // One write is kept in hand while the address holds lines: for emptying it.
    if (writes >= 2) {
      writeAddress(hash);
      return;
    }
    if (location.hash !== "") writeAddress("");
    addressPending = setTimeout(() => {
      addressPending = null;
      showLink();
    }, (2 - writes) * addressRefill);
  }

  function follow(line) {
    if (linked === null) return;
    linked.push(encodeURIComponent(line));
    if (linked.join(",").length > linkLength) linked = null;
    showLink();
  }

  // The lines a link carries, or none when it is not one this page made.
  function linkedLines() {
    const hash = location.hash.slice(1);
    if (hash === "" || hash.length > linkLength) return [];
    try {
      return hash.split(",").map(decodeURIComponent);
    } catch {
      return [];
    }
  }

  // --- The core -------------------------------------------------------------
  //
  // The run of the program that the page talks to; a fresh start replaces it,
  // and the old one, left waiting for a line that never comes, is dropped.
  let current = null;
  let coreState = "loading";  // then "loaded", or "failed" if core.js cannot run

  function showLoading() {
    if (coreState === "failed") return;  // which the status says
    const waiting = typed.length === 0 ? "" : ` 입력한 ${typed.length}줄은 준비되면 차례로 처리합니다.`;
    showStatus("계산기를 불러오는 중입니다…" + waiting);
  }

  function failed(error) {
    coreState = "failed";
    current = null;
    view.dataset.core = "failed";
    showStatus(`계산기를 불러오지 못했습니다 (${error}). 페이지를 새로 고쳐 보세요.`, true);
  }

  let drawn = false;
  function start() {
    const run = { waiting: null, decoder: new TextDecoder("utf-8") };
    current = run;
    view.dataset.core = "starting";
    clearView();
    resistPlot.unmark();
    createResist({
      pageWrite(bytes) {
        if (current === run) show(run.decoder.decode(bytes, { stream: true }));
      },
      pageRead(capacity) {
        return new Promise((resolve) => {
          if (current !== run) return;
          if (view.dataset.core !== "ready") {
            view.dataset.core = "ready";
            showStatus("");
          }
          run.waiting = { capacity, resolve };
          deliver(run);
        });
      },
      pageAccepted(value, level) {
        if (current === run) resistPlot.mark(value, level);
      },
    }).then((core) => {
      if (drawn) return;
      drawn = true;
      const [first, last] = [core._resist_first_value(), core._resist_last_value()];
      const levels = [];
      for (let value = first; value <= last; ++value) levels[value] = core._resist_level(value);
      resistPlot.draw(levels, first, last);
    }, (error) => failed(error));
  }

  // Starts afresh, with no lines but `lines`: a new run of the program, and an
  // address that carries only what is entered from now on.
  function startWith(lines) {
    typed.length = 0;
    linked = [];
    showLink();
    if (coreState === "loaded") start();
    for (const line of lines) enter(line);
  }

  // core.js runs after this script has taken the lines, so that none is lost;
  // index.html has the browser fetch it meanwhile.
  function loadCore() {
    const script = document.createElement("script");
    script.src = "core.js";
    script.onload = () => {
      if (typeof createResist !== "function") {
        failed("core.js");
        return;
      }
      coreState = "loaded";
      start();
    };
    script.onerror = () => failed("core.js");
    document.head.append(script);
  }

  // --- The input ------------------------------------------------------------

  // The button keeps the focus in the input, and with it a phone's keyboard.
  document.getElementById("submit").addEventListener("mousedown", (event) => event.preventDefault());

  restart.addEventListener("click", () => {
    if (coreState !== "loaded") return;
    startWith([]);
    entry.focus();
  });

  // Another link opened in this page starts its dialogue.
  window.addEventListener("hashchange", () => startWith(linkedLines()));

  // Arrow up and down recall the lines entered before, as a shell does.
  entry.addEventListener("keydown", (event) => {
    if (event.isComposing || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
    event.preventDefault();
    recall(event.key === "ArrowUp" ? -1 : 1);
  });

  // A click or tap in the view is meant for the input, as in a terminal's
  // window; one that selects text to copy is not.
  view.addEventListener("click", () => {
    if (window.getSelection().isCollapsed) entry.focus({ preventScroll: true });
  });

  const entered = [];
  const enteredLines = 1_000;
  let recalled = 0;
  let draft = "";

  function remember(line) {
    if (line !== "" && line !== entered.at(-1)) entered.push(line);
    if (entered.length > enteredLines) entered.shift();
    recalled = entered.length;
  }

  function recall(step) {
    const to = recalled + step;
    if (to < 0 || to > entered.length) return;
    if (recalled === entered.length) draft = entry.value;
    recalled = to;
    entry.value = to === entered.length ? draft : entered[to];
    entry.setSelectionRange(entry.value.length, entry.value.length);
  }

  // --- Installed and offline --------------------------------------------------
  //
  // Served over HTTP(S), the page can be installed and opened offline. Opened as
  // a local file it has neither, and needs neither.
  function offerInstall() {
    if (location.protocol !== "http:" && location.protocol !== "https:") return;
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
    if (!navigator.serviceWorker) return;
    // Once the page has what it needs: the worker fetches every file again. The
    // page works without it, so a refusal changes nothing.
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
    // A new build's worker has taken charge: a page not yet used starts again
    // with the new files; one in use keeps its dialogue and gets them next time.
    const hadWorker = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (hadWorker && !used) location.reload();
    });
  }

  // The lines of a link come first, then what was typed before this script ran;
  // an address that is no link of this page's is cleared.
  for (const line of linkedLines()) enter(line);
  showLink();
  resistIntake((line) => {
    following = true;
    enter(line);
  });
  showLoading();
  loadCore();
  offerInstall();
})();
