// Builds the page's site, the folder a host serves, from the page's files and
// the built core:
//     node site.mjs --core core.js --module core.wasm --site FOLDER [--setting NAME=VALUE]...
// The settings are those of settings.mjs, and each that the page shares with
// the console programs (sharedSettings) given once. The folder holds the icons
// drawn already; the build adds index.html, with the style, the scripts and the
// core's module inside it, the manifest, icon.svg and the service worker, and
// a .gz and a .br twin of each text file for hosts that serve files compressed
// as they are.
import { createHash } from "node:crypto";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { runInThisContext } from "node:vm";
import zlib from "node:zlib";

import { settings, sharedSettings } from "./settings.mjs";
import { filled, minified } from "./steps.mjs";
import { serviceWorker } from "./worker.mjs";

// The path of the page's file `name`.
const source = (name) => fileURLToPath(new URL(`../${name}`, import.meta.url));

const { values: options } = parseArgs({
  options: { core: { type: "string" }, module: { type: "string" }, site: { type: "string" },
             setting: { type: "string", multiple: true, default: [] } },
  strict: true,
});
for (const name of ["core", "module", "site"]) if (!options[name]) throw new Error(`site.mjs: --${name} is needed`);

// Every setting, and each number among them also as the page's texts write it,
// with a comma between thousands.
const given = Object.fromEntries(options.setting.map((pair) => {
  const [, name, value] = /^([A-Z][A-Z0-9_]*)=(.*)$/s.exec(pair) ?? [];
  if (!sharedSettings.includes(name)) throw new Error(`site.mjs: --setting ${pair} is no shared setting of the page`);
  return [name, /^[0-9]+$/.test(value) ? Number(value) : value];
}));
for (const name of sharedSettings) if (!(name in given)) throw new Error(`site.mjs: --setting ${name}=... is needed`);
const all = { ...settings, ...given };
const templateValues = { ...all };
for (const [name, value] of Object.entries(all)) {
  if (typeof value === "number") templateValues[`${name}_WRITTEN`] = value.toLocaleString("en");
}
const template = (name) => filled(readFileSync(source(name), "utf8"), templateValues, name);

// What the core shows before it first waits for input (the introduction and
// the first prompt), and that prompt, from the built core run under node as
// the page runs it: the page comes with them, so that its first paint shows
// the prompt, and the core, once it runs, goes on from there.
async function firstScreen() {
  const createCore = runInThisContext(`${readFileSync(options.core, "utf8")}; createCore`);
  const decoder = new TextDecoder("utf-8");
  let screen = "";
  let prompt = "";
  await new Promise((resolve, reject) => {
    createCore({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(readFileSync(options.module), imports).then(({ instance, module }) => {
          receive(instance, module);
        }, reject);
        return {};
      },
      pageWrite: (bytes) => {
        screen += decoder.decode(bytes, { stream: true });
      },
      pagePrompt: (bytes) => {
        prompt = decoder.decode(bytes, { stream: true });
        screen += prompt;
      },
      pageRead() {
        resolve();
        return new Promise(() => {});
      },
      pageAccepted() {},
    }).catch(reject);
  });
  return { screen, prompt };
}

const escaped = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// Returns `html` with `allowed` first among the sources of `directive` in its
// policy (the Content-Security-Policy meta element's content).
function allowing(html, directive, allowed) {
  const start = html.indexOf('content="', html.indexOf('http-equiv="Content-Security-Policy"')) + 'content="'.length;
  const end = html.indexOf('"', start);
  const parts = html.slice(start, end).split(";").map((part) => part.trim().split(/\s+/)).filter((part) => part[0]);
  const found = parts.filter((part) => part[0] === directive);
  if (found.length !== 1) throw new Error(`index.html: no single ${directive} in the page's policy`);
  found[0].splice(1, 0, allowed);
  return html.slice(0, start) + parts.map((part) => part.join(" ")).join("; ") + html.slice(end);
}

// Returns `html` with the SHA-256 of `code` admitted by `directive`.
const admitted = (html, directive, code) =>
  allowing(html, directive, `'sha256-${createHash("sha256").update(code).digest("base64")}'`);

// Returns `html` with `text` where it says `marker`, which it says once.
function replacedOnce(html, marker, text) {
  const parts = html.split(marker);
  if (parts.length !== 2) throw new Error(`index.html: no single ${marker}`);
  return parts.join(text);
}

// The scripts and the style that index.html holds, each where the page names
// it as <script src="name"></script> or <link rel="stylesheet" href="name">,
// in the order the page has them.
const defined = Object.fromEntries(Object.entries(all).map(([name, value]) => [name, JSON.stringify(value)]));
const inlined = [
  // The style, with the settings in it.
  ["style.css", { stdin: { contents: template("style.css"), loader: "css", sourcefile: "style.css" } }],
  // Right after the input: it takes the entered lines from the first paint on.
  ["intake.js", { entryPoints: [source("intake.js")], bundle: true, format: "iife" }],
  // The core's loader, as Emscripten made it.
  ["core.js", { entryPoints: [options.core] }],
  // The page's modules, bundled into one classic script, as a page opened as
  // a local file can run, with the settings as globals.
  ["page.js", { entryPoints: [source("page/main.js")], bundle: true, format: "iife", define: defined }],
  // The module as base64 in a script: on a slow link a request of its own
  // would cost a round trip more than the bytes that base64 adds.
  ["core_module.js", { entryPoints: [options.module], loader: { ".wasm": "base64" }, format: "iife",
                       globalName: "resistCoreWasm" }],
].map(([name, build]) => [name, minified(build).replace(/\n+$/, "")]);

const { screen, prompt } = await firstScreen();
let html = template("index.html");
html = replacedOnce(html, "<!--first screen-->", `<div><span role="paragraph">${escaped(screen)}</span></div>`);
html = replacedOnce(html, "<!--first prompt-->", escaped(prompt));
for (const [name, code] of inlined) {
  const [element, tag, directive] = name.endsWith(".js")
    ? ["script", `<script src="${name}"></script>`, "script-src"]
    : ["style", `<link rel="stylesheet" href="${name}">`, "style-src"];
  if (code.includes(`</${element}`)) throw new Error(`${name} holds </${element}, which would end it early`);
  html = replacedOnce(admitted(html, directive, code), tag, `<${element}>${code}</${element}>`);
}

// The tab's icon inside the page too: a request of its own raced the worker,
// which keeps icon.svg for the installed app, and the first visit could ask
// the host for it twice.
const icon = readFileSync(source("icon.svg"), "utf8").replace(/<!--.*?-->/gs, "").replace(/\s*\n\s*/g, " ").trim();
const iconAddress = "data:image/svg+xml," + icon.replace(/"/g, "'").replace(/[#%<>]/g, encodeURIComponent);
html = replacedOnce(allowing(html, "img-src", "data:"), '<link rel="icon" href="icon.svg"',
                    `<link rel="icon" href="${iconAddress}"`);

// The page's files, as a host serves them and the worker keeps them; sw.js,
// the worker, knows them all. The icons are drawn into the folder already.
const site = options.site;
writeFileSync(join(site, "index.html"), html);
writeFileSync(join(site, "manifest.webmanifest"), template("manifest.webmanifest"));
copyFileSync(source("icon.svg"), join(site, "icon.svg"));
const pageFiles = ["index.html", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png", "icon-maskable.png"];
writeFileSync(join(site, "sw.js"), serviceWorker(site, pageFiles));

// Twins for hosts that serve files compressed as they are: gzip at its best,
// with no name and no time, and brotli at its best, in the smallest window
// that holds the file, as its command chooses; the PNG icons are compressed
// already.
for (const name of [...pageFiles, "sw.js"].filter((file) => !file.endsWith(".png"))) {
  const bytes = readFileSync(join(site, name));
  writeFileSync(join(site, `${name}.gz`), zlib.gzipSync(bytes, { level: 9 }));
  let window = zlib.constants.BROTLI_MIN_WINDOW_BITS;
  while ((1 << window) - 16 < bytes.length && window < zlib.constants.BROTLI_MAX_WINDOW_BITS) ++window;
  writeFileSync(join(site, `${name}.br`), zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_LGWIN]: window,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
}
// The core is left waiting at its first read.
process.exit(0);
