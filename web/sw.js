// SPDX-License-Identifier: GPL-2.0-or-later
// The page's offline copy: the page, the program and the demo set are cached when the worker
// is installed; what the page fetches only when needed (the synthesizer and its soundfont) is
// kept once it has been fetched. scripts/web.sh fills in the version and the files.
"use strict";

const kVersion = "@VERSION@";
const kFiles = ["@FILES@"];
const kPrefix = "quorvex-setup-";
const kCache = kPrefix + kVersion;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(kPrefix) && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // Every navigation is the one page, whatever its parameters.
    const hit = request.mode === "navigate"
      ? await cache.match(new URL("index.html", self.registration.scope).href)
      : await cache.match(request);
    if (hit) return hit;
    const response = await fetch(request);
    if (response.ok && response.status === 200) cache.put(request, response.clone());
    return response;
  })());
});

// Play: the page asks, once its DOSBox has started, for the player's files to be kept, so the
// game starts offline afterwards. Only files of the page's own play/ folder are taken.
self.addEventListener("message", (event) => {
  const keep = event.data && Array.isArray(event.data.keep) ? event.data.keep : [];
  const playFolder = new URL("play/", self.registration.scope).href;
  const urls = keep.filter((u) => typeof u === "string" && u.startsWith(playFolder) && !u.includes(".."));
  if (urls.length)
    event.waitUntil(caches.open(kCache).then(async (cache) => {
      for (const url of urls) if (!(await cache.match(url))) await cache.add(url);
    }));
});
