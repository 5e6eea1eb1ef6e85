// SPDX-License-Identifier: GPL-2.0-or-later
// The placed loader: each row becomes a one-row image block put with putimage, so the file's
// first plane gives colour bit 3; the palette is left alone.
#include "pc/graphics.h"
#include "pc/stdio.h"
#include "screen/pictures.h"

namespace {

int field(const unsigned char* header, int offset) {  // a signed 16-bit little-endian field
  return static_cast<std::int16_t>(header[offset] | header[offset + 1] << 8);
}

}  // namespace

void Showpcx3(int x, int y, const char* name) {
  dos::FILE* fp = dos::fopen(name, "rb");
  if (!fp) return;
  unsigned char header[kPcxHeaderBytes];
  for (unsigned char& b : header) {
    int c = dos::fgetc(fp);
    if (c == dos::kEof) {  // shorter than its header: nothing is drawn
      dos::fclose(fp);
      return;
    }
    b = static_cast<unsigned char>(c);
  }
  int width = field(header, 8) - field(header, 4) + 1;
  int height = field(header, 10) - field(header, 6) + 1;
  int line = (width + 7) / 8;
  // The block buffer holds 4 + 326 bytes: a wider picture could not be put anywhere anyway.
  if (width <= 0 || height <= 0 || 4 + 4 * line > kPcxLineBuffer) {
    dos::fclose(fp);
    return;
  }
  unsigned char block[kPcxLineBuffer];
  block[0] = static_cast<unsigned char>((width - 1) & 0xFF);
  block[1] = static_cast<unsigned char>((width - 1) >> 8);
  block[2] = 0;
  block[3] = 0;
  int scan = 4 * line;
  for (int row = 0; row < height; ++row) {
    int pos = 0;
    while (pos < scan) {
      int code = dos::fgetc(fp);
      if (code == dos::kEof) {
        dos::fclose(fp);
        return;
      }
      int count = 1, value = code;
      if ((code & 0xC0) == 0xC0) {
        count = code & 0x3F;
        value = dos::fgetc(fp);
        if (value == dos::kEof) {
          dos::fclose(fp);
          return;
        }
      }
      for (; count > 0 && pos < scan; --count) block[4 + pos++] = static_cast<unsigned char>(value);
    }
    bgi::putimage(x, y + row, block, bgi::COPY_PUT);
  }
  dos::fclose(fp);
}
