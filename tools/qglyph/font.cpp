// SPDX-License-Identifier: GPL-2.0-or-later
// FreeType access: raw Big5 charmaps are used as they are, Unicode ones through iconv.
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <cstdlib>
#include <stdexcept>

namespace qglyph {

// Opens a font, sets its size and character map, and turns its glyphs into bitmaps of one byte per
// pixel. Impl owns the FreeType library and face, and its destructor releases the face first,
// because ending the library would free it too. The constructor notes whether the map is Unicode;
// glyph() then converts the Big5 code through iconv or uses it directly. Calls to glyph() on one
// Font share the face's glyph slot, so each copies its result out.
struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool unicode = false;
  ~Impl() {  // also when the constructor fails half way
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::uint32_t big5_to_unicode(std::uint16_t code) {
  if (code < 0x80) return code;
  // Naming the byte order keeps iconv from writing a byte order mark before the character.
  iconv_t cd = iconv_open("UTF-32LE", "BIG5");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  unsigned char out[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inleft = 2, outleft = sizeof out;
  std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  // Exactly one character, four bytes, must have come out. For A440h they are 00 4E 00 00, which
  // gives 4E00h.
  if (r == static_cast<std::size_t>(-1) || outleft != sizeof out - 4) return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
}

Font::Font(const std::string& path, int pixel_size) : impl_(new Impl), path_(path) {
  if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType cannot start");
  if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0)
    throw std::runtime_error(path + ": not a font FreeType can read");
  FT_Face f = impl_->face;
  if (f->num_fixed_sizes > 0 && !FT_IS_SCALABLE(f)) {
    // Takes the strike nearest in height; on a tie the earlier one stays.
    int best = 0;
    for (int i = 1; i < f->num_fixed_sizes; ++i)
      if (std::abs(f->available_sizes[i].height - pixel_size) <
          std::abs(f->available_sizes[best].height - pixel_size))
        best = i;
    FT_Select_Size(f, best);
  } else if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
    throw std::runtime_error(path + ": cannot be set to " + std::to_string(pixel_size) + " pixels");
  }
  // FreeType selects a Unicode map on opening when the face has one.
  if (f->charmap && f->charmap->encoding == FT_ENCODING_UNICODE) {
    impl_->unicode = true;
  } else if (f->num_charmaps > 0) {
    FT_Set_Charmap(f, f->charmaps[0]);  // the raw Big5 map of an ETen-style font
    impl_->unicode = f->charmaps[0]->encoding == FT_ENCODING_UNICODE;
  } else {
    throw std::runtime_error(path + ": the font has no character map");
  }
  // The metrics are in 64ths of a pixel, and the descender is negative below the baseline: 832
  // gives an ascent of 13, -128 a descent of 2.
  ascent_ = static_cast<int>(f->size->metrics.ascender >> 6);
  descent_ = static_cast<int>(-(f->size->metrics.descender >> 6));
}

Font::~Font() = default;

std::optional<Glyph> Font::glyph(std::uint16_t code) const {
  FT_Face f = impl_->face;
  FT_ULong key = impl_->unicode ? big5_to_unicode(code) : code;
  if (key == 0) return std::nullopt;
  FT_UInt index = FT_Get_Char_Index(f, key);
  // Index 0 is the font's missing-glyph shape, not a character.
  if (index == 0) return std::nullopt;
  if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
    return std::nullopt;
  const FT_Bitmap& bm = f->glyph->bitmap;
  Glyph g;
  g.left = f->glyph->bitmap_left;
  g.top = f->glyph->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.ink.assign(static_cast<std::size_t>(g.width * g.rows), 0);
  for (int r = 0; r < g.rows; ++r) {
    // Rows are pitch bytes apart, which padding can make more than the pixels need.
    const unsigned char* row = bm.buffer + r * bm.pitch;
    for (int c = 0; c < g.width; ++c) {
      // Mono rows hold eight pixels a byte, leftmost in the high bit: column 10 is bit 20h of byte
      // 1.
      bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] & (0x80 >> (c & 7))) != 0
                                                    : row[c] >= 128;
      g.ink[static_cast<std::size_t>(r * g.width + c)] = on;
    }
  }
  return g;
}

}  // namespace qglyph
