// Installed and offline: served over HTTP(S), the page offers its manifest and
// a service worker (sw.js), which keeps this build's files. A new build's
// worker installs beside the old one and waits for the player: a page that has
// not been touched takes it at once, by a reload, once it has answered every
// line it was given (a link's, say); a page in use says that a new version is
// ready and takes it when asked, or at the next open. A page left open asks
// for a new build by itself too. The tab keeps its dialogue across the reload
// (session.js). Opened as a local file, the page has neither, and needs
// neither.
import { note } from "./status.js";
import * as texts from "./texts.js";

// Whether the player has touched the page at all: a tap, a click, a key.
let touched = false;
for (const kind of ["pointerdown", "keydown", "touchstart"]) {
  window.addEventListener(kind, () => {
    touched = true;
  }, { capture: true, once: true, passive: true });
}

let switching = false;  // whether the page asked a new worker to take charge
let busy = () => false;  // whether the page still works through lines it was given

// Starts the new build: the worker takes charge, and the page reloads when it
// has; where another tab has made it take charge already, at once.
function takeUp(worker) {
  switching = true;
  if (worker.state === "activated") location.reload();
  else worker.postMessage("take-charge");
}

// A new build's worker has installed and waits while this page runs the old one.
function offer(worker) {
  if (touched) {
    note("update", texts.newVersion, { ...texts.startNewVersion, run: () => takeUp(worker) });
  } else if (busy()) {
    setTimeout(() => offer(worker), 250);
  } else {
    takeUp(worker);
  }
}

// Offers each new worker once it has installed, while an older one of this copy
// of the page runs it. Neither a first visit's worker is new, though WebKit may
// already name it the page's when it says it has installed, nor one that takes
// over from the worker of another copy, whose folder holds this one.
function watch(registration) {
  const track = (worker) => {
    if (!worker) return;
    const older = (running) => running !== null && running !== worker;
    const installed = () =>
      worker.state === "installed" && older(navigator.serviceWorker.controller) && older(registration.active);
    if (installed()) offer(worker);
    else worker.addEventListener("statechange", () => installed() && offer(worker));
  };
  track(registration.waiting ?? registration.installing);
  registration.addEventListener("updatefound", () => track(registration.installing));
}

// A browser looks for a new worker only at a navigation (and at the worker's
// own events, which this one has few of), so a page left open asks too: once
// every `checkEvery` ms while it is in sight (the build fills it in), and when
// it comes into sight again, at most once a minute. Each asks the host for
// sw.js alone, which a host answers from its "no-cache" with a 304.
const checkEvery = Number(document.documentElement.dataset.updateSeconds) * 1000;
const seenAgain = 60_000;
function checkWhileOpen(registration) {
  let checked = performance.now();
  const check = () => {
    checked = performance.now();
    registration.update().catch(() => {});
  };
  if (checkEvery > 0) {
    setInterval(() => {
      if (document.visibilityState === "visible" && navigator.onLine !== false) check();
    }, checkEvery);
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible" && performance.now() - checked >= seenAgain) check();
  });
}

// Offers the manifest and the worker; `working()` says whether the page still
// works through lines it was given, which an update waits for.
export function offerInstall(working) {
  busy = working;
  if (location.protocol !== "http:" && location.protocol !== "https:") return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.append(manifest);
  if (!navigator.serviceWorker) return;
  // The new worker has taken charge because the page asked it to: the page
  // starts again with the new files, and its dialogue. On a first visit, the
  // first worker takes charge once it keeps every file: the page says that it
  // now opens offline (until the next line is entered, main.js).
  let firstVisit = navigator.serviceWorker.controller === null;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (switching) {
      location.reload();
    } else if (firstVisit) {
      firstVisit = false;
      note("offline", texts.opensOffline);
    }
  });
  // Once the page has what it needs: the worker keeps every file, from the
  // HTTP cache where it can. The page works without it, so a refusal changes
  // nothing. Its update check asks
  // the host, past the HTTP cache, in every engine (WebKit took the cache's).
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).then((registration) => {
      watch(registration);
      checkWhileOpen(registration);
    }, () => {});
  });
}
