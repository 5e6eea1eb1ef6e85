// SPDX-License-Identifier: GPL-2.0-or-later
// Zip files of disks: read into A:'s media in name order, and refused, before anything is
// inflated, when they could not be a set of floppies.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { gzipSync as nodeGzip } from "node:zlib";

import { deflateSync, gunzipSync, inflateSync, zipSync } from "fflate";

import { assertSameScreens, assertSameTree, driveC, finished, h, kFreeSpace, openPage, snapsFrom, waitText } from "./harness.mjs";

await import("../floppy_check.js");
await import("../zip_disks.js");
const { readZipDisks, readGzipDisk, ZipRefused } = globalThis.QuorvexZip;
const { floppyProblem } = globalThis.QuorvexFloppy;

const read = (name, zip) => readZipDisks(name, zip, { inflateSync, check: floppyProblem });
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
function put32(b, at, v) {
  for (let i = 0; i < 4; ++i) b[at + i] = (v >>> (8 * i)) & 0xff;
}
// The central directory's entry n of a zip written by fflate (no comment): its offset.
function central(zip, n) {
  let at = u32(zip, zip.length - 22 + 16);
  for (let i = 0; i < n; ++i) at += 46 + (zip[at + 28] | (zip[at + 29] << 8)) + (zip[at + 30] | (zip[at + 31] << 8)) +
    (zip[at + 32] | (zip[at + 33] << 8));
  return at;
}
function withCentral(zip, n, field, value) {
  const out = zip.slice();
  put32(out, central(zip, n) + field, value);
  return out;
}
const kPackedSize = 20, kSize = 24, kFlags = 8;

const disk = () => new Uint8Array(readFileSync(join(h.demoFloppies, "disk3.img")));
const text = new TextEncoder().encode("Not a disk at all, only words.\n".repeat(30));

function refusal(zip) {
  try {
    read("set.zip", zip);
  } catch (e) {
    if (e instanceof ZipRefused) return e.message;
    throw e;
  }
  return null;
}

describe("zip sets of disks", () => {
  test("images in a zip become disks in name order; folders become folder disks; loose files one disk", () => {
    const img = disk();
    const images = read("games.zip", zipSync({ "set/Disk10.img": img, "set/disk2.IMA": img, "set/disk1.img": img,
      "set/readme.txt": text }));
    assert.deepEqual(images.media.map((m) => [m.name, m.image]), [["disk1.img", true], ["disk2.IMA", true], ["Disk10.img", true]]);
    assert.deepEqual(images.leftOut, ["set/readme.txt"]);
    assert.deepEqual([...images.media[0].files[0].data], [...img], "the image's bytes");
    const folders = read("games.zip", zipSync({ "disk2/B.DAT": text, "disk1/A.EXE": text, "disk1/SUB/C.DAT": text }));
    assert.deepEqual(folders.media.map((m) => [m.name, m.image, m.files.map((f) => f.path)]),
      [["disk1", false, ["A.EXE", "SUB/C.DAT"]], ["disk2", false, ["B.DAT"]]]);
    const loose = read("game.zip", zipSync({ "A.EXE": text, "B.DAT": text }));
    assert.deepEqual(loose.media.map((m) => [m.name, m.files.length]), [["game", 2]]);
  });

  test("a zip is refused before inflating when it could leave its disk, is too large, or lies", () => {
    const many = {};
    for (let i = 0; i < 10000; ++i) many[`d/${i}.dat`] = new Uint8Array(1);
    const zeros = zipSync({ "big.img": new Uint8Array(20 * 1024 * 1024) }); // a 20 MB entry in some KB
    const small = zipSync({ "a.img": disk() });
    // [what, zip, the reason said]
    const cases = [
      ["a name climbing out", zipSync({ "../evil.img": disk() }), /".."/],
      ["a name inside climbing out", zipSync({ "set/../../evil.img": disk() }), /".."/],
      ["an absolute name", zipSync({ "/etc/evil.img": disk() }), /absolute/],
      ["a drive letter", zipSync({ "C:\\evil.img": disk() }), /absolute/],
      ["10,000 entries", zipSync(many), /10000 entries/],
      ["a huge entry", zeros, /larger than a floppy/],
      ["a bomb declaring a small size", withCentral(zeros, 0, kSize, 4096), /damaged/],
      ["sizes deflate cannot give", withCentral(small, 0, kSize, 15 * 1024 * 1024), /(cannot be right|damaged)/],
      ["an encrypted entry", withCentral(small, 0, kFlags, 1), /encrypted/],
      ["a text file as an image", zipSync({ "disk1.img": text }), /no FAT boot sector/],
      ["no zip at all", text, /not a zip/],
      ["an empty zip", zipSync({}), /no files/],
    ];
    for (const [what, zip, why] of cases) assert.match(refusal(zip) || "accepted", why, what);
    // The huge entry stays refused even when its packed size is made to look right.
    assert.match(refusal(withCentral(zeros, 0, kPackedSize, 20 * 1024 * 1024)), /larger than a floppy|damaged|cut short/);
  });

  test("WinImage's .imz is a zip of one image; a gzipped image (Node's zlib) is one disk", () => {
    const imz = read("game.imz", zipSync({ "GAME.IMA": disk() }));
    assert.deepEqual(imz.media.map((m) => m.name), ["GAME.IMA"]);
    const gz = new Uint8Array(nodeGzip(disk()));
    const one = readGzipDisk("disk3.img.gz", gz, { gunzipSync, check: floppyProblem });
    assert.deepEqual(one.media.map((m) => m.name), ["disk3.img"]);
    assert.deepEqual(one.media[0].files[0].data, disk());
    const gzRefusal = (bytes) => {
      try {
        readGzipDisk("x.img.gz", bytes, { gunzipSync, check: floppyProblem });
      } catch (e) {
        if (e instanceof ZipRefused) return e.message;
        throw e;
      }
      return "accepted";
    };
    assert.match(gzRefusal(new Uint8Array(nodeGzip(new Uint8Array(20 << 20)))), /larger than a floppy/);
    const lying = gz.slice();
    lying[lying.length - 4] ^= 1; // the trailer's size one byte off
    assert.match(gzRefusal(lying), /damaged/);
    assert.match(gzRefusal(new Uint8Array(nodeGzip(new TextEncoder().encode("no disk")))), /too short for a disk image/);
  });

  test("a damaged zip is refused with a reason, whatever the damage", () => {
    const zip = zipSync({ "set/disk1.img": disk(), "set/disk2.img": deflateSync(text), "set/x/readme.txt": text });
    let state = 12345;
    const random = (n) => ((state = (state * 1103515245 + 12345) >>> 0) % n);
    for (let i = 0; i < 3000; ++i) {
      const bad = zip.slice(0, random(4) === 0 ? random(zip.length) : zip.length);
      for (let k = 1 + random(8); k > 0; --k) bad[random(bad.length)] = random(256);
      try {
        read("set.zip", bad);
      } catch (e) {
        if (!(e instanceof ZipRefused)) assert.fail(`damage ${i}: ${e.stack}`);
      }
    }
  });

  test("a zip of the demo disks, chosen on the page, installs as the images do; a bomb is refused there", async () => {
    const dir = h.demoFloppies;
    const images = {};
    for (const n of ["disk3.img", "disk1.img", "disk2.img"]) images["demo set/" + n] = new Uint8Array(readFileSync(join(dir, n)));
    const zipFile = join(h.scratch, "demo-set.zip"), bombFile = join(h.scratch, "bomb.zip");
    writeFileSync(zipFile, zipSync(images, { level: 1 }));
    writeFileSync(bombFile, withCentral(zipSync({ "big.img": new Uint8Array(20 * 1024 * 1024) }), 0, kSize, 4096));
    const scriptFile = join(h.scratch, "zip-demo.txt");
    writeFileSync(scriptFile, h.demo.script);
    const { page, errors } = await openPage(`?fresh=1&free=${kFreeSpace}`);
    await page.waitForSelector("#choose:not([hidden])");
    await (await page.$("#pick-images")).uploadFile(bombFile);
    await waitText(page, "#status", /^bomb\.zip refused: big\.img: damaged/, "the bomb is refused");
    await (await page.$("#pick-images")).uploadFile(zipFile);
    await page.waitForFunction(() => document.querySelectorAll("#media-list li").length === 3, { timeout: 5000 });
    assert.deepEqual(await page.$$eval("#media-list li", (l) => l.map((x) => x.textContent)),
      ["disk1.img", "disk2.img", "disk3.img"]);
    await (await page.$("#pick-script")).uploadFile(scriptFile);
    await waitText(page, "#status", /^Run script/, "the script is taken");
    await page.click("#start");
    assert.equal(await finished(page), h.native.status);
    assertSameScreens(await snapsFrom(page));
    assertSameTree(await driveC(page), h.native.installed, "C:");
    assert.deepEqual(errors, []);
    await page.close();
  });
});
