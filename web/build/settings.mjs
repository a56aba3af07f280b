// The page's settings, each written here alone, under the name the page uses
// for it. The build hands every one to the page's scripts as a global of that
// name, and writes it into the page's files wherever they say @NAME@, a number
// also as @NAME_WRITTEN@, with a comma between thousands; the page's tests
// read them here.
export const settings = {
  // The colour of the page's ground in each theme, for the style, the
  // browser's bars (index.html) and the installed app (the manifest).
  RESIST_PAGE_LIGHT: "#f4f4f1",
  RESIST_PAGE_DARK: "#121417",
  // The most bytes a line holds, as a terminal bounds a line: the bound of the
  // lines taken, the input's maxlength (which counts UTF-16 units, never more
  // than a line's bytes, so it keeps no line that fits from being typed), and
  // the note under the view.
  RESIST_LINE_BYTES: 4095,
  // How many lines the view keeps, as a terminal's scrollback.
  RESIST_SCROLLBACK_LINES: 10000,
  // How often, in seconds, a page left open asks the host for a new build (a
  // small request for sw.js each time, which hosts answer with a 304).
  RESIST_UPDATE_SECONDS: 1800,
};

// The settings that the page shares with the console programs, which CMake
// sets for both (CMakeLists.txt) and hands to the build: their names.
export const sharedSettings = [
  // How many of the lines entered are kept for recall.
  "RESIST_RECALLED_LINES",
];
