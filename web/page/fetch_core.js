// Asks for the calculator's module before anything else of the page, so that
// it comes while the page itself arrives. Served over HTTP it is core.wasm,
// compiled as it comes (calculator.js); a local file cannot fetch it.
if (location.protocol === "http:" || location.protocol === "https:") {
  const response = fetch("core.wasm");
  response.catch(() => {});  // the page says so when it asks for the response
  window.resistCoreResponse = response;
}
