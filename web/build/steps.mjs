// The steps that the page's build takes for more than one file.
import * as esbuild from "esbuild";

// Returns `text` of the file `name` with each @NAME@ in it replaced by the
// value of that name in `values`; a name without a value is an error.
export function filled(text, values, name) {
  return text.replace(/@([A-Z][A-Z0-9_]*)@/g, (_, key) => {
    if (!(key in values)) throw new Error(`${name}: @${key}@ is no setting of the page`);
    return String(values[key]);
  });
}

// Returns the one output of esbuild run with `options`, minified, as text.
export function minified(options) {
  const { outputFiles } = esbuild.buildSync({
    ...options, minify: true, charset: "utf8", logLevel: "warning", write: false });
  return outputFiles[0].text;
}
