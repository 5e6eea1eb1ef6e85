// SPDX-License-Identifier: GPL-2.0-or-later
// The page on hosts we did not write: npm's `serve` (which answers /index.html with a redirect
// to /index), a host of ours that redirects /index.html to /, and a deploy behind a cache that
// lets the browser keep files for ten minutes.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { appendFileSync, cpSync, mkdtempSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, test } from "node:test";

import { serve } from "../serve.mjs";
import { firstMenu, h, screenShown } from "./harness.mjs";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");

// npm's serve on a free port of 127.0.0.1, with the headers given; resolves to {base, stop}.
function npmServe(dir, headers = []) {
  const config = join(mkdtempSync(join(h.scratch, "serve-")), "serve.json");
  writeFileSync(config, JSON.stringify(headers.length ? { headers: [{ source: "**/*", headers }] } : {}));
  const child = spawn(join(web, "node_modules/.bin/serve"),
    ["--no-clipboard", "--no-request-logging", "--listen", "tcp://127.0.0.1:0", "--config", config, dir],
    { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    let said = "";
    const heard = (chunk) => {
      said += chunk;
      const m = said.match(/http:\/\/127\.0\.0\.1:(\d+)/);
      if (m) resolve({ base: `http://127.0.0.1:${m[1]}`, stop: () => child.kill() });
    };
    child.stdout.on("data", heard);
    child.stderr.on("data", heard);
    child.on("exit", (code) => reject(new Error(`serve ended (${code}): ${said}`)));
  });
}

async function ourRedirectingHost(dir) {
  const server = await serve(dir, 0, { prettyUrls: true });
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    stop: () => { server.close(); server.closeAllConnections(); },
  };
}

const workerActive = (page) => page.evaluate(async () => {
  const ready = await navigator.serviceWorker.ready;
  while (!ready.active || ready.active.state !== "activated") await new Promise((r) => setTimeout(r, 50));
});

// Every answer the worker kept: [url, status, redirected].
const kept = (page) => page.evaluate(async () => {
  const out = [];
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    for (const request of await cache.keys()) {
      const r = await cache.match(request);
      out.push([request.url, r.status, r.redirected]);
    }
  }
  return out;
});

async function visit(page, url, what) {
  const errors = [];
  const onError = (e) => errors.push(String(e));
  page.on("pageerror", onError);
  await page.goto(url);
  await firstMenu(page);
  assert.equal(await screenShown(page, "01-main-menu.png"), 0, `${what}: the main menu`);
  page.off("pageerror", onError);
  assert.deepEqual(errors, [], what);
}

describe("hosts", () => {
  for (const [name, host] of [["npm's serve", (dir) => npmServe(dir)], ["a host redirecting /index.html to /", ourRedirectingHost]]) {
    test(`${name}: the page loads on the second and third visit and offline; no redirect or error is kept`, async () => {
      const { base, stop } = await host(h.pageDir);
      const context = await h.browser.createBrowserContext();
      try {
        const page = await context.newPage();
        const first = await fetch(`${base}/index.html`, { redirect: "manual" });
        assert.ok(first.status >= 300 && first.status < 400, `${name} redirects /index.html (${first.status})`);
        // The host's own address of the page first (npm's serve drops the query of a redirect),
        // then the one it redirects, which the kept copy answers.
        await visit(page, `${base}/?media=demo&fresh=1`, "the first visit");
        await workerActive(page);
        await visit(page, `${base}/index.html?media=demo&fresh=1`, "the second visit");
        await visit(page, `${base}/?media=demo&fresh=1`, "the third visit");
        // A missing file and a redirected one, fetched by the page: neither is kept as it came.
        assert.equal((await page.evaluate(() => fetch("no-such-file.js").then((r) => r.status))), 404);
        await page.evaluate(() => fetch("index.html"));
        const answers = await kept(page);
        assert.ok(answers.some(([u]) => u.endsWith("/index.html")), "the page is kept");
        for (const [url, status, redirected] of answers) {
          assert.equal(status, 200, `${url} kept with status ${status}`);
          assert.equal(redirected, false, `${url} kept as a redirect`);
        }
        assert.ok(!answers.some(([u]) => u.endsWith("no-such-file.js")), "a 404 is not kept");
        stop();
        await visit(page, `${base}/index.html?media=demo&fresh=1`, "offline");
      } finally {
        stop();
        await context.close();
      }
    });
  }

  test("a deploy behind max-age=600 reaches the client: the worker says so at the next visit, the one after runs it", async () => {
    const dir = join(mkdtempSync(join(h.scratch, "deploy-")), "page");
    cpSync(h.pageDir, dir, { recursive: true });
    const { base, stop } = await npmServe(dir, [{ key: "Cache-Control", value: "public, max-age=600" }]);
    const context = await h.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      const url = `${base}/?media=demo&fresh=1`;
      await visit(page, url, "before the deploy");
      await workerActive(page);
      assert.equal(await page.evaluate(() => window.quorvexDeployed), undefined);
      // The deploy: a changed page.js, and the worker stamped again as web.sh does.
      appendFileSync(join(dir, "page.js"), "\nwindow.quorvexDeployed = 2;\n");
      execFileSync("node", [join(web, "stamp-worker.mjs"), join(web, "sw.js"), dir]);
      await visit(page, url, "the visit after the deploy");
      await page.waitForSelector("#new-version:not([hidden])", { timeout: 20000 });
      await visit(page, url, "the visit after that");
      assert.equal(await page.evaluate(() => window.quorvexDeployed), 2, "the deployed page.js runs");
    } finally {
      stop();
      await context.close();
    }
  });
});
