// Writes what the page's core shows before it first waits for input (the
// introduction and the first prompt), by running the built core under node, as
// the page will: the page comes with it, so that its first paint shows the
// prompt, and the core, once it runs, goes on from there.
//     node first_screen.mjs core.js core.wasm OUTPUT
import { readFileSync, writeFileSync } from "node:fs";
import { runInThisContext } from "node:vm";

const [script, module, output] = process.argv.slice(2);
const createCore = runInThisContext(`${readFileSync(script, "utf8")}; createCore`);
const decoder = new TextDecoder("utf-8");
let shown = "";
await new Promise((resolve, reject) => {
  createCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(readFileSync(module), imports).then(({ instance, module: compiled }) => {
        receive(instance, compiled);
      }, reject);
      return {};
    },
    pageWrite: (bytes) => {
      shown += decoder.decode(bytes, { stream: true });
    },
    pagePrompt: (bytes) => {
      shown += decoder.decode(bytes, { stream: true });
    },
    pageRead() {
      resolve();
      return new Promise(() => {});
    },
    pageAccepted() {},
  }).catch(reject);
});
writeFileSync(output, shown);
process.exit(0);
