// The page's core under node, without a browser: its read waits for input by
// suspending where it stands (Asyncify), which works only where the build
// instruments every function on the way from main to the read. The functions
// are named by pattern in web/CMakeLists.txt; a renamed one would leave the
// core answering nothing, or ending, at its first read. Here it must answer a
// dialogue fed a byte at a time, each byte a later task, exactly as the
// program does.
import assert from "node:assert/strict";
import { test } from "node:test";

import { piped, runCore, workedLines } from "./harness.mjs";

// Runs the core on `input`, handed over `slice` bytes a read, each read
// answered in a later task; resolves with what it wrote once it waits with
// nothing left to read, and what it accepted.
async function runOn(input, slice) {
  const bytes = new TextEncoder().encode(input);
  let at = 0;
  let written = "";
  const accepted = [];
  try {
    await runCore({
      wrote(text) {
        written += text;
      },
      read(capacity) {
        if (at === bytes.length) return null;
        const next = bytes.subarray(at, at + Math.min(capacity, slice));
        at += next.length;
        return new Promise((answer) => setTimeout(() => answer(next), 0));
      },
      accepted: (value, level) => accepted.push([value, level]),
    });
  } catch (error) {
    throw new Error(`the core failed (${error.message ?? error}): is every function on the way from main to its ` +
                    "read instrumented (ASYNCIFY_ADD in web/CMakeLists.txt)?");
  }
  return { written, accepted };
}

test("the core suspends at each read and answers as the program does", async () => {
  const lines = [...workedLines, "abc", "601", "500", "-499"];
  const input = lines.map((line) => line + "\n").join("");
  for (const slice of [1, 7, 256]) {
    const { written, accepted } = await runOn(input, slice);
    assert.equal(written, piped(lines), `${slice} bytes a read`);
    assert.deepEqual(accepted, [[100, 57], [110, 58], [80, 54], [500, 76], [1, 1]], `${slice} bytes a read`);
  }
});
