// ESLint's recommended rules for the page's scripts and its tests, each in the
// world it runs in: the page's modules and the intake script (bundled as one) in a browser, the
// worker in a service worker, this file, the build and the tests in node.
import js from "@eslint/js";
import globals from "globals";

import { settings, sharedSettings } from "./build/settings.mjs";

// The page's settings, which the build hands to its scripts as globals.
const settingGlobals = Object.fromEntries([...Object.keys(settings), ...sharedSettings].map((name) => [name, "readonly"]));

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["page/*.js"],
    languageOptions: {
      sourceType: "module",
      // What the page's other scripts define (the core's factory and module, and
      // the intake) and the settings.
      globals: {
        ...globals.browser, createCore: "readonly", resistCoreWasm: "readonly", resistIntake: "readonly",
        ...settingGlobals,
      },
    },
  },
  { files: ["intake.js"], languageOptions: { sourceType: "module", globals: globals.browser } },
  { files: ["sw.js"], languageOptions: { sourceType: "script", globals: globals.serviceworker } },
  { files: ["eslint.config.js", "build/*.mjs"], languageOptions: { globals: globals.node } },
  // The functions that the tests hand to a browser run there.
  { files: ["tests/*.mjs"], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
];
