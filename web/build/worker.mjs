// The page's service worker as a build writes it for the files of a site.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { filled, minified } from "./steps.mjs";

const template = new URL("../sw.js", import.meta.url);

// Returns the worker, minified, for the files `names` of the folder `site`: it
// knows each by the SHA-256 of its content, and its version is made from them
// all, so that any change to any file is a new worker.
export function serviceWorker(site, names) {
  const hashes = names.map((name) => [name, createHash("sha256").update(readFileSync(join(site, name))).digest("hex")]);
  const version = createHash("sha256").update(hashes.map(([, hash]) => hash).join("")).digest("hex").slice(0, 16);
  const files = `{${hashes.map(([name, hash]) => `"${name}":"${hash}"`).join(",")}}`;
  const worker = filled(readFileSync(template, "utf8"), { RESIST_PAGE_FILES: files, RESIST_PAGE_VERSION: version }, "sw.js");
  return minified({ stdin: { contents: worker, loader: "js", sourcefile: "sw.js" } });
}
