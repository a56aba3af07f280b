// How the page looks: on phones nothing is cut off and nothing scrolls
// sideways, Korean words stay whole and the table's columns stay aligned; both
// themes pass axe; the plot's text is readable and the marker's label keeps
// clear of the curve.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { describe, test } from "node:test";

import { browserAndServer, open, shots, terminalSteps, typeLine } from "./harness.mjs";

const axeSource = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const shared = browserAndServer();

async function calculator(t, options) {
  // axe is added to the page as a script of its own, which the page's policy
  // would refuse.
  const opened = await open(shared.browser, shared.server.origin + "/", { bypassCSP: true, ...options });
  t.after(() => opened.close());
  return opened;
}

const phone = (width) => ({ viewport: { width, height: 740 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });

// Types the worked dialogue; returns the page's transcript as a terminal has it.
async function worked(page) {
  const lines = ["100", "10", "-30", "0", "0"];
  const steps = terminalSteps(lines);
  for (const [k, line] of lines.entries()) await typeLine(page, line, steps[k + 1].length);
  return steps.at(-1);
}

// What a person would see wrong on a narrow screen: anything wider than the
// page or the console view, a word of the dialogue broken across two lines, a
// table row wrapped or out of line, plot text under 12 pixels, and buttons that
// neither share the input's row nor are full-width targets of 44 pixels.
function layoutFaults() {
  const faults = [];
  const root = document.documentElement;
  if (root.scrollWidth > window.innerWidth) faults.push(`the page is ${root.scrollWidth} px wide`);
  const view = document.getElementById("console");
  if (view.scrollWidth > view.clientWidth) faults.push(`the console view scrolls sideways (${view.scrollWidth} px)`);

  const range = document.createRange();
  const columns = new Set();
  for (const block of document.getElementById("transcript").children) {
    for (const text of block.childNodes) {
      for (const match of text.data.matchAll(/[^\s]+/g)) {
        range.setStart(text, match.index);
        range.setEnd(text, match.index + match[0].length);
        if (range.getClientRects().length > 1) faults.push(`"${match[0]}" is broken across lines`);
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
  const form = document.getElementById("entry-form").getBoundingClientRect();
  for (const button of document.querySelectorAll("#entry-form button")) {
    const box = button.getBoundingClientRect();
    const middle = box.top + box.height / 2;
    const onTheRow = middle > input.top && middle < input.bottom;
    const fullWidth = box.width >= form.width - 20;
    if (!(onTheRow || fullWidth) || box.height < 44) faults.push(`the button ${button.id} is ${box.width}x${box.height} off the row`);
  }
  return faults;
}

async function axeViolations(page) {
  await page.addScriptTag({ path: axeSource });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(" ")).join(", ")}`);
}

describe("phones", () => {
  for (const width of [320, 360]) {
    test(`at ${width} pixels no line is cut off, words stay whole and the table stays aligned`, async (t) => {
      const { page, problems } = await calculator(t, phone(width));
      await worked(page);
      assert.deepEqual(await page.evaluate(layoutFaults), []);
      // The latest answer is in view: the view is scrolled to its end.
      await page.waitForFunction(() => {
        const v = document.getElementById("console");
        return v.scrollTop > 0 && v.scrollTop + v.clientHeight >= v.scrollHeight - 1;
      }, null, { timeout: 2000 });
      await page.screenshot({ path: join(shots, `phone-${width}.png`), fullPage: true });
      assert.deepEqual(problems, []);
    });
  }
});

describe("themes", () => {
  for (const colorScheme of ["light", "dark"]) {
    test(`the ${colorScheme} theme follows the system, and axe finds no violation`, async (t) => {
      const { page } = await calculator(t, { colorScheme, viewport: { width: 1280, height: 900 } });
      await worked(page);
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      assert.equal(background, colorScheme === "dark" ? "rgb(18, 20, 23)" : "rgb(244, 244, 241)");
      assert.deepEqual(await axeViolations(page), []);
      // axe judges text; the focus rings, reached by the keyboard, are judged here
      // against what surrounds them (3:1 for what is not text).
      const rings = [];
      const reached = [["Shift+Tab", "console", "body"], [null, "entry", "entry-form"], ["Tab", "submit", "entry-form"]];
      for (const [key, id, around] of reached) {
        await page.focus("#entry");
        if (key) await page.keyboard.press(key);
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
      await page.screenshot({ path: join(shots, `desktop-${colorScheme}.png`), fullPage: true });
    });
  }

  test("the dark theme on a phone passes axe too", async (t) => {
    const { page } = await calculator(t, { ...phone(360), colorScheme: "dark" });
    await worked(page);
    assert.deepEqual(await page.evaluate(layoutFaults), []);
    assert.deepEqual(await axeViolations(page), []);
    await page.screenshot({ path: join(shots, "phone-dark.png"), fullPage: true });
  });
});

describe("marker", () => {
  // Values across the curve: the steep start, the change points and the flat top.
  const values = [1, 2, 3, 5, 8, 9, 10, 11, 14, 20, 35, 50, 93, 99, 100, 128, 200, 250, 251, 300, 404,
                  440, 477, 478, 499, 500];

  for (const [name, options] of [["a desktop", { viewport: { width: 1280, height: 900 } }], ["a phone", phone(320)]]) {
    test(`on ${name} its label covers neither the curve nor a change point`, async (t) => {
      const { page } = await calculator(t, options);
      for (const value of values) {
        await page.evaluate((v) => {
          const entry = document.getElementById("entry");
          entry.value = String(v);
          document.getElementById("entry-form").requestSubmit();
        }, value);
        await page.waitForFunction((v) => document.getElementById("marker")?.dataset.value === String(v), value);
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
        await page.evaluate(() => {
          document.getElementById("entry").value = "0";
          document.getElementById("entry-form").requestSubmit();
        });
      }
      await page.screenshot({ path: join(shots, `marker-${options.isMobile ? "phone" : "desktop"}.png`) });
    });
  }
});
