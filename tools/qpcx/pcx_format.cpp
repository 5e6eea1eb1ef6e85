// SPDX-License-Identifier: GPL-2.0-or-later
// Writing and reading the loaders' PCX form, field by field.
#include "pcx_format.h"

#include <stdexcept>

namespace qpcx {
namespace {

// Turns a Picture into PCX bytes and back. encode_pcx fills the header, then for each row spreads
// the colour numbers over four plane lines in one buffer and run-length codes that buffer;
// decode_pcx checks the header, expands each scan line into the same layout and gathers the bits
// into colour numbers again. Both take the plane order through plane_bit, and the file does not
// record it, so a reader must pass the order the writer used.
constexpr int kMaxRun = 63;

void put_u16le(std::string& s, std::size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The unsigned casts stop a negative char from filling the high bits; the outer cast then makes
// the word signed, so bytes FF FF give -1.
int get_i16le(const std::string& s, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(s[at]) |
                                   static_cast<unsigned char>(s[at + 1]) << 8);
}

// With kHighFirst, planes 0, 1, 2, 3 hold bits 3, 2, 1, 0.
int plane_bit(int plane, PlaneOrder order) {
  return order == PlaneOrder::kLowFirst ? plane : 3 - plane;
}

}  // namespace

std::string encode_pcx(const Picture& p, PlaneOrder order) {
  if (p.width < 1 || p.height < 1 || p.width > kMaxSide || p.height > kMaxSide)
    throw std::runtime_error("picture size " + std::to_string(p.width) + "x" +
                             std::to_string(p.height) + " cannot be written");
  // Adding 7 rounds up to whole bytes: 8 pixels take 1 byte, 9 take 2.
  int line = (p.width + 7) / 8;
  // Header fields not set below stay zero, among them the window's left and top at 4 and 6.
  std::string out(kHeaderBytes, '\0');
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length coding
  out[3] = 1;   // bits per pixel and plane
  // The window's right and bottom are the last pixel, not the size: a width of 320 is stored as
  // 319, and decode_pcx adds the 1 back.
  put_u16le(out, 8, p.width - 1);
  put_u16le(out, 10, p.height - 1);
  put_u16le(out, 12, 72);
  put_u16le(out, 14, 72);
  for (int i = 0; i < 16; ++i) {
    out[static_cast<std::size_t>(16 + 3 * i)] =
        static_cast<char>(p.palette[static_cast<std::size_t>(i)].r);
    out[static_cast<std::size_t>(17 + 3 * i)] =
        static_cast<char>(p.palette[static_cast<std::size_t>(i)].g);
    out[static_cast<std::size_t>(18 + 3 * i)] =
        static_cast<char>(p.palette[static_cast<std::size_t>(i)].b);
  }
  out[65] = 4;               // planes
  put_u16le(out, 66, line);  // bytes per plane line: exactly what the loaders take
  put_u16le(out, 68, 1);     // colour palette
  // Holds the four plane lines one after another. At 320 pixels a line is 40 bytes, so the buffer
  // has 160 and plane 2 starts at 80.
  std::vector<std::uint8_t> scan(static_cast<std::size_t>(4 * line));
  for (int y = 0; y < p.height; ++y) {
    // The bits below are only ever ORed in, so the last row has to be cleared first. This also
    // leaves the unused bits at the end of a plane line zero.
    std::fill(scan.begin(), scan.end(), 0);
    for (int plane = 0; plane < 4; ++plane) {
      int bit = plane_bit(plane, order);
      // The leftmost pixel is the top bit of its byte: x = 10 goes to byte 1 with mask 0x80 >> 2 =
      // 0x20.
      for (int x = 0; x < p.width; ++x)
        if (p.pixels[static_cast<std::size_t>(y * p.width + x)] >> bit & 1)
          scan[static_cast<std::size_t>(plane * line + x / 8)] |=
              static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
    // Runs may cross plane lines but never the end of the scan line.
    for (std::size_t i = 0; i < scan.size();) {
      std::size_t run = 1;
      while (i + run < scan.size() && run < kMaxRun && scan[i + run] == scan[i]) ++run;
      // A count byte has its two top bits set and the count in the low six, hence the limit of 63.
      // A lone byte from 0xC0 up would read as a count, so it is written as a run of one: C5
      // becomes C1 C5, while a lone 41 stays 41.
      if (run > 1 || scan[i] >= 0xC0) out += static_cast<char>(0xC0 | run);
      out += static_cast<char>(scan[i]);
      i += run;
    }
  }
  return out;
}

Picture decode_pcx(const std::string& bytes, PlaneOrder order) {
  if (bytes.size() < kHeaderBytes)
    throw std::runtime_error("shorter than its 128-byte header (" + std::to_string(bytes.size()) +
                             " bytes)");
  Picture p;
  // Both corners belong to the window, hence the + 1. Corners are signed, so a reversed window
  // gives a size below 1 and is refused.
  p.width = get_i16le(bytes, 8) - get_i16le(bytes, 4) + 1;
  p.height = get_i16le(bytes, 10) - get_i16le(bytes, 6) + 1;
  if (p.width < 1 || p.height < 1 || p.width > kMaxSide || p.height > kMaxSide)
    throw std::runtime_error("window gives a picture of " + std::to_string(p.width) + "x" +
                             std::to_string(p.height) + " pixels");
  for (int i = 0; i < 16; ++i)
    p.palette[static_cast<std::size_t>(i)] = {
        static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(16 + 3 * i)]),
        static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(17 + 3 * i)]),
        static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(18 + 3 * i)])};
  int line = (p.width + 7) / 8;
  p.pixels.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 0);
  std::vector<std::uint8_t> scan(static_cast<std::size_t>(4 * line));
  std::size_t at = kHeaderBytes;
  for (int y = 0; y < p.height; ++y) {
    // pos starts again with each scan line, while at runs on through the file.
    std::size_t pos = 0;
    while (pos < scan.size()) {
      if (at >= bytes.size())
        throw std::runtime_error("the data ends in scan line " + std::to_string(y));
      auto code = static_cast<std::uint8_t>(bytes[at++]);
      std::size_t count = 1;
      std::uint8_t value = code;
      if ((code & 0xC0) == 0xC0) {
        if (at >= bytes.size())
          throw std::runtime_error("the data ends in scan line " + std::to_string(y));
        // A count of zero (byte C0) takes its value byte and writes nothing; at has still moved
        // on, so the loop ends at the latest when the data does.
        count = code & 0x3F;
        value = static_cast<std::uint8_t>(bytes[at++]);
      }
      // What a run has left past the end of the scan line is dropped, and the next line starts
      // with a new code byte.
      for (; count > 0 && pos < scan.size(); --count) scan[pos++] = value;
    }
    for (int plane = 0; plane < 4; ++plane) {
      int bit = plane_bit(plane, order);
      // The pixels start at zero and each plane adds its own bit, so a colour number is complete
      // only after the fourth plane.
      for (int x = 0; x < p.width; ++x)
        if (scan[static_cast<std::size_t>(plane * line + x / 8)] & (0x80 >> (x & 7)))
          p.pixels[static_cast<std::size_t>(y * p.width + x)] |=
              static_cast<std::uint8_t>(1 << bit);
    }
  }
  return p;
}

}  // namespace qpcx
