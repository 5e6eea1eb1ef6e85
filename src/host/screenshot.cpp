// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots written through the safe writer, and indexed PNGs read through libpng.
#include "host/screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/png_bands.h"
#include "messages/messages.h"
#include "outfile/output_file.h"

namespace host {
namespace {

constexpr png_uint_32 kMaxSide = 4096;  // a reader for screenshots, not for any picture

// libpng reports through longjmp; the message is kept here for the one line we print.
struct PngErrors {
  char message[200] = {};
};

// libpng requires that an error handler never returns. The text is copied into PngErrors before
// the jump, cut to 199 characters if longer, because the jump abandons the frame that raised it.
void on_png_error(png_structp png, png_const_charp msg) {
  auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", msg ? msg : "libpng error");
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

struct Decoded {
  png_uint_32 width, height;
  int colour_type, bit_depth;
  png_colorp palette;
  int palette_count;
};

struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size, pos;
};

// Keeps pos <= size, so the subtraction cannot wrap: pos starts at 8 with size at least 8, and
// grows only by lengths that passed the check. With size 100 and pos 90, a request for 12 bytes
// exceeds the 10 left and ends the decoding through png_error.
void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (length > in->size - in->pos) png_error(png, "the file ends early");
  std::memcpy(out, in->data + in->pos, length);
  in->pos += length;
}

void decode_header(png_structp png, png_infop info, Decoded* d) {
  png_read_info(png, info);
  d->width = png_get_image_width(png, info);
  d->height = png_get_image_height(png, info);
  d->colour_type = png_get_color_type(png, info);
  d->bit_depth = png_get_bit_depth(png, info);
  d->palette = nullptr;
  d->palette_count = 0;
  // libpng owns the palette returned here, so it must be copied out before the read struct is
  // destroyed.
  if (d->colour_type == PNG_COLOR_TYPE_PALETTE)
    png_get_PLTE(png, info, &d->palette, &d->palette_count);
}

}  // namespace

std::string write_indexed_png(const std::string& path, int width, int height,
                              const std::uint8_t* indices, const std::vector<pc::Rgb>& palette,
                              bool flush_later, const host_output::Place* place) {
  // A pixel is one byte, so a palette entry past number 255 could never be named.
  if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256)
    return msg::trf("%s: cannot write an image of that size or palette", {path});
  std::vector<std::uint8_t> bytes;
  // The whole PNG is built in memory before the output is opened, so an encoding failure does not
  // touch the target.
  if (std::string why = encode_indexed_png(width, height, indices, palette.data(),
                                           static_cast<int>(palette.size()), &bytes);
      !why.empty())
    return msg::trf("%s: cannot write the screenshot: %s", {path, why});

  host_output::PendingFile out;
  if (std::string why = place ? out.open_at(*place) : out.open(path); !why.empty())
    return msg::trf("%s: cannot write the screenshot: %s", {path, why});
  // Returning from here on without a commit abandons the pending file, and an older file at path
  // stays as it was.
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) {
    int err = errno;  // the system's reason (a full disk, a size limit)
    return msg::trf("%s: cannot write the screenshot: %s",
                    {path, err != 0 ? std::string(std::strerror(err))
                                    : std::string(msg::tr("the file was cut short"))});
  }
  // Bytes may still sit in the stream's buffer after a full fwrite, so a write error can first
  // show at the commit.
  if (std::string why = flush_later ? out.commit_unflushed() : out.commit(); !why.empty())
    return msg::trf("%s: cannot write the screenshot: %s", {path, why});
  return {};
}

std::string write_screenshot(const std::string& path, const pc::Vga& vga, bool flush_later,
                             const host_output::Place* place) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(pc::Vga::kWidth) * pc::Vga::kHeight);
  vga.to_indexed(indices.data());
  std::vector<pc::Rgb> palette(16);
  for (int c = 0; c < 16; ++c) palette[static_cast<std::size_t>(c)] = vga.shown_colour(c);
  return write_indexed_png(path, pc::Vga::kWidth, pc::Vga::kHeight, indices.data(), palette,
                           flush_later, place);
}

IndexedImage decode_indexed_png(const std::uint8_t* data, std::size_t size,
                                const std::string& name) {
  IndexedImage out;
  // The size test comes first because png_sig_cmp reads 8 bytes; it also makes the starting
  // position of 8 below valid.
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    out.error = msg::trf("%s: not a PNG file", {name});
    return out;
  }
  MemoryInput input{data, size, 8};
  // libpng keeps a pointer to this, so it must outlive png. An empty message later means that
  // libpng reported nothing.
  PngErrors errors;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Decoded d{};
  // Made before setjmp and only filled after it, so a longjmp from libpng loses nothing.
  auto rows = std::make_unique<std::vector<std::uint8_t>>();
  // Both are changed after setjmp and read after a possible longjmp; without volatile their values
  // would then be indeterminate.
  volatile bool ok = false;
  const char* volatile refusal = nullptr;
  if (png && info) {
    // An error in any libpng call inside comes back here with a nonzero value and falls through to
    // the shared clean-up.
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_set_read_fn(png, &input, read_from_memory);
      png_set_sig_bytes(png, 8);
      // Must precede the header read, so that an oversized image is refused before its pixels are
      // allocated; the buffer stays within 4096 * 4096 bytes, 16 MiB.
      png_set_user_limits(png, kMaxSide, kMaxSide);
      decode_header(png, info, &d);
      if (d.colour_type != PNG_COLOR_TYPE_PALETTE || !d.palette) {
        refusal = msg::tr("not an indexed (palette) PNG");
      } else {
        // Unpacks 1, 2 and 4-bit pixels to a byte each without scaling, so they remain colour
        // numbers: a 4-bit byte 0x3A gives 3 and 10. Every row then takes exactly width bytes,
        // which the row offsets below rely on.
        if (d.bit_depth < 8) png_set_packing(png);
        // Each pass of an interlaced image adds its pixels to the rows the earlier ones began.
        const int passes = png_set_interlace_handling(png);
        // Applies the transformations asked for above, so it has to follow them and come before
        // the first row.
        png_read_update_info(png, info);
        rows->assign(static_cast<std::size_t>(d.width) * d.height, 0);
        for (int pass = 0; pass < passes; ++pass)
          for (png_uint_32 y = 0; y < d.height; ++y)
            png_read_row(png, rows->data() + static_cast<std::size_t>(y) * d.width, nullptr);
        // Set only after the last row of the last pass, so a file that breaks off midway gives an
        // error and no partial picture.
        ok = true;
      }
    }
  }
  if (ok) {
    out.width = static_cast<int>(d.width);
    out.height = static_cast<int>(d.height);
    for (int i = 0; i < d.palette_count; ++i)
      out.palette.push_back({d.palette[i].red, d.palette[i].green, d.palette[i].blue});
    out.indices = std::move(*rows);
  } else {
    out.error = name + ": " +
                (refusal ? static_cast<const char*>(refusal)
                         : (errors.message[0] ? errors.message : msg::tr("cannot read the PNG")));
  }
  // Success, refusal and libpng errors all end here. d.palette dangles afterwards, which is why
  // the colours were copied above.
  if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return out;
}

IndexedImage read_indexed_png(const std::string& path) {
  IndexedImage out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    out.error = msg::trf("%s: cannot open: %s", {path, std::strerror(errno)});
    return out;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart, and
  // it must be asked before fclose.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    out.error = msg::trf("%s: cannot read", {path});
    return out;
  }
  return decode_indexed_png(bytes.data(), bytes.size(), path);
}

}  // namespace host
