// The page's core under node, without a browser: its read waits for input by
// suspending where it stands (Asyncify), which works only where the build
// instruments every function on the way from main to the read. The functions
// are named by pattern in web/CMakeLists.txt; a renamed one would leave the
// core answering nothing, or ending, at its first read. Here it must answer a
// dialogue fed a byte at a time, each byte a later task, exactly as the
// program does.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { runInThisContext } from "node:vm";

import { build, piped, workedLines } from "./harness.mjs";

const createResist = runInThisContext(`${readFileSync(join(build, "web", "core.js"), "utf8")}; createResist`);
const wasm = readFileSync(join(build, "web", "core.wasm"));

// Runs the core on `input`, handed over `slice` bytes a read, each read
// answered in a later task; returns what it wrote once it waits with nothing
// left to read, and what it accepted.
function runCore(input, slice) {
  const bytes = new TextEncoder().encode(input);
  let at = 0;
  let written = "";
  const accepted = [];
  const decoder = new TextDecoder("utf-8");
  return new Promise((resolve, fail) => {
    const reject = (error) => fail(new Error(`the core failed (${error.message ?? error}): is every function on the ` +
                                             "way from main to its read instrumented (ASYNCIFY_ADD in web/CMakeLists.txt)?"));
    createResist({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then(({ instance, module }) => receive(instance, module), reject);
        return {};
      },
      pageWrite(chunk) {
        written += decoder.decode(chunk, { stream: true });
      },
      pageRead(capacity) {
        if (at === bytes.length) {
          resolve({ written, accepted });
          return new Promise(() => {});
        }
        const next = bytes.subarray(at, at + Math.min(capacity, slice));
        at += next.length;
        return new Promise((answer) => setTimeout(() => answer(next), 0));
      },
      pageAccepted(value, level) {
        accepted.push([value, level]);
      },
    }).catch(reject);
  });
}

test("the core suspends at each read and answers as the program does", async () => {
  const lines = [...workedLines, "abc", "601", "500", "-499"];
  const input = lines.map((line) => line + "\n").join("");
  for (const slice of [1, 7, 256]) {
    const { written, accepted } = await runCore(input, slice);
    assert.equal(written, piped(lines), `${slice} bytes a read`);
    assert.deepEqual(accepted, [[100, 57], [110, 58], [80, 54], [500, 76], [1, 1]], `${slice} bytes a read`);
  }
});
