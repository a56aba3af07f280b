// The page's front end: moves typed lines into the dialogue of core.js (the
// calculator compiled to WebAssembly) and its output onto the console view, and
// draws the curve from the core's own levels. It computes nothing of the
// calculator's. It keeps to a scope of its own: a classic script shares the
// global one with the window.
(() => {
  "use strict";

  const view = document.getElementById("console");
  const transcript = document.getElementById("transcript");
  const status = document.getElementById("status");
  const form = document.getElementById("entry-form");
  const entry = document.getElementById("entry");
  const submit = document.getElementById("submit");
  const restart = document.getElementById("restart");
  const plot = document.getElementById("plot");
  const plotNote = document.getElementById("plot-note");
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

  // Scrolls to the end once a frame, not after every write.
  let scrollPending = false;
  function keepLatestInView() {
    if (scrollPending) return;
    scrollPending = true;
    requestAnimationFrame(() => {
      scrollPending = false;
      view.scrollTop = view.scrollHeight;
    });
  }

  // The line under the transcript while there is no dialogue to type at.
  function showStatus(text, alert = false) {
    status.textContent = text;
    status.hidden = text === "";
    if (alert) status.setAttribute("role", "alert");
  }

  // --- Typed lines ----------------------------------------------------------
  //
  // Lines wait here, typed, pasted or recalled, until the dialogue reads them;
  // each is echoed when it is first read, after the prompt that reads it, as a
  // terminal shows lines typed ahead.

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
    typed.push({ text: kept + "\n", at: 0 });
    if (current?.waiting) deliver(current);
    else if (!current) showLoading();
  }

  // A task of the page's own yields to the browser after this long, so that it
  // paints and takes input between the slices of a long input.
  const taskBudget = 25;
  const sliceBytes = 256;
  let taskStart = performance.now();
  const later = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    taskStart = performance.now();
    later.shift()();
  };
  function inNextTask(work) {
    later.push(work);
    channel.port2.postMessage(null);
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
    if (performance.now() - taskStart > taskBudget) inNextTask(answer);
    else answer();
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

  function start() {
    const run = { waiting: null, decoder: new TextDecoder("utf-8") };
    current = run;
    view.dataset.core = "starting";
    clearView();
    hideMarker();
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
        if (current === run) showMarker(value, level);
      },
    }).then((core) => {
      if (!levels) drawCurve(core);
    }, (error) => failed(error));
  }

  // core.js runs after this script has set up the input, so that typing lands
  // from the start; index.html has the browser fetch it meanwhile.
  function loadCore() {
    const script = document.createElement("script");
    script.src = "core.js";
    script.onload = () => {
      if (typeof createResist !== "function") {
        failed("core.js");
        return;
      }
      coreState = "loaded";
      taskStart = performance.now();
      start();
    };
    script.onerror = () => failed("core.js");
    document.head.append(script);
  }

  // --- The input ------------------------------------------------------------

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    taskStart = performance.now();
    const line = entry.value;
    entry.value = "";
    enter(line);
    entry.focus();
  });

  // The button keeps the focus in the input, and with it a phone's keyboard.
  submit.addEventListener("mousedown", (event) => event.preventDefault());

  restart.addEventListener("click", () => {
    if (coreState !== "loaded") return;
    taskStart = performance.now();
    typed.length = 0;
    start();
    entry.focus();
  });

  // Enter while a syllable is composed belongs to the input method: it commits
  // the syllable, and the Enter after it enters the line.
  entry.addEventListener("keydown", (event) => {
    if (event.isComposing || event.keyCode === 229) {
      if (event.key === "Enter") event.preventDefault();
      return;
    }
    if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      recall(event.key === "ArrowUp" ? -1 : 1);
    }
  });

  // A pasted block is that many lines; the last piece, without a line end,
  // stays in the input.
  entry.addEventListener("paste", (event) => {
    const text = event.clipboardData?.getData("text/plain") ?? "";
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    taskStart = performance.now();
    const before = entry.value.slice(0, entry.selectionStart);
    const after = entry.value.slice(entry.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n/);
    const last = lines.pop();
    entry.value = last + after;
    entry.setSelectionRange(last.length, last.length);
    for (const line of lines) enter(line);
  });

  // A click or tap in the view is meant for the input, as in a terminal's
  // window; one that selects text to copy is not.
  view.addEventListener("click", () => {
    if (window.getSelection().isCollapsed) entry.focus({ preventScroll: true });
  });

  // Arrow up and down recall the lines entered before, as a shell does.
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

  // --- The curve ------------------------------------------------------------
  //
  // Value 1 to 500 across, level up, every level from the core. It is drawn at
  // the size it is shown, so that its text keeps its size on a phone.

  let levels = null;
  const margin = { left: 34, right: 14, top: 28, bottom: 46 };
  const topLevel = 80;
  const svg = "http://www.w3.org/2000/svg";
  let geometry = null;

  function element(name, attributes, text) {
    const node = document.createElementNS(svg, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function measure(width) {
    const height = Math.round(Math.min(300, Math.max(230, width * 0.62)));
    const { left, right, top, bottom } = margin;
    return {
      width, height,
      x: (value) => left + ((value - 1) / 499) * (width - left - right),
      y: (level) => top + (1 - level / topLevel) * (height - top - bottom),
    };
  }

  function drawCurve(core) {
    levels = [];
    for (let value = 1; value <= 500; ++value) levels[value] = core._resist_level(value);
    redraw();
    new ResizeObserver(() => {
      if (Math.round(plot.clientWidth) !== geometry.width) redraw();
    }).observe(plot);
  }

  function redraw() {
    const g = (geometry = measure(Math.max(240, Math.round(plot.clientWidth) || 420)));
    const { x, y, width, height } = g;
    const { left, right, top, bottom } = margin;
    plot.setAttribute("viewBox", `0 0 ${width} ${height}`);
    for (const node of [...plot.children]) if (node.localName !== "desc") node.remove();

    for (let level = 0; level <= topLevel; level += 20) {
      plot.append(element("line", { class: "grid", x1: left, x2: width - right, y1: y(level), y2: y(level) }));
      plot.append(element("text", { class: "tick", x: left - 6, y: y(level) + 4, "text-anchor": "end" }, level));
    }
    for (const value of width < 360 ? [1, 250, 500] : [1, 100, 200, 300, 400, 500]) {
      plot.append(element("text", { class: "tick", x: x(value), y: height - bottom + 18, "text-anchor": "middle" }, value));
    }
    plot.append(element("line", { class: "axis", x1: left, x2: width - right, y1: y(0), y2: y(0) }));
    plot.append(element("line", { class: "axis", x1: left, x2: left, y1: top, y2: y(0) }));
    plot.append(element("text", { class: "title", x: (left + width - right) / 2, y: height - 6, "text-anchor": "middle" },
                        "상태이상내성 수치"));
    plot.append(element("text", { class: "title", x: 4, y: 16 }, "감소율 (%)"));

    // Steps: flat along each run of values, up at each change point, where the
    // level differs from the one before (value 1 is the first). The segments
    // and points are kept, so that the marker's label can keep clear of them.
    let path = "";
    g.obstacles = [];
    const points = element("g", { id: "change-points" });
    let from = 1;  // the change point whose run is drawn last
    for (let value = 1; value <= 500; ++value) {
      if (levels[value] === levels[value - 1]) continue;
      const [cx, cy] = [x(value), y(levels[value])];
      if (value === 1) {
        path = `M${cx} ${cy}`;
      } else {
        const flat = y(levels[from]);
        g.obstacles.push({ x1: x(from), x2: cx, y1: flat, y2: flat }, { x1: cx, x2: cx, y1: cy, y2: flat });
        path += `H${cx}V${cy}`;
      }
      points.append(element("circle", { class: "change-point", cx, cy, r: 2,
                                        "data-value": value, "data-level": levels[value] }));
      g.obstacles.push({ x1: cx - 2, x2: cx + 2, y1: cy - 2, y2: cy + 2 });
      from = value;
    }
    const flat = y(levels[from]);
    g.obstacles.push({ x1: x(from), x2: x(500), y1: flat, y2: flat });
    path += `H${x(500)}`;
    plot.append(element("path", { id: "curve", class: "curve-line", d: path,
                                  "data-levels": levels.slice(1).join(" ") }));
    plot.append(points);

    const marker = element("g", { id: "marker", visibility: "hidden" });
    marker.append(element("line", { class: "marker-line", y1: top, y2: y(0) }));
    marker.append(element("circle", { class: "marker-dot", r: 4.5 }));
    marker.append(element("text", { class: "marker-label" }));
    plot.append(marker);
    if (lastAccepted) showMarker(...lastAccepted);
  }

  // Whether the box (x1, y1)-(x2, y2) keeps 3 pixels from every line and point
  // of the curve and stays inside the plot.
  function isClear(box) {
    const g = geometry;
    if (box.x1 < margin.left + 2 || box.x2 > g.width - 2 || box.y1 < margin.top - 4 || box.y2 > g.y(0) - 2) {
      return false;
    }
    return g.obstacles.every((o) => o.x2 < box.x1 - 3 || o.x1 > box.x2 + 3 || o.y2 < box.y1 - 3 || o.y1 > box.y2 + 3);
  }

  // The value last accepted and its level, kept for a curve drawn after it came.
  let lastAccepted = null;

  function showMarker(value, level) {
    lastAccepted = [value, level];
    plotNote.textContent = `마지막으로 받은 내성 수치 ${value}: 감소율 ${level}%`;
    const marker = document.getElementById("marker");
    if (!marker) return;
    const { x, y } = geometry;
    const [line, dot, label] = marker.children;
    const [mx, my] = [x(value), y(level)];
    line.setAttribute("x1", mx);
    line.setAttribute("x2", mx);
    dot.setAttribute("cx", mx);
    dot.setAttribute("cy", my);
    label.textContent = `${value} → ${level}%`;
    label.setAttribute("x", 0);
    label.setAttribute("y", 0);
    marker.setAttribute("visibility", "visible");
    // The curve only climbs, so above and left of the dot, or below and right
    // of it, are empty near it; farther places are tried after those.
    const box = label.getBBox();
    const [w, h] = [box.width, box.height];
    const places = [];
    for (const shift of [8, 20, 36, 56]) {
      places.push({ x1: mx - 8 - w, y1: my - shift - h });
      places.push({ x1: mx + 8, y1: my + shift });
      places.push({ x1: mx + 8, y1: my - shift - h });
      places.push({ x1: mx - 8 - w, y1: my + shift });
    }
    places.push({ x1: margin.left + 6, y1: margin.top });
    const place = places.find((p) => isClear({ ...p, x2: p.x1 + w, y2: p.y1 + h })) ?? places.at(-1);
    label.setAttribute("x", place.x1 - box.x);
    label.setAttribute("y", place.y1 - box.y);
    marker.dataset.value = value;
    marker.dataset.level = level;
  }

  function hideMarker() {
    lastAccepted = null;
    plotNote.textContent = "";
    const marker = document.getElementById("marker");
    if (marker) marker.setAttribute("visibility", "hidden");
  }

  // --- Installed and offline --------------------------------------------------
  //
  // Served over HTTP, the page can be installed and opened offline. Opened as a
  // local file it has neither, and needs neither.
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

  document.documentElement.classList.add("live");
  showLoading();
  loadCore();
  offerInstall();
  entry.focus();
})();
