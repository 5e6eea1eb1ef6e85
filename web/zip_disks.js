// SPDX-License-Identifier: GPL-2.0-or-later
// A set of disks in a zip file (WinImage's .imz among them): its floppy images, or its disk
// folders, become A:'s media in name order; a gzipped image becomes one. Everything is
// checked in the zip's central directory before a byte is inflated: how many
// entries, their names, their sizes, how they are stored. Inflating (fflate) never gives more
// than an entry declared.
"use strict";

(() => {
  const kMaxEntries = 4096; // three full floppies of the smallest files fit easily
  const kMaxEntryBytes = 16 * 1024 * 1024; // larger than any floppy image
  const kMaxTotalBytes = 64 * 1024 * 1024;
  const kMaxNameBytes = 255;
  const kDeflateMaxRatio = 1032; // the most deflate can expand a byte stream
  const kEndRecord = 0x06054b50, kEndRecordBytes = 22, kMaxCommentBytes = 0xffff;
  const kCentralHeader = 0x02014b50, kCentralHeaderBytes = 46;
  const kLocalHeader = 0x04034b50, kLocalHeaderBytes = 30;
  const kEncrypted = 1, kUtf8Names = 1 << 11;
  const kStored = 0, kDeflated = 8;
  const kUnixHost = 3, kUnixTypeMask = 0o170000, kUnixLink = 0o120000;

  // Its message is the English; msgid and args give it in the reader's language (shown()).
  class ZipRefused extends Error {
    constructor(msgid, ...args) {
      let next = 0;
      super(msgid.replace(/%(\d+\$)?s|%%/g, (all, n) =>
        all === "%%" ? "%" : String(args[n ? parseInt(n, 10) - 1 : next++] ?? "")));
      this.msgid = msgid;
      this.args = args;
    }

    // A reason from the floppy check among the arguments is a message of its own.
    shown() {
      const text = globalThis.QuorvexText;
      return text ? text.trf(this.msgid, ...this.args.map((a) => (typeof a === "string" ? text.tr(a) : a))) : this.message;
    }
  }
  const refuse = (msgid, ...args) => {
    throw new ZipRefused(msgid, ...args);
  };

  const u16 = (b, at) => b[at] | (b[at + 1] << 8);
  const u32 = (b, at) => (u16(b, at) | (u16(b, at + 2) << 16)) >>> 0;

  const crcTable = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function endRecord(zip) {
    const lowest = Math.max(0, zip.length - kEndRecordBytes - kMaxCommentBytes);
    for (let at = zip.length - kEndRecordBytes; at >= lowest; --at)
      if (u32(zip, at) === kEndRecord) return at;
    return refuse("not a zip file");
  }

  // Folder names split; refused when a name could leave the disk or is no plain file name.
  function nameParts(name) {
    if (name.length === 0) refuse("an entry without a name");
    if (/[\u0000-\u001f\u007f]/.test(name)) refuse("%s: control characters in a name", JSON.stringify(name));
    const path = name.replace(/\\/g, "/");
    if (path.startsWith("/") || /^[A-Za-z]:/.test(path)) refuse("%s: an absolute name", name);
    const parts = path.split("/").filter((p, i, all) => p !== "." && !(p === "" && i === all.length - 1));
    if (parts.includes("..")) refuse("%s: a name with \"..\" in it", name);
    if (parts.includes("")) refuse("%s: an empty folder name", name);
    return parts;
  }

  // The entries of the central directory, checked, in the zip's order.
  function directory(zip) {
    const end = endRecord(zip);
    const count = u16(zip, end + 10), size = u32(zip, end + 12), offset = u32(zip, end + 16);
    if (u16(zip, end + 4) !== 0 || u16(zip, end + 6) !== 0 || u16(zip, end + 8) !== count)
      refuse("a zip split over several files");
    if (count === 0xffff || size === 0xffffffff || offset === 0xffffffff)
      refuse("a ZIP64 file, larger than any set of floppies");
    if (count > kMaxEntries) refuse("%s entries; a set of floppies has at most %s", count, kMaxEntries);
    if (offset + size > end) refuse("a damaged zip (its directory lies outside it)");
    const entries = [];
    const seen = new Set();
    let total = 0;
    for (let i = 0, at = offset; i < count; ++i) {
      if (at + kCentralHeaderBytes > end || u32(zip, at) !== kCentralHeader) refuse("a damaged zip directory");
      const flags = u16(zip, at + 8), method = u16(zip, at + 10), crc = u32(zip, at + 16);
      const packed = u32(zip, at + 20), bytes = u32(zip, at + 24);
      const nameBytes = u16(zip, at + 28), extra = u16(zip, at + 30), comment = u16(zip, at + 32);
      const host = zip[at + 5], external = u32(zip, at + 38), local = u32(zip, at + 42);
      const next = at + kCentralHeaderBytes + nameBytes + extra + comment;
      if (next > end || nameBytes > kMaxNameBytes) refuse("a damaged zip directory");
      const raw = zip.subarray(at + kCentralHeaderBytes, at + kCentralHeaderBytes + nameBytes);
      // Names are UTF-8 when flagged; otherwise in the zipping system's code page, which for a
      // set of Traditional-Chinese disks is Big5 (ASCII reads the same in both).
      const name = new TextDecoder(flags & kUtf8Names ? "utf-8" : "big5").decode(raw);
      at = next;
      const parts = nameParts(name);
      const folder = name.endsWith("/") || name.endsWith("\\");
      if (folder) continue;
      if (host === kUnixHost && ((external >>> 16) & kUnixTypeMask) === kUnixLink) refuse("%s: a symbolic link", name);
      if (flags & kEncrypted) refuse("%s: encrypted", name);
      if (method !== kStored && method !== kDeflated) refuse("%s: stored in a way this page cannot read", name);
      if (bytes > kMaxEntryBytes) refuse("%s: %s bytes, larger than a floppy could hold", name, bytes);
      if (method === kStored ? packed !== bytes : bytes > packed * kDeflateMaxRatio + 1024)
        refuse("%s: its sizes cannot be right (a zip bomb?)", name);
      total += bytes;
      if (total > kMaxTotalBytes) refuse("more than %s MB when unpacked", kMaxTotalBytes >> 20);
      const key = parts.join("/").toUpperCase();
      if (seen.has(key)) refuse("%s: twice in the zip", name);
      seen.add(key);
      if (local + kLocalHeaderBytes > zip.length || u32(zip, local) !== kLocalHeader) refuse("%s: a damaged entry", name);
      const data = local + kLocalHeaderBytes + u16(zip, local + 26) + u16(zip, local + 28);
      if (data + packed > zip.length) refuse("%s: cut short", name);
      entries.push({ name, parts, method, crc, packed, bytes, data });
    }
    return entries;
  }

  function inflated(zip, e, inflateSync) {
    const packed = zip.subarray(e.data, e.data + e.packed);
    let out;
    try {
      out = e.method === kStored ? packed.slice() : inflateSync(packed, { out: new Uint8Array(e.bytes) });
    } catch (err) {
      refuse("%s: damaged (%s)", e.name, err.message);
    }
    if (out.length !== e.bytes || crc32(out) !== e.crc) refuse("%s: damaged (its checksum differs)", e.name);
    return out;
  }

  const byName = (a, b) => a.localeCompare(b, undefined, { numeric: true, sensitivity: "base" });
  const isImage = (name) => /\.(img|ima)$/i.test(name);

  // The disks of a zip: {media: [{name, image, files: [{path, data}]}], leftOut: [names]}.
  // An image whose boot sector is no FAT one (check) refuses the whole zip.
  function readZipDisks(zipName, zip, { inflateSync, check }) {
    let entries = directory(zip);
    if (!entries.length) refuse("holds no files");
    // A folder that holds the whole set is only a wrapper.
    let base = zipName.replace(/\.zip$/i, "");
    while (entries.every((e) => e.parts.length > 1 && e.parts[0] === entries[0].parts[0])) {
      base = entries[0].parts[0];
      entries = entries.map((e) => ({ ...e, parts: e.parts.slice(1) }));
    }
    const images = entries.filter((e) => isImage(e.parts[e.parts.length - 1]));
    const media = [];
    let leftOut;
    if (images.length) {
      images.sort((a, b) => byName(a.parts.join("/"), b.parts.join("/")));
      for (const e of images) {
        const data = inflated(zip, e, inflateSync);
        const why = check(data);
        if (why) refuse("%s: %s", e.name, why);
        const name = e.parts[e.parts.length - 1];
        media.push({ name, image: true, files: [{ path: name, data }] });
      }
      leftOut = entries.filter((e) => !images.includes(e));
    } else if (entries.some((e) => e.parts.length > 1)) {
      const folders = [...new Set(entries.filter((e) => e.parts.length > 1).map((e) => e.parts[0]))].sort(byName);
      for (const folder of folders)
        media.push({
          name: folder, image: false,
          files: entries.filter((e) => e.parts.length > 1 && e.parts[0] === folder)
            .map((e) => ({ path: e.parts.slice(1).join("/"), data: inflated(zip, e, inflateSync) })),
        });
      leftOut = entries.filter((e) => e.parts.length === 1);
    } else {
      media.push({ name: base, image: false,
        files: entries.map((e) => ({ path: e.parts.join("/"), data: inflated(zip, e, inflateSync) })) });
      leftOut = [];
    }
    return { media, leftOut: leftOut.map((e) => e.name) };
  }

  // Every file of a zip, by its path: [{path, data}], under the same checks as a set of disks.
  function readZipFiles(zip, { inflateSync }) {
    return directory(zip).map((e) => ({ path: e.parts.join("/"), data: inflated(zip, e, inflateSync) }));
  }

  // A gzip of one image (disk1.img.gz): its size, from the trailer, checked before inflating,
  // and its checksum after.
  const kGzipTrailerBytes = 8;
  function readGzipDisk(gzName, gz, { gunzipSync, check }) {
    if (gz.length < 18 || gz[0] !== 0x1f || gz[1] !== 0x8b) refuse("not a gzip file");
    const bytes = u32(gz, gz.length - 4), crc = u32(gz, gz.length - kGzipTrailerBytes);
    if (bytes > kMaxEntryBytes) refuse("%s bytes, larger than a floppy could hold", bytes);
    if (bytes > gz.length * kDeflateMaxRatio + 1024) refuse("its sizes cannot be right (a zip bomb?)");
    let out;
    try {
      out = gunzipSync(gz, { out: new Uint8Array(bytes) });
    } catch (err) {
      refuse("damaged (%s)", err.message);
    }
    if (out.length !== bytes || crc32(out) !== crc) refuse("damaged (its checksum differs)");
    const why = check(out);
    if (why) refuse(why);
    const name = gzName.replace(/\.gz$/i, "");
    return { media: [{ name, image: true, files: [{ path: name, data: out }] }], leftOut: [] };
  }

  globalThis.QuorvexZip = { readZipDisks, readZipFiles, readGzipDisk, ZipRefused,
    limits: { kMaxEntries, kMaxEntryBytes, kMaxTotalBytes } };
})();
