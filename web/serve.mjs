// SPDX-License-Identifier: GPL-2.0-or-later
// Serves the page's folder on 127.0.0.1 only, compressed as the browser accepts (brotli or
// gzip) and revalidated by ETag, as a static web server would. Usage: node serve.mjs DIR [PORT]
// As a module: serve(dir, port) resolves to the server once it listens (port 0: any free one);
// with { prettyUrls: true } it answers /index.html with a redirect to /, as many hosts do.
import { readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";
import { promisify } from "node:util";
import { brotliCompress, constants, gzip } from "node:zlib";

const brotli = promisify(brotliCompress), gzipped = promisify(gzip);

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".css": "text/css", ".json": "application/json", ".wasm": "application/wasm",
  ".png": "image/png", ".txt": "text/plain; charset=utf-8", ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};

export function serve(dir, port, { prettyUrls = false } = {}) {
  const root = resolve(dir);
  const packed = new Map(); // file and encoding -> {tag, body}, while the file is unchanged
  // Compressed off the event loop, once a file: other requests go on meanwhile.
  function body(file, st, encoding) {
    const key = file + "\0" + encoding;
    const tag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${encoding ? "-" + encoding : ""}"`;
    const known = packed.get(key);
    if (known && known.tag === tag) return known.made;
    const raw = readFileSync(file);
    const made = (encoding === "br" ? brotli(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 9 } })
      : encoding === "gzip" ? gzipped(raw, { level: 9 }) : Promise.resolve(raw)).then((data) => ({ tag, data }));
    packed.set(key, { tag, made });
    return made;
  }
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (prettyUrls && path.endsWith("/index.html")) {
      const query = new URL(req.url, "http://localhost").search;
      res.writeHead(301, { Location: path.slice(0, -"index.html".length) + query }).end();
      return;
    }
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    // Nothing outside the page's folder is served.
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    let st;
    try {
      st = statSync(file);
    } catch {
      st = null;
    }
    if (!st || !st.isFile()) {
      res.writeHead(404).end();
      return;
    }
    const accepted = String(req.headers["accept-encoding"] || "");
    const encoding = /\bbr\b/.test(accepted) ? "br" : /\bgzip\b/.test(accepted) ? "gzip" : "";
    body(file, st, encoding).then(({ tag, data }) => send(req, res, file, encoding, tag, data),
      () => res.writeHead(500).end());
  });
  function send(req, res, file, encoding, tag, data) {
    const headers = {
      "Content-Type": kTypes[extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache", // kept, but asked again each time: a rebuilt page shows at once
      ETag: tag,
      Vary: "Accept-Encoding",
    };
    if (req.headers["if-none-match"] === tag) {
      res.writeHead(304, headers).end();
      return;
    }
    if (encoding) headers["Content-Encoding"] = encoding;
    headers["Content-Length"] = data.length;
    res.writeHead(200, headers);
    res.end(req.method === "HEAD" ? undefined : data);
  }
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => ok(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error("usage: node serve.mjs DIR [PORT]");
    process.exit(2);
  }
  serve(dir, Number(port || 8080)).then(
    (s) => console.log(`web: the page is at http://127.0.0.1:${s.address().port}/ (Ctrl+C ends)`),
    (e) => {
      console.error(`web: cannot serve on 127.0.0.1:${port}: ${e.message}`);
      process.exit(2);
    });
}
