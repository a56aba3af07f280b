// The page in each engine: its console view must show exactly what a terminal
// shows for the same typing, copy exactly that, carry the dialogue in its
// address, draw the core's own curve, and work from a static host and as a
// local file, with the keyboard alone.
import assert from "node:assert/strict";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { extname, join } from "node:path";
import { describe, test } from "node:test";
import { gunzipSync, brotliDecompressSync } from "node:zlib";
import { pathToFileURL } from "node:url";

import { eachEngine } from "./engines.mjs";
import { answered, clipboardText, openCalculator, pageFiles, piped, prompts, ready, scrolledToEnd, servedForTests,
         settings, shots, serve, site, submitAll, terminal, terminalSteps, texts, typeAndCompare, typeLine, view,
         withScriptFirst, workedLines } from "./harness.mjs";

const server = servedForTests();

// The requests that went anywhere but `home`; a data: URL (Chromium reads its
// fallback font from one) goes nowhere.
const offSite = (requests, home) => requests.filter((url) => !url.startsWith(home) && !url.startsWith("data:"));

// Opens the page from the local server and waits for the first prompt; at the
// end of the test, no error may have been reported and no request may have left
// the server.
async function calculator(t, shared, options = {}, path = "/") {
  const page = await openCalculator(t, shared.browser, server.origin + path, options);
  t.after(() => {
    assert.deepEqual(page.problems, []);
    assert.deepEqual(offSite(page.requests, server.origin + "/"), []);
  });
  return page;
}

const activeId = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);

eachEngine((engine, shared) => {
  describe("console view", () => {
    test("shows the worked dialogue as a terminal does, typed entry by entry", async (t) => {
      const page = await calculator(t, shared);
      assert.equal(await activeId(page), "entry", "the input has the focus");
      await typeAndCompare(assert, page, workedLines);
      await page.screenshot(join(shots, `worked-dialogue-${engine.name}.png`));
    });

    test("answers bad entries, values and sums out of range, the table, two numbers on a line and a sum of 0",
         async (t) => {
      const page = await calculator(t, shared);
      await typeAndCompare(assert, page, [
        "abc", "601", "-1", "", "가나다", "480", "30", "10", "-2147483648", "99999999999999999999",
        "0", "100 10", "+5", "-125", "-115", "7", "0", "0", "12abc", "x1F", "0",
      ]);
    });

    test("starts afresh with the introduction by the button, and a reload keeps the dialogue", async (t) => {
      const page = await calculator(t, shared);
      const [start, after100] = await terminalSteps(["100"]);
      await typeLine(page, "100", after100.length);
      await page.click("#restart");
      await ready(page);
      assert.equal(await view(page), start);
      assert.equal(await activeId(page), "entry");
      // The new run knows nothing of the old one: 10 is a base value again.
      await typeAndCompare(assert, page, ["10", "5"]);

      // The address carries the dialogue, so a reload brings it back.
      await page.reload();
      await ready(page);
      await answered(page, (await terminal(["10", "5"])).length);
      assert.equal(await view(page), await terminal(["10", "5"]));
    });

    test("a restart drops the lines that still wait for the run it ends", async (t) => {
      const page = await calculator(t, shared);
      // Twenty tables entered and the button clicked in one go: the old run has
      // read one line at most.
      await page.evaluate(() => {
        const form = document.getElementById("entry-form");
        const entry = document.getElementById("entry");
        for (let k = 0; k < 20; ++k) {
          entry.value = "0";
          form.requestSubmit();
        }
        document.getElementById("restart").click();
      });
      await ready(page);
      await answered(page, (await terminal(["0"])).length, 1000);
      assert.equal(await view(page), await terminal([]));
    });

    test("a restart and its undo in the middle of a burst of lines: the burst goes on as if neither came",
         async (t) => {
      const page = await calculator(t, shared);
      // Within the scrollback: the view then holds the whole dialogue.
      const lines = Array.from({ length: 1200 }, (_, k) => ["100", "10", "-30", "0"][k % 4]);
      const expected = await terminal(lines);
      const shownAtRestart = await page.evaluate((all) => new Promise((resolve) => {
        const form = document.getElementById("entry-form");
        const entry = document.getElementById("entry");
        for (const line of all) {
          entry.value = line;
          form.requestSubmit();
        }
        requestAnimationFrame(() => {
          const shown = document.getElementById("transcript").textContent.length;
          document.getElementById("restart").click();
          resolve(shown);
        });
      }), lines);
      assert.ok(shownAtRestart < expected.length, `the burst was answered (${shownAtRestart} characters) before the restart`);
      await ready(page);
      assert.equal(await view(page), await terminal([]));
      await page.click("#status .status-action");
      await answered(page, expected.length, 20_000);
      assert.equal(await view(page), expected);
    });

    test("a restart can be undone, which brings the dialogue and its address back", async (t) => {
      const page = await calculator(t, shared);
      const lines = ["100", "10", "-30"];
      const expected = await terminal(lines);
      await submitAll(page, lines);
      await answered(page, expected.length);
      await page.click("#restart");
      await ready(page);
      assert.equal(await view(page), await terminal([]));
      assert.match(await page.evaluate(() => document.getElementById("status").textContent), /새로 시작했습니다/);
      await page.click("#status .status-action");
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
      assert.equal(await page.evaluate(() => location.hash), "#lines=100,10,-30");
      assert.doesNotMatch(await page.evaluate(() => document.getElementById("status").textContent), /새로 시작했습니다/);
      // The next line entered after a restart ends the chance to undo it.
      await page.click("#restart");
      await ready(page);
      await typeLine(page, "5", (await terminal(["5"])).length);
      assert.doesNotMatch(await page.evaluate(() => document.getElementById("status").textContent), /새로 시작했습니다/);
    });

    test("works with the keyboard alone", async (t) => {
      const page = await calculator(t, shared);
      const [start, after100] = await terminalSteps(["100"]);
      await page.type("100");
      await page.press("Enter");
      await answered(page, after100.length);
      assert.equal(await view(page), after100);
      const order = [];
      for (const key of ["Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
        await page.press(key);
        order.push(await activeId(page));
      }
      // The console view takes the focus too, so that the keys can scroll it;
      // after the input come 입력 and the explanation of the numbers.
      assert.deepEqual(order, ["submit", "결과 읽는 법", "submit", "entry", "restart", "console"]);
      await page.press("Tab");
      assert.equal(await activeId(page), "restart");
      await page.press("Enter");
      await ready(page);
      assert.equal(await view(page), start);
    });

    test("is labelled, announces each answer once in the named log, and says which prompt waits", async (t) => {
      const page = await calculator(t, shared);
      const facts = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        label: document.querySelector("label[for=entry]")?.textContent,
        live: [...document.querySelectorAll("[aria-live], [role=log], [role=status], [role=alert]")].map(
          (node) => [node.id, node.getAttribute("role"), node.getAttribute("aria-live")]),
        plot: document.getElementById("plot").getAttribute("role"),
      }));
      // The log and, from the first paint, the status line.
      assert.deepEqual(facts, { lang: "ko", label: "수치 입력", plot: "img",
                                live: [["transcript", "log", "polite"], ["status", "status", null]] });
      assert.equal(await page.evaluate(() => document.getElementById("console").getAttribute("aria-label")),
                   "계산기 화면");
      // The input's description is the prompt that waits.
      const waiting = () => page.evaluate(() => {
        const described = document.getElementById("entry").getAttribute("aria-describedby");
        return document.getElementById(described).textContent;
      });
      assert.equal(await waiting(), texts.base_prompt);
      // The log hears of each echo and its answer as one new element of its
      // own, the table too, which a screen reader takes as new content.
      const [start, after100, afterTable] = await terminalSteps(["100", "0"]);
      await page.evaluate(() => {
        window.added = [];
        new MutationObserver((records) => {
          for (const record of records) window.added.push(...record.addedNodes);
        }).observe(document.getElementById("transcript"), { childList: true, subtree: true });
      });
      await typeLine(page, "100", after100.length);
      // While the input has the focus its description stays, or a screen
      // reader would speak the new prompt ahead of the answer it ends; the
      // next time the input takes the focus, it is the prompt that waits.
      assert.equal(await waiting(), texts.base_prompt);
      await page.evaluate(() => document.getElementById("entry").blur());
      assert.equal(await waiting(), texts.additional_prompt);
      await typeLine(page, "0", afterTable.length);
      await page.evaluate(() => document.getElementById("entry").blur());
      assert.equal(await waiting(), texts.base_prompt);
      const added = () => window.added.map((node) => `${node.getAttribute?.("role")}: ${node.textContent}`);
      assert.deepEqual(await page.evaluate(added), [after100.slice(start.length), afterTable.slice(after100.length)]
        .map((text) => `paragraph: ${text}`));
    });
  });

  describe("lines drawn", () => {
    // The lines the view draws: each block's height in lines, every block laid
    // out (none skipped out of sight), against the lines of the transcript. A
    // line's height is measured as drawn (WebKit rounds it to whole pixels).
    const drawnLines = (page) => page.evaluate(() => {
      const transcript = document.getElementById("transcript");
      const probe = document.createElement("div");
      probe.textContent = "x\n".repeat(99) + "x";
      transcript.after(probe);
      const line = probe.getBoundingClientRect().height / 100;
      probe.remove();
      for (const block of transcript.children) block.style.contentVisibility = "visible";
      let drawn = 0;
      for (const block of transcript.children) drawn += Math.round(block.getBoundingClientRect().height / line);
      return { drawn, lines: transcript.textContent.split("\n").length, blocks: transcript.childElementCount };
    });

    // Waits until the view has answered every line entered: it ends with a
    // prompt, and what it holds has not changed for a moment.
    async function settled(page) {
      let last = null;
      for (let tries = 0; tries < 200; ++tries) {
        const now = await page.evaluate((prompts) => {
          const transcript = document.getElementById("transcript");
          return prompts.some((prompt) => transcript.textContent.endsWith(prompt)) &&
            `${transcript.childElementCount} ${transcript.lastElementChild?.textContent.length}`;
        }, prompts);
        if (now && now === last) return;
        last = now;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    }

    test("the view draws the transcript's lines, no more, across blocks and past the scrollback", async (t) => {
      const page = await calculator(t, shared);
      // Tables at base entry: 62 lines each with its prompt, so that block edges
      // fall in every place, and past 10,000 lines the oldest blocks go.
      let entered = 0;
      for (const tables of [1, 2, 20, 180]) {
        await submitAll(page, Array(tables).fill("0"));
        entered += tables;
        await settled(page);
        const seen = await drawnLines(page);
        assert.equal(seen.drawn, seen.lines, `after ${entered} tables, in ${seen.blocks} blocks`);
      }
      assert.ok((await view(page)).split("\n").length <= settings.RESIST_SCROLLBACK_LINES + 100, "the scrollback was reached");
    });

    test("blocks never drawn take the height that they will draw, after a restart too", async (t) => {
      const page = await calculator(t, shared);
      for (const run of ["at first", "after a restart"]) {
        // Entered at once, most of the 40 tables' blocks fill and leave the
        // view before a frame draws them.
        await submitAll(page, Array(40).fill("0"));
        await settled(page);
        const { estimated, drawn } = await page.evaluate(() => {
          const scrolled = document.getElementById("console");
          const estimated = scrolled.scrollHeight;
          for (const block of document.getElementById("transcript").children) block.style.contentVisibility = "visible";
          return { estimated, drawn: scrolled.scrollHeight };
        });
        assert.ok(Math.abs(estimated - drawn) <= 2, `${run}: ${estimated} px before they are drawn, ${drawn} px drawn`);
        await page.click("#restart");
        await ready(page);
      }
    });
  });

  describe("copy", () => {
    // Six tables and more: blocks off screen, which the browser skips drawing.
    const lines = ["100", "10", "0", "0", "0", "0", "0", "0", "0", "250", "-3"];

    test("select all in the view and copy puts the terminal's transcript on the clipboard", async (t) => {
      const page = await calculator(t, shared);
      const expected = await terminal(lines);
      await submitAll(page, lines);
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
      await scrolledToEnd(page);
      const skipped = await page.evaluate(() => [...document.querySelectorAll("#transcript > .full")].filter(
        (block) => block.getBoundingClientRect().bottom < document.getElementById("console").getBoundingClientRect().top).length);
      assert.ok(skipped >= 2, `${skipped} blocks out of sight`);
      // The keys reach the view as a person's do: Shift+Tab from the input,
      // past 새로 시작.
      await page.focus("#entry");
      await page.press("Shift+Tab");
      await page.press("Shift+Tab");
      assert.equal(await activeId(page), "console");
      await page.press("Control+A");
      await page.press("Control+C");
      assert.equal(await clipboardText(page), expected);

      // A selection from the first block into the last, as a drag or a
      // Shift+click makes one.
      const [start, end] = await page.evaluate(() => {
        const blocks = document.getElementById("transcript").children;
        // The text node and offset of the `offset`th character in `block`, whichever write holds it.
        const at = (block, offset) => {
          const texts = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
          while (texts.nextNode().length <= offset) offset -= texts.currentNode.length;
          return [texts.currentNode, offset];
        };
        const range = document.createRange();
        range.setStart(...at(blocks[0], 50));
        range.setEnd(...at(blocks[blocks.length - 1], 30));
        window.getSelection().removeAllRanges();
        window.getSelection().addRange(range);
        const before = document.getElementById("transcript").textContent.length - blocks[blocks.length - 1].textContent.length;
        return [50, before + 30];
      });
      await page.press("Control+C");
      assert.equal(await clipboardText(page), expected.slice(start, end));
    });
  });

  describe("address", () => {
    // The address once it shows `expected`, or after `timeout` ms; it changes
    // at most a few times a second.
    const hashOf = (page, expected, timeout = 1000) =>
      page.waitFor((hash) => location.hash === hash, expected, timeout).catch(() => {})
        .then(() => page.evaluate(() => location.hash));

    test("a link enters its lines when the page opens, and the address follows what is entered", async (t) => {
      const lines = ["100", "10", "-30", "0", "가 나,다", "0"];
      const link = "#lines=" + lines.slice(0, 3).map(encodeURIComponent).join(",");
      const page = await calculator(t, shared, {}, "/" + link);
      const steps = await terminalSteps(lines);
      await answered(page, steps[3].length);
      assert.equal(await view(page), steps[3]);
      assert.equal(await hashOf(page, link), link);
      for (let k = 3; k < lines.length; ++k) await typeLine(page, lines[k], steps[k + 1].length);
      assert.equal(await view(page), steps.at(-1));
      const address = "#lines=" + lines.map(encodeURIComponent).join(",");
      assert.equal(await hashOf(page, address), address);

      // The address opened anew gives the same screen (one page at a time:
      // WebKitWebDriver drives one).
      await page.close();
      const again = await calculator(t, shared, {}, "/" + address);
      await answered(again, steps.at(-1).length);
      assert.equal(await view(again), steps.at(-1));
    });

    test("the browser's Back and Forward come back to the dialogue as it was, a link's and one typed", async (t) => {
      const page = await calculator(t, shared, {}, "/#lines=100");
      const steps = await terminalSteps(["100", "10", "0"]);
      await answered(page, steps[1].length);
      await typeLine(page, "10", steps[2].length);
      // Away from the page and back, and again with Forward.
      const away = "about:blank";
      const cameBack = async (what) => {
        await page.waitFor(() => document.getElementById("console")?.dataset.core === "ready", undefined, 10_000);
        await answered(page, steps[2].length);
        assert.equal(await view(page), steps[2], what);
      };
      await page.goto(away);
      await page.back();
      await cameBack("after Back");
      await page.forward();
      await page.waitFor((to) => location.href === to, away);
      await page.back();
      await cameBack("after Forward and Back");
      // Another link opened in the page, and Back to the first one's dialogue.
      await page.evaluate(() => {
        location.hash = "#lines=480,30";
      });
      await answered(page, (await terminal(["480", "30"])).length);
      assert.equal(await view(page), await terminal(["480", "30"]));
      await page.back();
      await page.waitFor((length) => document.getElementById("transcript").textContent.length === length &&
                                     location.hash === "#lines=100,10", steps[2].length);
      assert.equal(await view(page), steps[2], "the first link's dialogue, after Back");
      await typeLine(page, "0", steps[3].length);
      assert.equal(await view(page), steps[3]);
    });

    test("a restart clears it, another link opened in the page starts its dialogue, and a long one holds nothing",
         async (t) => {
      // The query is the host's: it stays.
      const page = await calculator(t, shared, {}, "/?from=list#lines=100,10");
      await answered(page, (await terminal(["100", "10"])).length);
      await page.click("#restart");
      await ready(page);
      assert.equal(await hashOf(page, ""), "");
      assert.equal(await page.evaluate(() => location.search), "?from=list");
      assert.equal(await view(page), await terminal([]));

      await page.evaluate(() => {
        location.hash = "#lines=480,30";
      });
      await answered(page, (await terminal(["480", "30"])).length);
      assert.equal(await view(page), await terminal(["480", "30"]));
      assert.equal(await hashOf(page, "#lines=480,30"), "#lines=480,30");

      // Entries past the bound: the address carries no line, not a part of them.
      const many = Array.from({ length: 200 }, (_, k) => String(600 + k).padStart(10, "0"));
      const [entered, then] = await Promise.all([["480", "30", ...many], ["480", "30", ...many, "5"]].map(terminal));
      await submitAll(page, many);
      await answered(page, entered.length);
      assert.equal(await view(page), entered);
      assert.equal(await hashOf(page, ""), "");
      await typeLine(page, "5", then.length);
      // Past the two seconds that the address may wait to be written again.
      await new Promise((resolve) => setTimeout(resolve, 2500));
      assert.equal(await hashOf(page, ""), "", "nor later");

      // Nor does the page take such a link, which it never makes.
      await page.close();
      const long = await calculator(t, shared, {}, "/#lines=" + many.join(","));
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await view(long), await terminal([]));
      assert.equal(await hashOf(long, ""), "", "and its address no longer holds it");
    });

    test("lines entered faster than the address may change are all carried once it can", async (t) => {
      const page = await calculator(t, shared);
      const lines = Array.from({ length: 80 }, (_, k) => String(k % 10));
      const expected = await terminal(lines);
      await submitAll(page, lines);
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
      const address = "#lines=" + lines.join(",");
      assert.equal(await hashOf(page, address, 5000), address);
    });

    test("a reload brings back the whole dialogue, beyond what the address carries, and a restart's empty one",
         async (t) => {
      const page = await calculator(t, shared);
      const lines = Array.from({ length: 300 }, (_, k) => String((k * 37) % 1000 - 300));
      const expected = await terminal(lines);
      await submitAll(page, lines);
      await answered(page, expected.length, 20_000);
      assert.equal(await view(page), expected);
      await page.reload();
      await ready(page);
      await answered(page, expected.length, 20_000);
      assert.equal(await view(page), expected, "the reloaded page");
      await page.click("#restart");
      await ready(page);
      await page.reload();
      await ready(page);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await view(page), await terminal([]), "a restart, reloaded");
    });

    test("a link's own lines are entered without the address ever losing them", async (t) => {
      // More lines than the address may be written for at once.
      const lines = Array.from({ length: 80 }, (_, k) => String(k % 10));
      const link = "#lines=" + lines.join(",");
      const page = await calculator(t, shared, { until: "commit" }, "/" + link);
      const seen = new Set();
      for (let k = 0; k < 40; ++k) {
        seen.add(await page.evaluate(() => location.hash).catch(() => link));
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      assert.deepEqual([...seen], [link]);
      await answered(page, (await terminal(lines)).length);
      assert.equal(await view(page), await terminal(lines));
    });

    // A link's text is lines, as a paste's is; one that cannot be followed
    // opens the calculator afresh, saying why, and leaves the address clear.
    const statusText = (page) => page.evaluate(() => document.getElementById("status").textContent);
    for (const [what, fragment, lines, address, said] of [
      ["a line feed splits a line", "#lines=100%0A5", ["100", "5"], "#lines=100,5", null],
      ["a carriage return too, and one at the end ends its line", "#lines=100%0D5%0D%0A,10", ["100", "5", "10"],
       "#lines=100,5,10", null],
      ["a NUL is refused", "#lines=%00100", [], "", /입력할 수 없는 문자가 들어 있어/],
      ["a tab is refused", "#lines=100%09", [], "", /입력할 수 없는 문자가 들어 있어/],
      ["a malformed escape", "#lines=%ZZ", [], "", /링크가 깨져 있어/],
      ["3,000 nines", "#lines=" + "9".repeat(3000), [], "", /링크가 너무 길어/],
      ["a 2,206-character link of 1.0", "#" + Array(1103).fill("5").join(","), [], "", /링크가 너무 길어/],
      ["a fragment that names nothing of the page's", "#no-such-part", [], "", /이 계산기의 링크가 아니어서/],
    ]) {
      test(`a link's lines are lines: ${what}`, async (t) => {
        const page = await calculator(t, shared, {}, "/" + fragment);
        const expected = await terminal(lines);
        await answered(page, expected.length);
        await new Promise((resolve) => setTimeout(resolve, 200));
        assert.equal(await view(page), expected);
        assert.equal(await hashOf(page, address), address);
        // The status line may say by now that the page opens offline, too.
        const status = await statusText(page);
        if (!said) {
          assert.doesNotMatch(status, /링크/);
          return;
        }
        assert.match(status, said);
        // The note goes with the next line entered.
        await typeLine(page, "100", (await terminal(["100"])).length);
        assert.doesNotMatch(await statusText(page), /링크/);
      });
    }

    test("a link opened over a run that the address cannot carry can be undone, and Back returns to it",
         async (t) => {
      const page = await calculator(t, shared);
      const lines = ["100", ...Array.from({ length: 1100 }, (_, k) => (k % 2 ? "-1" : "1"))];
      const expected = await terminal(lines);
      await submitAll(page, lines);
      await answered(page, expected.length, 30_000);
      assert.equal(await view(page), expected);
      assert.equal(await hashOf(page, ""), "", "the address carries none of the 1,101 entries");
      const shows = (length) => page.waitFor((n) => document.getElementById("transcript").textContent.length === n,
                                             length, 10_000).catch(() => {});
      const openLink = async () => {
        await page.evaluate(() => {
          location.hash = "#lines=200";
        });
        const linked = await terminal(["200"]);
        await shows(linked.length);
        assert.equal(await view(page), linked);
        assert.match(await statusText(page), /링크의 대화를 열었습니다. 되돌리기 버튼으로 링크를 열기 전의 대화로/);
      };
      await openLink();
      await page.click("#status .status-action");
      await shows(expected.length);
      assert.equal(await view(page), expected, "undone by the button");
      assert.equal(await hashOf(page, "", 3000), "", "the address carries none of them again");
      await openLink();
      await page.back();
      await shows(expected.length);
      assert.equal(await view(page), expected, "after Back");
      assert.doesNotMatch(await statusText(page), /되돌리기/);
      const more = await terminal([...lines, "1"]);
      await typeLine(page, "1", more.length);
      assert.equal(await view(page), more, "the run goes on");
    });

    // Storage refused, as a browser that blocks site data (or a private window
    // that allows none) has it; or full, here past 2,000 characters a record.
    const refused = 'Object.defineProperty(window, "sessionStorage", { get() { ' +
      'throw new DOMException("The operation is insecure.", "SecurityError"); } });';
    const full = "const own = Storage.prototype.setItem; Storage.prototype.setItem = function (key, value) { " +
      'if (String(value).length > 2000) throw new DOMException("The quota has been exceeded.", "QuotaExceededError"); ' +
      "return own.call(this, key, value); };";
    for (const [storage, script, said] of [
      ["refused", refused, "브라우저가 저장을 막고 있어, 페이지를"],
      ["full", full, "대화가 너무 길어 저장하지 못했습니다. 페이지를"],
    ]) {
      test(`with storage ${storage}, the page says before a reload would lose the dialogue, once, and copies it`,
           async (t) => {
        const host = await serve({ rewrite: (name, text) => (name === "index.html" ? withScriptFirst(text, script) : text) });
        t.after(() => host.close());
        const page = await openCalculator(t, shared.browser, host.origin + "/");
        const notes = () => page.evaluate(() => [...document.querySelectorAll("#status .status-note")]
          .map((note) => note.textContent).filter((text) => /사라집니다/.test(text)));
        // While the address carries the dialogue, a reload brings it back.
        const first = ["100", "10", ...Array(20).fill("5")];
        await submitAll(page, first);
        await answered(page, (await terminal(first)).length);
        await new Promise((resolve) => setTimeout(resolve, 1500));
        assert.deepEqual(await notes(), [], "a note while nothing would be lost");
        // Each time the note comes, as a screen reader hears it come.
        await page.evaluate(() => {
          window.told = 0;
          new MutationObserver((records) => {
            for (const record of records) {
              window.told += [...record.addedNodes].filter((node) => /사라집니다/.test(node.textContent)).length;
            }
          }).observe(document.getElementById("status"), { childList: true });
        });
        const lines = [...first, ...Array(1180).fill("5")];
        const expected = await terminal(lines);
        await submitAll(page, lines.slice(first.length));
        await page.waitFor(() => /사라집니다/.test(document.getElementById("status").textContent), undefined, 10_000)
          .catch(() => {});
        assert.deepEqual(await notes(), [`${said} 새로 고치거나 닫으면 지금까지의 대화가 사라집니다. ` +
                                         "대화 복사 버튼으로 지금까지의 대화를 클립보드에 복사합니다. 대화 복사"]);
        await answered(page, expected.length, 20_000);
        await typeLine(page, "5", (await terminal([...lines, "5"])).length);
        assert.equal(await page.evaluate(() => window.told), 1, "said once");
        await page.click("#status .status-action");
        await page.waitFor(() => /복사했습니다/.test(document.getElementById("status").textContent), undefined, 5000)
          .catch(() => {});
        assert.match(await statusText(page), /대화를 클립보드에 복사했습니다/);
        assert.equal(await clipboardText(page), await terminal([...lines, "5"]));
      });
    }

    test("a link of 1.0 enters its lines, and the address then takes the page's own form", async (t) => {
      const page = await calculator(t, shared, {}, "/#100,10,-5");
      const expected = await terminal(["100", "10", "-5"]);
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
      assert.equal(await hashOf(page, "#lines=100,10,-5"), "#lines=100,10,-5");
    });

    test("any other fragment is the browser's: it is neither entered nor cleared, nor does it restart", async (t) => {
      // Headings of the page, one of them with digits.
      for (const fragment of ["#curve-title", "#plot-desc"]) {
        const page = await calculator(t, shared, {}, "/" + fragment);
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(await view(page), await terminal([]), fragment);
        assert.equal(await page.evaluate(() => location.hash), fragment);
        await page.close();
      }
      const page = await calculator(t, shared, {}, "/#lines=100");
      await answered(page, (await terminal(["100"])).length);
      await page.evaluate(() => {
        location.hash = "#curve-title";
      });
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await view(page), await terminal(["100"]), "following a heading keeps the dialogue");
      await typeLine(page, "10", (await terminal(["100", "10"])).length);
      assert.equal(await hashOf(page, "#lines=100,10"), "#lines=100,10", "a line entered takes the address");

      // A restart at a heading leaves the heading, as it has no lines to carry.
      await page.evaluate(() => {
        location.hash = "#curve-title";
      });
      await page.click("#restart");
      await ready(page);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await page.evaluate(() => location.hash), "#curve-title", "a restart keeps a heading");
    });
  });

  describe("plot", () => {
    // The change points and levels as the program's own table lists them.
    async function tableRows() {
      const table = await terminal(["0"]);
      return [...table.matchAll(/^(\d+) +(\d+)%$/gm)].map(([, value, level]) => [Number(value), Number(level)]);
    }

    test("draws the 500 levels of the core with the table's change points", async (t) => {
      const page = await calculator(t, shared);
      const rows = await tableRows();
      assert.equal(rows.length, 58);
      assert.deepEqual(rows.at(-1), [500, 76], "the table's closing row");
      const changePoints = rows.slice(0, -1);

      const drawn = await page.evaluate(() => ({
        levels: document.getElementById("curve").dataset.levels.split(" ").map(Number),
        points: [...document.querySelectorAll("#change-points circle")].map(
          (circle) => [Number(circle.dataset.value), Number(circle.dataset.level)]),
      }));
      assert.deepEqual(drawn.points, changePoints);
      // Every value from its change point to the next has that change point's level.
      const levels = [];
      for (const [k, [value, level]] of changePoints.entries()) {
        const end = k + 1 < changePoints.length ? changePoints[k + 1][0] : 501;
        for (let v = value; v < end; ++v) levels.push(level);
      }
      assert.equal(drawn.levels.length, 500);
      assert.deepEqual(drawn.levels, levels);

      // Its axes are titled and ticked: the levels by 20 up to 80, the first
      // value, the hundreds and the last.
      const texts = await page.evaluate(() => [...document.querySelectorAll("#plot text")].map((text) => text.textContent));
      for (const text of ["상태이상내성 수치", "감소율 (%)", "0", "20", "40", "60", "80", "1", "100", "400", "500"]) {
        assert.ok(texts.includes(text), `the plot writes ${text}`);
      }
    });

    test("is drawn again at its new width, the marker kept", async (t) => {
      const page = await calculator(t, shared);
      await typeLine(page, "100", (await terminal(["100"])).length);
      const drawn = () => page.evaluate(() => {
        const marker = document.getElementById("marker");
        return { width: document.getElementById("plot").viewBox.baseVal.width,
                 marked: marker.getAttribute("visibility") === "visible" ? marker.dataset.value : null };
      });
      const before = await drawn();
      assert.equal(before.marked, "100");
      // As a phone turned or a window made narrower gives it.
      await page.evaluate(() => {
        document.getElementById("plot").style.width = "300px";
      });
      await page.waitFor((width) => document.getElementById("plot").viewBox.baseVal.width !== width, before.width,
                         2000).catch(() => {});
      assert.deepEqual(await drawn(), { width: 300, marked: "100" });
    });

    test("marks the value last accepted, with its level", async (t) => {
      const page = await calculator(t, shared);
      const marker = () => page.evaluate(() => {
        const m = document.getElementById("marker");
        return m.getAttribute("visibility") === "visible" ? [Number(m.dataset.value), Number(m.dataset.level)] : null;
      });
      assert.equal(await marker(), null, "nothing accepted yet");
      const steps = [
        ["100", [100, 57]], ["10", [110, 58]], ["-30", [80, 54]], ["1000", [80, 54]], ["abc", [80, 54]],
        ["0", [80, 54]], ["0", [80, 54]], ["500", [500, 76]], ["-499", [1, 1]],
      ];
      const screens = await terminalSteps(steps.map(([line]) => line));
      for (const [k, [line, expected]] of steps.entries()) {
        await typeLine(page, line, screens[k + 1].length);
        assert.deepEqual(await marker(), expected, `after ${JSON.stringify(line)}, entry ${k + 1}`);
      }
      assert.match(await page.evaluate(() => document.getElementById("plot-note").textContent), /\b1\b.*\b1%/);
      await page.click("#restart");
      assert.equal(await marker(), null, "a fresh start has accepted nothing");
    });
  });

  describe("marker", () => {
    // The first values, a middle one and the last, on a phone and a desktop.
    for (const [name, options] of [["a desktop", {}], ["a phone", { width: 360, height: 740, mobile: true }]]) {
      test(`on ${name} its label stays inside the plot's area, above the axis, for values at both ends`,
           async (t) => {
        const page = await calculator(t, shared, options);
        for (const value of [1, 2, 3, 250, 499, 500]) {
          await submitAll(page, [String(value)]);
          await page.waitFor((v) => document.getElementById("marker")?.dataset.value === String(v), value);
          const outside = await page.evaluate(() => {
            const plot = document.getElementById("plot");
            const [across, up] = [...plot.querySelectorAll(".axis")].sort(
              (a, b) => Number(a.getAttribute("x1") === a.getAttribute("x2")) - Number(b.getAttribute("x1") === b.getAttribute("x2")));
            const label = plot.querySelector(".marker-label").getBBox();
            const area = { left: Number(up.getAttribute("x1")), right: plot.viewBox.baseVal.width, top: 0,
                           bottom: Number(across.getAttribute("y1")) };
            const faults = [];
            if (label.x < area.left) faults.push(`left of the axis by ${(area.left - label.x).toFixed(1)}`);
            if (label.x + label.width > area.right) faults.push("past the right edge");
            if (label.y < area.top) faults.push("above the top");
            if (label.y + label.height > area.bottom) faults.push(`under the axis by ${(label.y + label.height - area.bottom).toFixed(1)}`);
            return faults;
          });
          assert.deepEqual(outside, [], `the label of ${value}`);
          await submitAll(page, ["0"]);
        }
      });
    }
  });

  describe("page", () => {
    // As Python's http.server does: no charset, nothing compressed.
    test("works from a host that names no charset", async (t) => {
      const plain = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
      const headers = Object.fromEntries(pageFiles.filter((name) => Object.hasOwn(plain, extname(name)))
        .map((name) => [name, { "content-type": plain[extname(name)] }]));
      const host = await serve({ headers, compress: false });
      t.after(() => host.close());
      const page = await openCalculator(t, shared.browser, host.origin + "/");
      await typeAndCompare(assert, page, ["100", "10"]);
      assert.equal(await page.evaluate(() => document.querySelector("h1").textContent), "상태이상내성 계산기");
      assert.deepEqual(page.problems, []);
    });

    test("works opened as a local file, with no worker and no manifest", async (t) => {
      const url = pathToFileURL(join(site, "index.html")).href;
      const page = await openCalculator(t, shared.browser, url);
      await typeAndCompare(assert, page, ["100", "10"]);
      assert.deepEqual(await page.evaluate(() => ({
        manifest: document.querySelector("link[rel=manifest]") !== null,
        worker: navigator.serviceWorker?.controller ?? null,
      })), { manifest: false, worker: null });
      assert.deepEqual(page.problems, []);
      assert.deepEqual(offSite(page.requests, "file:"), []);
    });
  });
});

describe("the built page", () => {
  test("says what each line of the answers means, beside the view, in Korean, as the program writes them",
       async () => {
    const html = readFileSync(join(site, "index.html"), "utf8");
    const explained = html.match(/<details class="explain">([\s\S]*?)<\/details>/)?.[1] ?? "";
    // Each line it explains is a line of the program's answers to 100 and then 10,
    // as the explanation tells; each word it quotes, one of its answers elsewhere.
    const lines = new Set((await terminal(["100", "10"])).split("\n"));
    const terms = [...explained.matchAll(/<dt>([^<]*)<\/dt>/g)].map(([, term]) => term);
    assert.ok(terms.length >= 6, `${terms.length} lines explained`);
    for (const term of terms) assert.ok(lines.has(term), `"${term}" is no line of the answers to 100 and 10`);
    const elsewhere = await terminal(["100", "-30", "0", "0"]);
    for (const [, word] of explained.matchAll(/"([^"<]+)"/g)) assert.ok(elsewhere.includes(word), `"${word}"`);
    assert.match(html, /<meta name="description" content="[^"]{40,}">/);
  });

  test("comes with the first screen, as the program writes it, in the view's first block and the input's description",
       () => {
    const html = readFileSync(join(site, "index.html"), "utf8");
    const first = piped([]);
    const escaped = first.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
    assert.ok(html.includes(`aria-live="polite"><div><span role="paragraph">${escaped}</span></div></div>`),
              "the view's first block, as one write");
    assert.ok(html.includes(`<span id="prompt-now" hidden>${texts.base_prompt}</span>`), "the input's description");
    // Ahead of every script but the intake's, which takes lines from the first paint on.
    assert.ok(html.indexOf(escaped) < html.indexOf("<script>"), "before the scripts");
  });

  test("asks a phone for its number keypad, with Enter that sends", () => {
    const html = readFileSync(join(site, "index.html"), "utf8");
    const input = html.match(/<input id="entry"[^>]*>/)[0];
    assert.match(input, /inputmode="numeric"/);
    assert.match(input, /enterkeyhint="send"/);
  });

  test("is exactly the page's files, each text with gzip and brotli twins of the same bytes", () => {
    const names = readdirSync(site).sort();
    const texts = pageFiles.filter((name) => !name.endsWith(".png"));
    assert.deepEqual(names, [...pageFiles, ...texts.map((name) => `${name}.gz`), ...texts.map((name) => `${name}.br`)].sort());
    for (const name of texts) {
      const bytes = readFileSync(join(site, name));
      assert.deepEqual(gunzipSync(readFileSync(join(site, `${name}.gz`))), bytes, `${name}.gz`);
      assert.deepEqual(brotliDecompressSync(readFileSync(join(site, `${name}.br`))), bytes, `${name}.br`);
    }
  });

  test("weighs at most 100 KB as a host serves it, with its module, manifest, worker and icons", () => {
    const bytes = pageFiles.reduce((sum, name) => sum + statSync(join(site, name)).size, 0);
    assert.ok(bytes <= 100_000, `${bytes} bytes`);
  });
});
