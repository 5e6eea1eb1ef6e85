// SPDX-License-Identifier: GPL-2.0-or-later
// Reads an indexed PNG (1, 2, 4 or 8 bits a pixel) into its colour numbers and palette, for
// comparing screens.
import { inflateSync } from "node:zlib";

const kSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function readIndexedPng(bytes, name) {
  const buf = Buffer.from(bytes);
  if (buf.length < 8 || kSignature.some((b, i) => buf[i] !== b)) throw new Error(`${name}: not a PNG`);
  let pos = 8, width = 0, height = 0, depth = 8, palette = null;
  const data = [];
  while (pos + 8 <= buf.length) {
    const length = buf.readUInt32BE(pos), type = buf.toString("latin1", pos + 4, pos + 8);
    if (pos + 12 + length > buf.length) throw new Error(`${name}: chunk ${type} runs past the end`);
    const body = buf.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      if (![1, 2, 4, 8].includes(depth) || body[9] !== 3 || body[12] !== 0)
        throw new Error(`${name}: not an indexed, non-interlaced PNG`);
    } else if (type === "PLTE") {
      palette = [];
      for (let i = 0; i + 2 < body.length; i += 3) palette.push([body[i], body[i + 1], body[i + 2]]);
    } else if (type === "IDAT") {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  // Filters work on bytes; with fewer than 8 bits a pixel a byte holds several, high bits first.
  const stride = Math.ceil((width * depth) / 8);
  if (raw.length !== (stride + 1) * height) throw new Error(`${name}: image data of the wrong size`);
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x > 0 ? rows[y * stride + x - 1] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x > 0 && y > 0 ? rows[(y - 1) * stride + x - 1] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`${name}: unknown filter ${filter}`);
      rows[y * stride + x] = (v + predictor) & 0xff;
    }
  }
  const pixels = new Uint8Array(width * height);
  const perByte = 8 / depth, mask = (1 << depth) - 1;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + Math.floor(x / perByte)];
      pixels[y * width + x] = (byte >> ((perByte - 1 - (x % perByte)) * depth)) & mask;
    }
  return { width, height, pixels, palette };
}
