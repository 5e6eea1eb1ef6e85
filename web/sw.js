// SPDX-License-Identifier: GPL-2.0-or-later
// The page's offline copy: the page, the program and the demo set are cached when the worker
// is installed; what the page fetches only when needed (the synthesizer and its soundfont) is
// kept once it has been fetched. scripts/web.sh fills in the version and the files
// (web/stamp-worker.mjs says which are fetched at once and which later).
"use strict";

const kVersion = "@VERSION@";
const kFiles = ["@FILES@"];
const kPrefix = "quorvex-setup-";
const kCache = kPrefix + kVersion;

// What may be kept: a whole answer of this origin. A redirected answer is refused by the
// browser for a navigation, and an error page is no file of ours.
const keepable = (response) =>
  response.ok && response.status === 200 && response.type === "basic";

// The answer's body as an answer of its own: a host that redirects (/index.html to /) gave
// the file, but the record of the redirect must not be kept with it.
async function plain(response) {
  if (!response.redirected) return response;
  return new Response(await response.blob(),
    { status: response.status, statusText: response.statusText, headers: response.headers });
}

// From the server itself, past the browser's HTTP cache: a deploy reaches the cache whole
// even where the host lets the browser keep files for minutes.
async function fresh(url) {
  const response = await fetch(new Request(url, { cache: "reload", credentials: "same-origin" }));
  if (!keepable(response)) throw new Error(url + ": " + response.status + " " + response.statusText);
  return plain(response);
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Every file first, then the cache: a failed fetch leaves the old copy in use, whole.
    const got = await Promise.all(kFiles.map(async (f) => [f, await fresh(f)]));
    await Promise.all(got.map(([f, response]) => cache.put(f, response)));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    const old = names.filter((n) => n.startsWith(kPrefix) && n !== kCache);
    await Promise.all(old.map((n) => caches.delete(n)));
    await self.clients.claim();
    // A page an older copy served hears that this one is ready.
    if (old.length)
      for (const client of await self.clients.matchAll({ type: "window" }))
        client.postMessage({ kind: "new version", version: kVersion });
  })());
});

async function answer(request) {
  const cache = await caches.open(kCache);
  if (request.mode === "navigate") {
    // Every navigation is the one page, whatever its parameters. A kept page that could not
    // be shown (an older copy's redirect) gives way to the network.
    const page = await cache.match(new URL("index.html", self.registration.scope).href);
    if (page && page.ok && !page.redirected) return page;
    return fetch(request);
  }
  const hit = await cache.match(request);
  if (hit) return hit;
  const response = await fetch(request);
  if (keepable(response)) {
    const copy = await plain(response.clone());
    cache.put(request, copy).catch(() => {});
  }
  return response;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  // Whatever goes wrong with the cache, the request still goes to the network.
  event.respondWith(answer(request).catch(() => fetch(request)));
});

// Play: the page asks, once its DOSBox has started, for the player's files to be kept, so the
// game starts offline afterwards. Only files of the page's own play/ folder are taken.
self.addEventListener("message", (event) => {
  const keep = event.data && Array.isArray(event.data.keep) ? event.data.keep : [];
  const playFolder = new URL("play/", self.registration.scope).href;
  const urls = keep.filter((u) => typeof u === "string" && u.startsWith(playFolder) && !u.includes(".."));
  if (urls.length)
    event.waitUntil(caches.open(kCache).then(async (cache) => {
      for (const url of urls) if (!(await cache.match(url))) await cache.put(url, await fresh(url));
    }));
});
