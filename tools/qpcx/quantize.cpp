// SPDX-License-Identifier: GPL-2.0-or-later
// libimagequant gives ordinary colours first and fixed ones last; they are put in place here.
#include "quantize.h"

#include <libimagequant.h>

#include <algorithm>
#include <stdexcept>

namespace qpcx {

// Lets libimagequant choose up to 16 colours and remap the image to them, then renumbers the
// result so that each fixed colour sits at the number asked for. The library's objects are
// released before the renumbering, which works on copies of the palette and pixels alone.
Picture quantize(const RgbaImage& image, const std::map<int, Rgb>& fixed, float dither) {
  liq_attr* attr = liq_attr_create();
  if (!attr) throw std::runtime_error("libimagequant cannot start");
  liq_set_max_colors(attr, 16);
  liq_image* img = liq_image_create_rgba(attr, image.rgba.data(), image.width, image.height, 0);
  if (!img) {
    liq_attr_destroy(attr);
    throw std::runtime_error("libimagequant refuses the image");
  }
  for (const auto& [index, c] : fixed)
    liq_image_add_fixed_color(img, liq_color{c.r, c.g, c.b, 255});
  liq_result* res = nullptr;
  if (liq_image_quantize(img, attr, &res) != LIQ_OK) {
    liq_image_destroy(img);
    liq_attr_destroy(attr);
    throw std::runtime_error("libimagequant cannot quantize the image");
  }
  liq_set_dithering_level(res, dither);
  Picture p;
  p.width = image.width;
  p.height = image.height;
  p.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  // The dithering level has to be set before this call, as the remapping applies it.
  liq_write_remapped_image(res, img, p.pixels.data(), p.pixels.size());
  // Fetched after the remapping, which may still adjust the palette, so that the colours match the
  // pixels written.
  const liq_palette* pal = liq_get_palette(res);
  // The palette belongs to res and goes with it, so the colours are copied out first.
  std::vector<Rgb> colours;
  for (unsigned i = 0; i < pal->count; ++i)
    colours.push_back({pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
  liq_result_destroy(res);
  liq_image_destroy(img);
  liq_attr_destroy(attr);

  // Each fixed colour goes to its number; the others fill the free numbers in order.
  std::array<int, 256> to_number;
  to_number.fill(0);
  std::array<bool, 16> taken{};
  // Marks library entries already given a number, so two numbers fixed at the same colour do not
  // claim the same entry.
  std::vector<bool> placed(colours.size(), false);
  for (const auto& [index, c] : fixed) {
    for (std::size_t k = 0; k < colours.size(); ++k)
      if (!placed[k] && colours[k] == c) {
        to_number[k] = index;
        placed[k] = true;
        break;
      }
    // The number is reserved and its colour set even when no library entry matched it.
    taken[static_cast<std::size_t>(index)] = true;
    p.palette[static_cast<std::size_t>(index)] = c;
  }
  int next = 0;
  // With 0 and 2 fixed, the other entries go to 1, 3, 4 and so on, in the library's order.
  for (std::size_t k = 0; k < colours.size(); ++k) {
    if (placed[k]) continue;
    while (next < 16 && taken[static_cast<std::size_t>(next)]) ++next;
    if (next >= 16) throw std::logic_error("more than 16 colours from libimagequant");
    to_number[k] = next;
    taken[static_cast<std::size_t>(next)] = true;
    p.palette[static_cast<std::size_t>(next)] = colours[k];
  }
  // Until here the pixels hold the library's indexes; the table must be complete before they are
  // replaced.
  for (auto& px : p.pixels) px = static_cast<std::uint8_t>(to_number[px]);
  return p;
}

}  // namespace qpcx
