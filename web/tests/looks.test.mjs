// How the page looks, in each engine: on phones nothing is cut off and nothing
// scrolls sideways, Korean words stay whole and the table's columns stay
// aligned; with a phone's keyboard open the answer and the prompt stay on
// screen; opening the page leaves it where it is; on paper the whole transcript
// prints. In Chromium, whose driver can tell: both themes pass axe, the plot is
// described once, and the marker's label keeps clear of the curve.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import { eachEngine } from "./engines.mjs";
import { accessibilityTree, answered, frames, openCalculator, ready, scrolledToEnd, servedForTests, settings, shots,
         submitAll, terminal, terminalSteps, texts, typeLine, workedLines } from "./harness.mjs";

const axeSource = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const server = servedForTests();

const calculator = (t, shared, options) => openCalculator(t, shared.browser, server.origin + "/", options);

const phone = (width, height = 740) => ({ width, height, mobile: true });

// Types the worked dialogue, checking `after` following each entry; returns
// the page's transcript as a terminal has it.
async function worked(page, afterEach = async () => {}) {
  const steps = await terminalSteps(workedLines);
  for (const [k, line] of workedLines.entries()) {
    await typeLine(page, line, steps[k + 1].length);
    await afterEach(line);
  }
  return steps.at(-1);
}

// What a person would see wrong on a narrow screen: anything wider than the
// page or the console view, a word of the dialogue broken across two lines, a
// table row wrapped or out of line, plot text under 12 pixels, buttons smaller
// than 44 pixels, 입력 (and ±) off the input's row, and 새로 시작 within 24
// pixels of 입력, where a slip would end the dialogue.
function layoutFaults() {
  const faults = [];
  const root = document.documentElement;
  if (root.scrollWidth > window.innerWidth) faults.push(`the page is ${root.scrollWidth} px wide`);
  const view = document.getElementById("console");
  if (view.scrollWidth > view.clientWidth) faults.push(`the console view scrolls sideways (${view.scrollWidth} px)`);

  const range = document.createRange();
  const columns = new Set();
  for (const block of document.getElementById("transcript").children) {
    for (const text of [...block.children].map((write) => write.firstChild)) {
      for (const match of text.data.matchAll(/[^\s]+/g)) {
        range.setStart(text, match.index);
        range.setEnd(text, match.index + match[0].length);
        // WebKit adds an empty box at the end of the line before a word that
        // begins the next one.
        const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
        if (boxes.length > 1) faults.push(`"${match[0]}" is broken across lines`);
      }
      for (const row of text.data.matchAll(/^(\d+ +)(\d+%)$/gm)) {
        const start = row.index + row[1].length;
        range.setStart(text, start);
        range.setEnd(text, start + row[2].length);
        columns.add(Math.round(range.getBoundingClientRect().left));
      }
    }
  }
  if (columns.size > 1) faults.push(`the table's levels begin at ${[...columns].join(", ")} px`);

  const plot = document.getElementById("plot");
  const scale = plot.getBoundingClientRect().width / plot.viewBox.baseVal.width;
  for (const text of plot.querySelectorAll("text")) {
    const size = parseFloat(getComputedStyle(text).fontSize) * scale;
    if (size < 12) faults.push(`plot text "${text.textContent}" is ${size.toFixed(1)} px`);
  }

  const input = document.getElementById("entry").getBoundingClientRect();
  for (const button of document.querySelectorAll("#entry-form button")) {
    const box = button.getBoundingClientRect();
    if (box.width === 0) continue;  // not shown here
    const middle = box.top + box.height / 2;
    const onTheRow = middle > input.top && middle < input.bottom;
    if (box.height < 44) faults.push(`the button ${button.id} is ${box.height} px high`);
    if (button.id !== "restart" && !onTheRow) faults.push(`the button ${button.id} is off the input's row`);
  }
  const [restart, submit] = ["restart", "submit"].map((id) => document.getElementById(id).getBoundingClientRect());
  const apart = Math.hypot(Math.max(0, submit.left - restart.right, restart.left - submit.right),
                           Math.max(0, submit.top - restart.bottom, restart.top - submit.bottom));
  if (apart < 24) faults.push(`새로 시작 is ${apart.toFixed(0)} px from 입력`);
  return faults;
}

// Whether the prompt (the transcript's last line), the answer's last line (the
// last line before it with text) and the input are on screen: in the part of the
// console view inside the viewport; and whether the view draws a blank line
// under the prompt.
function linesOnScreen() {
  const transcript = document.getElementById("transcript");
  const text = transcript.textContent;
  const promptStart = text.lastIndexOf("\n") + 1;
  const answerEnd = text.slice(0, promptStart).trimEnd().length;
  const answerStart = text.lastIndexOf("\n", answerEnd - 1) + 1;
  const range = document.createRange();
  // The text node and offset of character `index` of the transcript.
  function place(index) {
    const walker = document.createTreeWalker(transcript, NodeFilter.SHOW_TEXT);
    let seen = 0;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (index <= seen + node.length) return [node, index - seen];
      seen += node.length;
    }
    throw new Error(`no character ${index}`);
  }
  function box(from, to) {
    range.setStart(...place(from));
    range.setEnd(...place(to));
    const rects = [...range.getClientRects()].filter((rect) => rect.width > 0);  // see layoutFaults
    return { top: Math.min(...rects.map((r) => r.top)), bottom: Math.max(...rects.map((r) => r.bottom)) };
  }
  const view = document.getElementById("console");
  const shown = view.getBoundingClientRect();
  const screen = window.visualViewport ?? { offsetTop: 0, height: window.innerHeight };
  const top = Math.max(shown.top, screen.offsetTop);
  const bottom = Math.min(shown.bottom, screen.offsetTop + screen.height);
  const on = (b) => b.top >= top - 1 && b.bottom <= bottom + 1;
  const prompt = box(promptStart, text.length);
  // All that the view's transcript holds ends with the prompt (a note of the
  // status line may stand under it).
  range.selectNodeContents(document.getElementById("transcript"));
  const blankUnder = range.getBoundingClientRect().bottom - prompt.bottom >= parseFloat(getComputedStyle(view).lineHeight) / 2;
  return {
    answer: on(box(answerStart, answerEnd)), prompt: on(prompt),
    input: document.getElementById("entry-form").getBoundingClientRect().bottom <= screen.offsetTop + screen.height + 1,
    blankUnder,
  };
}

eachEngine((engine, shared) => {
  describe("phones", () => {
    for (const width of [320, 360]) {
      test(`at ${width} pixels no line is cut off, words stay whole and the table stays aligned`, async (t) => {
        const page = await calculator(t, shared, phone(width));
        await worked(page);
        assert.deepEqual(await page.evaluate(layoutFaults), []);
        // The latest answer is in view: the view is scrolled to its end.
        await scrolledToEnd(page);
        await page.screenshot(join(shots, `phone-${width}-${engine.name}.png`));
        assert.deepEqual(page.problems, []);
      });
    }

    for (const [width, height] of [[320, 568], [360, 640], [740, 360]]) {
      test(`at ${width} x ${height} the input is on screen at open, under the view`, async (t) => {
        const page = await calculator(t, shared, phone(width, height));
        await frames(page);
        const seen = await page.evaluate(() => ({
          scrolled: window.scrollY,
          formBottom: Math.round(document.getElementById("entry-form").getBoundingClientRect().bottom),
          height: window.innerHeight,
          view: Math.round(document.getElementById("console").getBoundingClientRect().height),
        }));
        assert.equal(seen.scrolled, 0);
        assert.ok(seen.formBottom <= seen.height, JSON.stringify(seen));
        assert.ok(seen.view >= 96, `the view is ${seen.view} px high`);
      });
    }

    test("opening the page on a phone leaves it at its top, with the title and the introduction", async (t) => {
      const page = await calculator(t, shared, phone(320, 568));
      await frames(page);
      assert.deepEqual(await page.evaluate(() => [window.scrollY, document.activeElement.id]), [0, "entry"]);
    });

    for (const [name, width, height] of [["portrait", 360, 300], ["landscape", 740, 160]]) {
      test(`with the keyboard open (${name}, ${width} x ${height}) each answer's last line and the prompt are on screen`,
           async (t) => {
        const page = await calculator(t, shared, phone(width, height));
        await worked(page, async (line) => {
          await frames(page);
          const seen = await page.evaluate(linesOnScreen);
          assert.deepEqual(seen, { answer: true, prompt: true, input: true, blankUnder: false }, `after ${line}`);
        });
        await page.screenshot(join(shots, `keyboard-${name}-${engine.name}.png`), { fullPage: false });
      });
    }
  });

  // Paper from the engines that print to PDF through their driver (WebKit's
  // driver has no Print command).
  if (engine.name !== "webkit") {
    test("prints the whole transcript dark on white, without the input, and the plot on a page of its own",
         async (t) => {
      const page = await calculator(t, shared);
      const lines = [...workedLines, "0", "250", "-3"];
      const expected = await terminal(lines);
      for (const line of lines) await typeLine(page, line, 0);
      await answered(page, expected.length);
      const folder = mkdtempSync(join(tmpdir(), "resist-print-"));
      t.after(() => rmSync(folder, { recursive: true, force: true }));
      const pdf = join(folder, "page.pdf");
      writeFileSync(pdf, await page.pdf());
      // The text of each page, without white space, which paper wraps and
      // spaces as it can.
      const pages = execFileSync("pdftotext", ["-layout", pdf, "-"]).toString().split("\f").map((text) => text.replace(/\s+/g, ""))
        .filter((text) => text !== "");
      const printed = pages.join("");
      assert.ok(printed.includes(expected.replace(/\s+/g, "")), "the whole transcript is printed, in order");
      assert.ok(!/수치입력|새로시작/.test(printed), "no input row");
      const plotPage = pages.findIndex((text) => text.startsWith("내성수치와감소율"));
      assert.ok(plotPage > 0 && !pages[plotPage].includes(texts.base_prompt.replace(/\s+/g, "")),
                "the plot has a page of its own, after the transcript");
      // The first page: a white ground with dark text on it.
      const gray = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "40", "-gray", pdf]);
      const [header] = gray.toString("latin1").match(/^P5\s+\d+\s+\d+\s+\d+\s/);
      const pixels = gray.subarray(header.length);
      const light = pixels.filter((value) => value > 240).length / pixels.length;
      const dark = pixels.filter((value) => value < 90).length;
      assert.ok(light > 0.8 && dark > 0, `${(light * 100).toFixed(0)}% white, ${dark} dark pixels`);
    });
  }
});

// What axe finds wrong: its violations, and an ARIA attribute that the
// element's role prohibits, which axe leaves for review where the element can
// take the focus.
async function axeViolations(page) {
  await page.raw.addScriptTag({ path: axeSource });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations", "incomplete"] }));
  const faults = [...result.violations, ...result.incomplete.filter((v) => v.id === "aria-prohibited-attr")];
  return faults.map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(" ")).join(", ")}`);
}

eachEngine((engine, shared) => {
  describe("themes", () => {
    for (const colorScheme of ["light", "dark"]) {
      test(`the ${colorScheme} theme follows the system, and axe finds no violation`, async (t) => {
        // axe is added to the page as a script of its own, which the page's policy
        // would refuse.
        const page = await calculator(t, shared, { colorScheme, bypassCSP: true });
        await worked(page);
        const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
        const groundColour = colorScheme === "light" ? settings.RESIST_PAGE_LIGHT : settings.RESIST_PAGE_DARK;
        const ground = groundColour.match(/[0-9a-f]{2}/g).map((hex) => parseInt(hex, 16));
        assert.equal(background, `rgb(${ground.join(", ")})`);
        assert.deepEqual(await axeViolations(page), []);
        // axe judges text; the focus rings, reached by the keyboard, are judged here
        // against what surrounds them (3:1 for what is not text).
        const rings = [];
        const reached = [[["Shift+Tab", "Shift+Tab"], "console", "body"], [["Shift+Tab"], "restart", "entry-form"],
                         [[], "entry", "entry-form"], [["Tab"], "submit", "entry-form"]];
        for (const [keys, id, around] of reached) {
          await page.focus("#entry");
          for (const key of keys) await page.press(key);
          rings.push(await page.evaluate(([id, around]) => {
            const rgb = (color) => color.match(/\d+/g).slice(0, 3).map(Number);
            const luminance = (color) => {
              const [r, g, b] = rgb(color).map((c) => c / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
              return 0.2126 * r + 0.7152 * g + 0.0722 * b;
            };
            const ring = getComputedStyle(document.getElementById(id)).outlineColor;
            const ground = getComputedStyle(around === "body" ? document.body : document.getElementById(around)).backgroundColor;
            const [light, dark] = [luminance(ring), luminance(ground)].sort((a, b) => b - a);
            return [id, document.activeElement.id, Math.round(((light + 0.05) / (dark + 0.05)) * 10) / 10];
          }, [id, around]));
        }
        for (const [id, active, contrast] of rings) {
          assert.equal(active, id);
          assert.ok(contrast >= 3, `the focus ring of ${id} is ${contrast}:1`);
        }
        await page.screenshot(join(shots, `desktop-${colorScheme}.png`));
      });
    }

    test("the dark theme on a phone passes axe too", async (t) => {
      const page = await calculator(t, shared, { ...phone(360), colorScheme: "dark", bypassCSP: true });
      await worked(page);
      assert.deepEqual(await page.evaluate(layoutFaults), []);
      assert.deepEqual(await axeViolations(page), []);
      await page.screenshot(join(shots, "phone-dark.png"));
    });
  });

  describe("screen readers", () => {
    test("hear the view by its name, its log, the input with the prompt that waits, and the status line", async (t) => {
      const page = await calculator(t, shared);
      const heard = async () => {
        const nodes = await accessibilityTree(page);
        const named = (role) => nodes.filter((node) => node.role === role).map((node) => [node.name, node.description]);
        // The input says that it controls the log, which makes WebKitGTK report
        // each answer in the log to a screen reader (it reports nothing in a
        // part of the page that no screen reader has asked for).
        const controls = nodes.find((node) => node.role === "textbox").controls;
        const status = nodes.filter((node) => node.role === "status").length;
        // The view is a named group; the explanation's details are one too, without a name.
        return { view: named("group").filter(([name]) => name !== ""), log: named("log"), input: named("textbox"), controls,
                 status };
      };
      // The log is described by the note under it, which tells the view's and a line's bounds.
      const note = await page.evaluate(() => document.getElementById("scrollback-note").textContent.replace(/\s+/g, " "));
      for (const bound of [settings.RESIST_SCROLLBACK_LINES, settings.RESIST_LINE_BYTES]) {
        assert.ok(note.includes(bound.toLocaleString("en")), note);
      }
      // The status line is a status region from the first paint, empty or not,
      // so that a note that comes later is heard as a change in it.
      const start = { view: [["계산기 화면", note]], log: [["", ""]], input: [["수치 입력", texts.base_prompt]],
                      controls: ["log"], status: 1 };
      assert.deepEqual(await heard(), start);
      await typeLine(page, "100", (await terminal(["100"])).length);
      // Not while the input has the focus, lest the prompt be heard before
      // the answer it ends; once it leaves.
      assert.deepEqual((await heard()).input, [["수치 입력", texts.base_prompt]]);
      await page.evaluate(() => document.getElementById("entry").blur());
      assert.deepEqual((await heard()).input, [["수치 입력", texts.additional_prompt]]);
      // A restart replaces the view: the input says the prompt at once.
      await page.click("#restart");
      await ready(page);
      assert.deepEqual(await heard(), start);
      // Screen readers speak a note's text and not its button: the text says,
      // in one piece, which button does what.
      const spoken = await page.evaluate(() => [...document.querySelector("#status .status-note").childNodes]
        .map((node) => [node.nodeName, node.textContent.trim()]));
      assert.deepEqual(spoken, [["#text", "새로 시작했습니다. 되돌리기 버튼으로 새로 시작하기 전의 대화로 돌아갑니다."],
                                ["#text", ""], ["BUTTON", "되돌리기"]]);
    });
  });

  describe("forced colours", () => {
    test("the view, the input's bar and the plot's panel keep their edges", async (t) => {
      const page = await calculator(t, shared);
      await page.raw.emulateMedia({ forcedColors: "active" });
      const edges = await page.evaluate(() => ["console", "entry-form", "plot"].map((id) => {
        const box = id === "plot" ? document.getElementById(id).closest("section") : document.getElementById(id);
        const style = getComputedStyle(box);
        return [id, style.borderTopStyle, parseFloat(style.borderTopWidth) >= 1];
      }));
      assert.deepEqual(edges, [["console", "solid", true], ["entry-form", "solid", true], ["plot", "solid", true]]);
    });
  });

  describe("plot", () => {
    test("a screen reader hears its title and, once, what the curve does and what is marked", async (t) => {
      const page = await calculator(t, shared);
      const heard = async () => {
        const nodes = await accessibilityTree(page);
        const plot = nodes.find((node) => node.role === "image");
        const elsewhere = nodes.filter((node) => node !== plot).map((node) => node.name)
          .filter((name) => name.length > 8 && plot.description.includes(name));
        return { name: plot.name, description: plot.description, elsewhere };
      };
      const before = await heard();
      assert.equal(before.name, "내성 수치와 감소율");
      // What the curve does, from the core's own levels: 1% at value 1, 48% at
      // value 50, flat at 76% from the last change point, 478, and 57 change
      // points, as the program's table lists them.
      assert.match(before.description, /1부터 500까지.*1%에서 계단처럼 오릅니다.*수치 50에서 이미 48%.*478부터 500까지는 가장 높은 76%.*변화기점은 57곳/);
      assert.deepEqual(before.elsewhere, []);
      await typeLine(page, "100", (await terminal(["100"])).length);
      const after100 = await heard();
      assert.ok(after100.description.endsWith("마지막으로 받은 내성 수치 100: 감소율 57%"), after100.description);
      assert.deepEqual(after100.elsewhere, [], "the marker is not read a second time");
    });
  });

  describe("marker", () => {
    // Values across the curve: the steep start, the change points and the flat top.
    const values = [1, 2, 3, 5, 8, 9, 10, 11, 14, 20, 35, 50, 93, 99, 100, 128, 200, 250, 251, 300, 404,
                    440, 477, 478, 499, 500];

    for (const [name, options] of [["a desktop", {}], ["a phone", phone(320)]]) {
      test(`on ${name} its label covers neither the curve nor a change point`, async (t) => {
        const page = await calculator(t, shared, options);
        for (const value of values) {
          await submitAll(page, [String(value)]);
          await page.waitFor((v) => document.getElementById("marker")?.dataset.value === String(v), value);
          // Every pixel of the label's box, tested against the drawn curve and points.
          const covered = await page.evaluate(() => {
            const plot = document.getElementById("plot");
            const curve = document.getElementById("curve");
            const box = plot.querySelector(".marker-label").getBBox();
            const point = plot.createSVGPoint();
            for (let x = box.x; x <= box.x + box.width; x += 1) {
              for (let y = box.y; y <= box.y + box.height; y += 1) {
                point.x = x;
                point.y = y;
                if (curve.isPointInStroke(point)) return `the curve at ${x.toFixed(0)}, ${y.toFixed(0)}`;
                for (const dot of document.querySelectorAll("#change-points circle")) {
                  if (dot.isPointInFill(point)) return `the change point ${dot.dataset.value}`;
                }
              }
            }
            return null;
          });
          assert.equal(covered, null, `the label of ${value}`);
          // Back to base entry for the next value.
          await submitAll(page, ["0"]);
        }
        await page.raw.screenshot({ path: join(shots, `marker-${options.mobile ? "phone" : "desktop"}.png`) });
      });
    }
  });
}, { only: ["chromium"] });

