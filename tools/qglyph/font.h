// SPDX-License-Identifier: GPL-2.0-or-later
// A font read with FreeType (PCF/BDF bitmap fonts, or outline fonts at a pixel size),
// giving 1-bit glyphs by Big5 code or single byte.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qglyph {

struct Glyph {
  int left = 0;  // columns right of the pen
  int top = 0;   // rows above the baseline
  int width = 0, rows = 0;
  std::vector<std::uint8_t> ink;  // width * rows, 1 for ink
};

class Font {
 public:
  // Throws std::runtime_error naming the file when it cannot be read as a font.
  Font(const std::string& path, int pixel_size);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // code: lead << 8 | trail for a Big5 character, else a single byte. Empty when the font
  // has no glyph for it.
  std::optional<Glyph> glyph(std::uint16_t code) const;
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  const std::string& path() const { return path_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  int ascent_ = 0, descent_ = 0;
};

// The Unicode code point of a Big5 code or single byte, 0 when it has none.
std::uint32_t big5_to_unicode(std::uint16_t code);

}  // namespace qglyph
