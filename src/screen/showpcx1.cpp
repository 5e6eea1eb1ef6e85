// SPDX-License-Identifier: GPL-2.0-or-later
// The full-screen loader: decoded rows go straight into the four planes while the palette is
// black; the header's palette then shows the finished picture in one step.
#include <cstring>

#include "pc/alloc.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "screen/pictures.h"

unsigned char ps[kPcxHeaderBytes];
int GLenX = 0;

namespace {

constexpr int kPaletteOffset = 16;
constexpr int kScreenRowBytes = 80;
constexpr int kScreenRows = 480;
constexpr std::uint16_t kVideoSegment = 0xA000;
constexpr std::uint16_t kSequencer = 0x3C4, kGraphicsController = 0x3CE;
constexpr std::uint16_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;

int header_field(int offset) {  // a signed 16-bit little-endian field
  return static_cast<std::int16_t>(ps[offset] | ps[offset + 1] << 8);
}

}  // namespace

void al_pallet_set_all(const unsigned char* palette) {
  for (int i = 0; i < 16; ++i) {
    bgi::setpalette(i, i + 1);
    dos::outportb(kDacWriteIndex, static_cast<std::uint8_t>(i + 1));
    for (int k = 0; k < 3; ++k) dos::outportb(kDacData, palette[3 * i + k] >> 2);
  }
}

void Put1(int row, const unsigned char* line) {
  if (row < 0 || row >= kScreenRows) return;
  for (int p = 0; p < 4; ++p) {
    dos::outport(kSequencer, static_cast<std::uint16_t>((1 << p) << 8 | 2));
    dos::outport(kGraphicsController, static_cast<std::uint16_t>(p << 8 | 4));
    for (int i = 0; i < GLenX; ++i)
      dos::pokeb(kVideoSegment, static_cast<std::uint16_t>(row * kScreenRowBytes + i),
                 line[p * GLenX + i]);
  }
  // Leave the planes as the graphics layer expects them.
  dos::outport(kSequencer, 0x0F << 8 | 2);
  dos::outport(kGraphicsController, 0 << 8 | 4);
}

void Showpcx1(int /*x*/, int y, const char* name) {
  fbf = static_cast<unsigned char*>(dos::farmalloc(kPcxReadBuffer));
  if (!fbf) return;
  unsigned handle = FFileOpen(name, 1);
  if (handle == 0) {
    dos::farfree(fbf);
    fbf = nullptr;
    return;
  }
  // A file without a whole header is left alone like a missing one: screen and palette stay.
  if (FFileRead(handle, ps, kPcxHeaderBytes) != kPcxHeaderBytes) {
    FFileClose(handle);
    dos::farfree(fbf);
    fbf = nullptr;
    return;
  }
  FFileSeek(handle, 0, kPcxHeaderBytes);
  fbfp = kPcxReadBuffer;
  const unsigned char black[48] = {};
  al_pallet_set_all(black);
  bgi::setfillstyle(bgi::SOLID_FILL, 12);
  bgi::bar(0, 0, 639, 479);

  int width = header_field(8) - header_field(4) + 1;
  int height = header_field(10) - header_field(6) + 1;
  int file_line = width > 0 ? (width + 7) / 8 : 0;  // bytes of a plane line in the file
  // Columns past 639 are decoded and dropped: a plane line holds at most one screen row.
  GLenX = file_line < kScreenRowBytes ? file_line : kScreenRowBytes;
  unsigned char line[kPcxLineBuffer] = {};
  int scan = 4 * file_line;
  bool data_left = file_line > 0;
  for (int row = y; data_left && row < y + height && row < kScreenRows; ++row) {
    int pos = 0;
    while (pos < scan) {
      int code = Fgetc(handle);
      if (code < 0) break;
      int count = 1, value = code;
      if ((code & 0xC0) == 0xC0) {
        count = code & 0x3F;
        value = Fgetc(handle);
        if (value < 0) break;
      }
      for (; count > 0 && pos < scan; --count, ++pos) {  // a run stops at the scan line's end
        int plane = pos / file_line, column = pos % file_line;
        if (column < GLenX) line[plane * GLenX + column] = static_cast<unsigned char>(value);
      }
    }
    if (pos < scan) break;  // the data ended inside this row: it is left out
    Put1(row, line);
  }
  FFileClose(handle);
  dos::farfree(fbf);
  fbf = nullptr;
  al_pallet_set_all(ps + kPaletteOffset);
}
