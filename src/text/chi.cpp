// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing mixed Big5 and single-byte strings from the glyph tables through image blocks.
#include <cstdint>
#include <cstring>

#include "pc/graphics.h"
#include "pc/screen_text.h"
#include "text/chi.h"

namespace {

constexpr int kCellHeight = 15;
constexpr int kSkip = 4;  // the record header
constexpr int kScratchBytes = 200;

// Shared by all glyph drawing; nothing is allocated while text is drawn.
unsigned char P_buff[kScratchBytes];
unsigned char P_buff1[kScratchBytes];

// A record for characters that are not in the list (or whose table is too short): no ink,
// so the cell shows the background form of the colours.
const unsigned char kBlankRecord[kGlyphRecordBytes] = {};

const unsigned char* record_of(const unsigned char* table, std::uint32_t table_bytes, int record) {
  if (!table || record < 0) return kBlankRecord;
  std::uint32_t start = static_cast<std::uint32_t>(record) * kGlyphRecordBytes;
  if (start + kGlyphRecordBytes > table_bytes) return kBlankRecord;
  return table + start;
}

// Planes the display has, as colour-bit values, highest first.
int plane_bits(int* bits) {
  int max = bgi::getmaxcolor();
  int n = max >= 15 ? 4 : max >= 7 ? 3 : max >= 3 ? 2 : 1;
  for (int i = 0; i < n; ++i) bits[i] = 1 << (n - 1 - i);
  return n;
}

}  // namespace

void _Put_Pic(int x, int y, int width, int height, int skip, const unsigned char* record, int ink,
              int background) {
  unsigned size = bgi::imagesize(0, 0, width, height);
  if (width < 1 || height < 1 || size > kScratchBytes) return;
  int bits[4];
  int planes = plane_bits(bits);
  std::memset(P_buff, 0, size);
  std::memset(P_buff1, 0, size);
  unsigned char* blocks[2] = {P_buff, P_buff1};
  for (unsigned char* block : blocks) {
    block[0] = static_cast<unsigned char>((width - 1) & 0xFF);
    block[1] = static_cast<unsigned char>((width - 1) >> 8);
    block[2] = static_cast<unsigned char>((height - 1) & 0xFF);
    block[3] = static_cast<unsigned char>((height - 1) >> 8);
  }
  int row_bytes = (width + 7) / 8;
  bool background_everywhere = background == 16;
  int out = 4;
  for (int row = 0; row < height; ++row) {
    for (int p = 0; p < planes; ++p) {
      int m = bits[p];
      for (int b = 0; b < row_bytes; ++b, ++out) {
        unsigned char g = record[skip + row * row_bytes + b];
        P_buff[out] = (ink & m) ? g : 0;
        P_buff1[out] =
            ((background & m) || background_everywhere) ? static_cast<unsigned char>(~g) : 0;
      }
    }
  }
  bool and_background = background == 16 || ((ink == 31 || background == 15) && ink != 5);
  bgi::putimage(x, y, P_buff1, and_background ? bgi::AND_PUT : bgi::COPY_PUT);
  bgi::putimage(x, y, P_buff, bgi::OR_PUT);
}

void Chi(const char* s, int x, int y, int ink, int background) {
  const int left = x;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    unsigned c = *p;
    if (c <= 0x80) {
      ++p;
      if (c == 0x0D || c == 0x0A) continue;
      _Put_Pic(x, y, 8, kCellHeight, kSkip, record_of(PicBuf1, PicLen1, AscTrans(c)), ink,
               background);
      x += 8;
      continue;
    }
    unsigned trail = p[1];
    if (trail == 0) break;  // a lead byte right before the end: nothing more to draw
    p += 2;
    if (c >= 0xA1 && c <= 0xA3) {
      _Put_Pic(x, y, 16, kCellHeight, kSkip, record_of(PicBuf2, PicLen2, SpcTrans(c, trail)), ink,
               background);
      x += 16;
    } else if (c >= 0xA4 && c <= 0xF9) {
      _Put_Pic(x, y, 16, kCellHeight, kSkip, record_of(PicBuf3, PicLen3, StdTrans(c, trail)), ink,
               background);
      x += 16;
    }
  }
  // What was drawn, for a host that offers the screen as text.
  pc::report_drawn_text(s, left, y, x - left, kCellHeight, ink, background);
}
