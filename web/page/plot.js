// The page's plot of the reduction curve: resistance value across, level up,
// every level from the core, and a marker on the value the dialogue accepted
// last. It is drawn at the size it is shown, so that its text keeps its size on
// a phone.
const plot = document.getElementById("plot");
const description = document.getElementById("plot-desc");
const note = document.getElementById("plot-note");
const svg = "http://www.w3.org/2000/svg";
const margin = { left: 34, right: 14, top: 28, bottom: 46 };
const levelStep = 20;  // between the grid's lines

let curve = null;     // { levels, first, last, top }: levels[value] for first..last
let geometry = null;  // the drawn size, its scales and what the label must keep clear of
let marked = null;    // [value, level] of the marker, kept for a curve drawn after it came

function element(name, attributes, text) {
  const node = document.createElementNS(svg, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

function measure(width) {
  const { first, last, top: topLevel } = curve;
  const height = Math.round(Math.min(300, Math.max(230, width * 0.62)));
  const { left, right, top, bottom } = margin;
  return {
    width, height,
    x: (value) => left + ((value - first) / (last - first)) * (width - left - right),
    y: (level) => top + (1 - level / topLevel) * (height - top - bottom),
  };
}

// The change points: each value whose level differs from the one before it,
// the first value included.
function changePoints() {
  const { levels, first, last } = curve;
  const points = [];
  for (let value = first; value <= last; ++value) {
    if (value === first || levels[value] !== levels[value - 1]) points.push(value);
  }
  return points;
}

// What a screen reader hears of the plot, once: what the curve does, from the
// levels themselves, and what is marked.
function describe() {
  const { levels, first, last } = curve;
  const points = changePoints();
  const tenth = Math.max(first, Math.round(last / 10));
  const lastPoint = points.at(-1);
  description.textContent =
    `내성 수치 ${first}부터 ${last}까지 감소율은 ${levels[first]}%에서 계단처럼 오릅니다. ` +
    `처음에는 가파르게 올라 수치 ${tenth}에서 이미 ${levels[tenth]}%이고, 갈수록 완만해져 ` +
    `${lastPoint}부터 ${last}까지는 가장 높은 ${levels[lastPoint]}%로 평평합니다. ` +
    `감소율이 오르는 변화기점은 ${points.length}곳입니다.` +
    (note.textContent === "" ? "" : ` ${note.textContent}`);
}

function redraw() {
  const g = (geometry = measure(Math.max(240, Math.round(plot.clientWidth) || 420)));
  const { levels, first, last, top: topLevel } = curve;
  const { x, y, width, height } = g;
  const { left, right, top, bottom } = margin;
  plot.setAttribute("viewBox", `0 0 ${width} ${height}`);
  for (const node of [...plot.children]) if (node !== description) node.remove();

  for (let level = 0; level <= topLevel; level += levelStep) {
    plot.append(element("line", { class: "grid", x1: left, x2: width - right, y1: y(level), y2: y(level) }));
    plot.append(element("text", { class: "tick", x: left - 6, y: y(level) + 4, "text-anchor": "end" }, level));
  }
  // The first and last value, and the hundreds (or the middle alone, where narrow).
  const ticks = [first];
  const middle = Math.round((first + last) / 2 / 10) * 10;
  if (width < 360) ticks.push(middle);
  else for (let value = 100; value < last; value += 100) ticks.push(value);
  ticks.push(last);
  for (const value of ticks) {
    plot.append(element("text", { class: "tick", x: x(value), y: height - bottom + 18, "text-anchor": "middle" }, value));
  }
  plot.append(element("line", { class: "axis", x1: left, x2: width - right, y1: y(0), y2: y(0) }));
  plot.append(element("line", { class: "axis", x1: left, x2: left, y1: top, y2: y(0) }));
  plot.append(element("text", { class: "title", x: (left + width - right) / 2, y: height - 6, "text-anchor": "middle" },
                      "상태이상내성 수치"));
  plot.append(element("text", { class: "title", x: 4, y: 16 }, "감소율 (%)"));

  // Steps: flat along each run of values, up at each change point. The
  // segments and points are kept, so that the marker's label can keep clear
  // of them.
  let path = "";
  g.obstacles = [];
  const points = element("g", { id: "change-points" });
  let from = first;  // the change point whose run is drawn last
  for (const value of changePoints()) {
    const [cx, cy] = [x(value), y(levels[value])];
    if (value === first) {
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
  g.obstacles.push({ x1: x(from), x2: x(last), y1: flat, y2: flat });
  path += `H${x(last)}`;
  plot.append(element("path", { id: "curve", class: "curve-line", d: path,
                                "data-levels": levels.slice(first, last + 1).join(" ") }));
  plot.append(points);

  const marker = element("g", { id: "marker", visibility: "hidden" });
  marker.append(element("line", { class: "marker-line", y1: top, y2: y(0) }));
  marker.append(element("circle", { class: "marker-dot", r: 4.5 }));
  marker.append(element("text", { class: "marker-label" }));
  plot.append(marker);
  if (marked) place(...marked);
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

// Draws the marker at `value` and its `level`, its label where it covers
// neither the curve nor a change point.
function place(value, level) {
  const marker = document.getElementById("marker");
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
  const spot = places.find((p) => isClear({ ...p, x2: p.x1 + w, y2: p.y1 + h })) ?? places.at(-1);
  label.setAttribute("x", spot.x1 - box.x);
  label.setAttribute("y", spot.y1 - box.y);
  marker.dataset.value = value;
  marker.dataset.level = level;
}

// Draws the curve of `levels` (levels[value], from value `first` to
// `last`), and again whenever the plot's width changes.
export function draw(levels, first, last) {
  const top = Math.ceil(Math.max(...levels.slice(first, last + 1)) / levelStep) * levelStep;
  curve = { levels, first, last, top };
  redraw();
  describe();
  new ResizeObserver(() => {
    if (Math.round(plot.clientWidth) !== geometry.width) redraw();
  }).observe(plot);
}

// Marks the value the dialogue accepted last, with its level.
export function mark(value, level) {
  marked = [value, level];
  note.textContent = `마지막으로 받은 내성 수치 ${value}: 감소율 ${level}%`;
  if (curve) {
    place(value, level);
    describe();
  }
}

// Takes the marker away: a new run has accepted nothing yet.
export function unmark() {
  marked = null;
  note.textContent = "";
  document.getElementById("marker")?.setAttribute("visibility", "hidden");
  if (curve) describe();
}
