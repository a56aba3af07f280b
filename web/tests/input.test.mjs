// Typing always lands, in each engine: from the first paint on a slow link,
// before the core is ready, in the input wherever one clicks, pasted as many
// lines, recalled with the arrow keys, composed with a Korean input method; and
// the page says so when it cannot work.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { eachEngine } from "./engines.mjs";
import { join } from "node:path";

import { answered, clipboardText, copyToClipboard, openCalculator, ready, serve, servedForTests, shots, slowLink,
         submitAll, terminal, terminalSteps, texts, typeLine, view, withScriptFirst } from "./harness.mjs";

const server = servedForTests();

const focused = (page) => page.evaluate(() => document.activeElement.id);

// A page of `host` (the shared server unless given), closed at the end of the test.
const calculator = (t, shared, options = {}, host = server) =>
  openCalculator(t, shared.browser, host.origin + "/", options);

eachEngine((engine, shared) => {
  describe("before the core is ready", () => {
    test("on a slow link, what is typed from the first paint is answered once the core is ready", async (t) => {
      // The slow link, which stalls after the input and its intake script
      // until the typing is done, so that the typing always comes before the
      // page's own script and the calculator.
      const slow = await serve({ ...slowLink, stallAfter: '<div class="notes">' });
      t.after(() => slow.close());
      const page = await calculator(t, shared, { until: "commit" }, slow);
      // The input is on screen once the style, which comes with the page, has
      // applied, and the intake script right after the input has run.
      await page.waitFor(() => {
        const form = document.getElementById("entry-form");
        const style = form && getComputedStyle(form);
        return style?.display === "flex" && style.visibility === "visible";
      }, undefined, 30_000);
      const ready = () => page.evaluate(() => document.getElementById("console").dataset.core === "ready");
      await page.type("100");
      await page.press("Enter");
      await page.type("10");
      await page.press("Enter");
      assert.equal(await ready(), false, "the lines came before the calculator");
      assert.equal(await page.evaluate(() => document.getElementById("curve-title")), null,
                   "and before the rest of the page, with its script");
      assert.equal(await page.evaluate(() => document.getElementById("entry").value), "", "each line was taken");
      slow.release();
      const expected = await terminal(["100", "10"]);
      await answered(page, expected.length, 30_000);
      assert.equal(await view(page), expected);
      assert.equal(await page.evaluate(() => location.pathname), "/", "nothing navigated");
      assert.deepEqual(page.problems, []);
    });

    test("lines typed while the core is on its way wait, the page says so, and they are answered in order",
         async (t) => {
      // The page stalls after its own script, before the calculator's module.
      const held = await serve({ stallAfter: "The calculator's module comes last" });
      t.after(() => held.close());
      const page = await calculator(t, shared, { until: "commit" }, held);
      await page.waitFor(() => document.documentElement.classList.contains("live"));
      assert.equal(await page.evaluate(() => document.getElementById("console").dataset.core), "loading");
      await typeLine(page, "100", 0);
      await typeLine(page, "10", 0);
      const status = () => page.evaluate(() => document.getElementById("status").textContent);
      assert.match(await status(), /입력한 2줄/);
      held.release();
      const expected = await terminal(["100", "10"]);
      await answered(page, expected.length, 30_000);
      assert.equal(await view(page), expected);
      // The core's note has gone (the page may say by now that it opens offline).
      assert.doesNotMatch(await status(), /불러오는 중|입력한 2줄/);
    });

    // Each way the calculator cannot start, with what the player can do about
    // it, in Korean: WebAssembly turned off (as hardened settings do), the
    // core's loader or the page's own script refused (by its hash, as a
    // blocker refuses a script), the module damaged on its way (the policy
    // refuses its script).
    for (const [why, rewrite, said] of [
      ["WebAssembly off", (text) => withScriptFirst(text, "delete window.WebAssembly;"),
       /WebAssembly가 꺼져 있어.*설정에서 WebAssembly를 허용하거나 다른 브라우저로 열어 주세요/],
      ["a script blocked", (text) => text.replace("var createCore=", "var blockedCore="),
       /스크립트를 막았습니다.*스크립트를 허용한 뒤 새로 고쳐 주세요/],
      ["the page's own script blocked", (text) => text.replace("링크가 깨져 있어", "링크가 깨진"),
       /스크립트를 막았습니다.*스크립트를 허용한 뒤 새로 고쳐 주세요/],
      ["the module damaged", (text) => text.replace("var resistCoreWasm=", "var damaged="),
       /온전히 받지 못했습니다.*연결을 확인한 뒤 페이지를 새로 고쳐 주세요/],
    ]) {
      test(`a core that cannot start says why and what to do, and the input goes (${why})`, async (t) => {
        const broken = await serve({ rewrite: (name, text) => (name === "index.html" ? rewrite(text) : text) });
        t.after(() => broken.close());
        const page = await calculator(t, shared, { until: "commit" }, broken);
        await page.waitFor(() => document.getElementById("console")?.dataset.core === "failed");
        const status = () => page.evaluate(() => {
          const line = document.getElementById("status");
          return { text: line.textContent, role: line.getAttribute("role"), shown: line.checkVisibility(),
                   disabled: ["entry", "submit"].map((id) => document.getElementById(id).disabled) };
        });
        const failed = await status();
        assert.match(failed.text, said);
        assert.doesNotMatch(failed.text, /[A-Za-z]+Error|not defined|core\.js/, "no exception in the note");
        assert.deepEqual([failed.role, failed.shown, failed.disabled], ["status", true, [true, true]]);
        // Typing goes nowhere, and nothing says that it waits.
        await page.type("100");
        await page.press("Enter");
        assert.deepEqual(await status(), failed);
        assert.equal(await page.evaluate(() => document.getElementById("entry").value), "");
      });
    }
  });

  describe("focus", () => {
    test("a click in the console view puts the focus in the input, a selection to copy stays", async (t) => {
      const page = await calculator(t, shared);
      const [, after100] = await terminalSteps(["100"]);
      await typeLine(page, "100", after100.length);
      await page.click("#restart");
      await ready(page);
      await page.click("#console");
      assert.equal(await focused(page), "entry");

      // Dragging across the start of the first line selects it; the focus stays
      // where the press put it.
      const line = await page.evaluate(() => {
        const range = document.createRange();
        const text = document.getElementById("transcript").firstElementChild.firstChild.firstChild;
        range.setStart(text, 0);
        range.setEnd(text, 12);
        const box = range.getBoundingClientRect();
        return { x: box.left, y: box.top + box.height / 2, right: box.right };
      });
      await page.drag({ x: line.x + 1, y: line.y }, { x: line.right - 2, y: line.y });
      const selected = await page.evaluate(() => window.getSelection().toString());
      assert.ok(selected.length > 10 && (await terminal([])).startsWith(selected), JSON.stringify(selected));
      assert.notEqual(await focused(page), "entry");
    });

    test("keys typed at the console view go to the input, and Enter enters its line", async (t) => {
      const page = await calculator(t, shared);
      // There by the keyboard, as a person gets there: past 새로 시작.
      const toView = async () => {
        await page.focus("#entry");
        await page.press("Shift+Tab");
        await page.press("Shift+Tab");
        assert.equal(await focused(page), "console");
      };
      await toView();
      await page.type("10");
      assert.deepEqual(await page.evaluate(() => [document.getElementById("entry").value, document.activeElement.id]),
                       ["10", "entry"]);
      await toView();
      await page.type("0");
      await toView();
      await page.press("Enter");
      const expected = await terminal(["100"]);
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
      assert.equal(await focused(page), "entry");
    });

    // 400% of a 1280 x 1024 window leaves 320 x 256 CSS pixels.
    test("at 400% zoom the input is in sight when it has the focus, at open and from the view", async (t) => {
      const page = await calculator(t, shared, { width: 320, height: 256 });
      const inSight = () => page.evaluate(() => {
        const box = document.getElementById("entry").getBoundingClientRect();
        return { focused: document.activeElement.id, top: Math.round(box.top), bottom: Math.round(box.bottom),
                 height: window.innerHeight };
      });
      const check = async (when) => {
        const seen = await inSight();
        assert.ok(seen.focused === "entry" && seen.top >= 0 && seen.bottom <= seen.height,
                  `${when}: ${JSON.stringify(seen)}`);
      };
      await check("at open");
      await page.screenshot(join(shots, `zoom-400-${engine.name}.png`), { fullPage: false });
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.click("#console");
      await check("after a click in the view");
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.focus("#console");
      await page.type("5");
      await check("after a key typed at the view");
    });

    test("the input keeps the focus when 입력 is clicked", async (t) => {
      const page = await calculator(t, shared);
      const [, after100] = await terminalSteps(["100"]);
      await page.focus("#entry");
      await page.type("100");
      await page.click("#submit");
      await answered(page, after100.length);
      assert.equal(await view(page), after100);
      assert.equal(await focused(page), "entry");
    });
  });

  describe("lines", () => {
    async function paste(page, text) {
      await copyToClipboard(page, text);
      await page.focus("#entry");
      await page.press("Control+V");
    }

    test("a pasted block is that many entries, the last piece staying in the input", async (t) => {
      const page = await calculator(t, shared);
      await paste(page, "100\n10\r\n-30");
      const expected = await terminal(["100", "10"]);
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
      assert.equal(await page.evaluate(() => document.getElementById("entry").value), "-30");

      // Pasted into the middle of what is typed: the text before joins the first
      // line, the text after stays behind the last piece.
      await page.evaluate(() => {
        const entry = document.getElementById("entry");
        entry.value = "-3";
        entry.setSelectionRange(1, 1);
      });
      await paste(page, "7\n0\n4");
      const then = await terminal(["100", "10", "-7", "0"]);
      await answered(page, then.length);
      assert.equal(await view(page), then);
      assert.equal(await page.evaluate(() => document.getElementById("entry").value), "43");
    });

    test("a single line pasted is the browser's own paste, which an undo takes back", async (t) => {
      const page = await calculator(t, shared);
      const typed = () => page.evaluate(() => document.getElementById("entry").value);
      await page.focus("#entry");
      await page.type("1");
      await paste(page, "23");
      assert.equal(await typed(), "123");
      // WebKitWebDriver's Control+Z never reaches the editor: there the undo
      // is the editor's own command.
      if (engine.name === "webkit") await page.evaluate(() => document.execCommand("undo"));
      else await page.press("Control+Z");
      assert.equal(await typed(), "1");
    });

    // A Korean input method's full-width mode types ０-９, ＋ and －.
    test("full-width digits and signs, typed or pasted, are read as ASCII and shown as typed", async (t) => {
      const page = await calculator(t, shared);
      const typed = ["１００", "＋１０", "－３０", "１２ａ"];
      const read = ["100", "+10", "-30", "12ａ"];
      // The terminal's screens for the ASCII lines, with each echo as typed.
      const steps = await terminalSteps(read);
      let expected = steps[0];
      const screens = [];
      for (let k = 0; k < typed.length; ++k) {
        expected += typed[k] + "\n" + steps[k + 1].slice(steps[k].length + read[k].length + 1);
        screens.push(expected);
      }
      await typeLine(page, typed[0], screens[0].length);
      assert.equal(await view(page), screens[0], "１００ typed");
      await paste(page, `${typed[1]}\n${typed[2]}\n`);
      await answered(page, screens[2].length);
      assert.equal(await view(page), screens[2], "＋１０ and －３０ pasted");
      await typeLine(page, typed[3], screens[3].length);
      assert.equal(await view(page), screens[3], "only digits and signs are read as ASCII");
    });

    test("what the clipboard holds is what a paste enters", async (t) => {
      // The test's own copy, checked once: the clipboard round trip is exact.
      const page = await calculator(t, shared);
      await copyToClipboard(page, "가 1\n\n2\r\n");
      assert.equal(await clipboardText(page), "가 1\n\n2\n");
    });

    test("lines entered faster than the answers come are each echoed after the prompt that reads them", async (t) => {
      const page = await calculator(t, shared);
      const lines = ["100", "10 -30", "abc", "0", "0", "601", "5"];
      await submitAll(page, lines);
      const expected = await terminal(lines);
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
    });

    test("an Enter that commits a syllable, as WebKit sends it, enters nothing", async (t) => {
      const page = await calculator(t, shared);
      // WebKit and Safari send that Enter with keyCode 229 and isComposing false;
      // a plain Enter has keyCode 13, and one while composing isComposing true.
      const prevented = await page.evaluate(() => {
        const entry = document.getElementById("entry");
        const enter = (keyCode, isComposing) => {
          const event = new KeyboardEvent("keydown", { key: "Enter", isComposing, bubbles: true, cancelable: true });
          Object.defineProperty(event, "keyCode", { get: () => keyCode });
          entry.dispatchEvent(event);
          return event.defaultPrevented;
        };
        return [enter(229, false), enter(13, true), enter(13, false)];
      });
      assert.deepEqual(prevented, [true, true, false]);
    });

    test("arrow up and down recall the lines entered before, and the line being typed", async (t) => {
      const page = await calculator(t, shared);
      const steps = await terminalSteps(["100", "10", "10", "10"]);
      for (const [k, line] of ["100", "10", "10"].entries()) await typeLine(page, line, steps[k + 1].length);
      await page.type("-5");
      const seen = [];
      for (const key of ["ArrowUp", "ArrowUp", "ArrowUp", "ArrowDown", "ArrowDown", "ArrowDown"]) {
        await page.press(key);
        seen.push(await page.evaluate(() => document.getElementById("entry").value));
      }
      // Repeated lines are kept once; past the oldest nothing changes.
      assert.deepEqual(seen, ["10", "100", "100", "10", "-5", "-5"]);
      await page.press("ArrowUp");
      await page.press("Enter");
      await answered(page, steps[4].length);
      assert.equal(await view(page), steps[4]);
    });
    // With JavaScript off (each engine's own setting) the page can only explain
    // itself: nothing may look as if it would answer.
    test("without JavaScript the page explains itself and says that it needs it, with no prompt, input or curve",
         async (t) => {
      const page = await shared.browser.open(server.origin + "/", { javaScript: false });
      t.after(() => page.close());
      const seen = await page.evaluate(() => {
        const shown = (selector) => document.querySelector(selector)?.checkVisibility() ?? false;
        return {
          ran: document.documentElement.classList.contains("live"),
          shown: ["header p", ".noscript", ".explain", "#console", "#status", "#entry", "#scrollback-note", "#plot"]
            .filter(shown),
          note: document.querySelector(".noscript")?.textContent,
          text: document.body.innerText,
        };
      });
      assert.equal(seen.ran, false, "the page's scripts did not run");
      // The explanation, the note and how to read the answers; no view with a
      // prompt that reads nothing, no loading line that never ends, no input,
      // no hint of keys that do nothing, no empty curve.
      assert.deepEqual(seen.shown, ["header p", ".noscript", ".explain"]);
      assert.match(seen.note, /JavaScript를 켜 주세요/);
      // What the dialogue shows first, and its prompt, as the page comes with them.
      for (const line of texts.intro.split("\n")) assert.ok(!seen.text.includes(line), `"${line}" shows`);
      await page.screenshot(join(shots, `no-javascript-${engine.name}.png`));
    });
  });
});

// What only Chromium's driver can do: a tap on a phone's screen and an input
// method's composition (CDP).
eachEngine((engine, shared) => {
  test("the input keeps the focus when 입력 is tapped on a phone", async (t) => {
    const page = await calculator(t, shared, { width: 360, height: 740, mobile: true });
    const [, after100] = await terminalSteps(["100"]);
    await page.focus("#entry");
    await page.type("100");
    await page.raw.tap("#submit");
    await answered(page, after100.length);
    assert.equal(await view(page), after100);
    assert.equal(await focused(page), "entry");
  });

  test("on a phone the ± button gives the minus sign that a number keypad may lack", async (t) => {
    const page = await calculator(t, shared, { width: 360, height: 740, mobile: true });
    const steps = await terminalSteps(["100", "-30"]);
    await typeLine(page, "100", steps[1].length);
    await page.focus("#entry");
    await page.type("30");
    await page.raw.tap("#sign");
    assert.deepEqual(await page.evaluate(() => [document.getElementById("entry").value, document.activeElement.id]),
                     ["-30", "entry"]);
    await page.raw.tap("#sign");
    assert.equal(await page.evaluate(() => document.getElementById("entry").value), "30", "a second tap takes it away");
    await page.raw.tap("#sign");
    await page.raw.tap("#submit");
    await answered(page, steps[2].length);
    assert.equal(await view(page), steps[2]);
    // A pointer that is not a finger types the minus itself: no button.
    const desktop = await calculator(t, shared);
    assert.equal(await desktop.evaluate(() => document.getElementById("sign").checkVisibility()), false);
  });

  test("Enter while a syllable is composed commits it, and the line is entered once", async (t) => {
    const page = await calculator(t, shared);
    const cdp = await page.context.newCDPSession(page.raw);
    await page.focus("#entry");
    await page.type("10");
    await cdp.send("Input.imeSetComposition", { text: "가", selectionStart: 1, selectionEnd: 1 });
    await page.press("Enter");  // the input method's Enter: it commits
    await cdp.send("Input.insertText", { text: "가" });
    assert.equal(await page.evaluate(() => document.getElementById("entry").value), "10가", "nothing was entered yet");
    await page.press("Enter");
    const expected = await terminal(["10가"]);
    await answered(page, expected.length);
    await new Promise((resolve) => setTimeout(resolve, 200));  // a second entry would show by now
    assert.equal(await view(page), expected);
  });

}, { only: ["chromium"] });
