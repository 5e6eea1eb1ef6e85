// SPDX-License-Identifier: GPL-2.0-or-later
// Indexed PNG chunks written here, zlib's deflate called on bands of rows, and the bands of
// the last image kept for the next.
#include "host/png_bands.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "host/helper_threads.h"

namespace host {
namespace {

// zlib's fastest level with its run-length strategy: a screen of 16 colours is long runs of
// one byte, which RLE finds as well as level 1's string matching does, for less work. RLE
// also refers back one byte at most, which is what lets a band stand on its own (below).
constexpr int kCompressionLevel = 1;
constexpr int kCompressionStrategy = Z_RLE;
constexpr int kRawDeflate = -15;  // a bare deflate stream: the zlib wrapper is ours
constexpr int kMemLevel = 8;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kColourTypeIndexed = 3;
// The zlib header: deflate with a 32 KB window, "fastest" (a multiple of 31 as a whole).
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
// A last, empty block of fixed codes: ends the deflate stream after the bands' blocks.
constexpr std::uint8_t kFinalBlock[2] = {0x03, 0x00};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

void put_u32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out->push_back(static_cast<std::uint8_t>(v >> shift));
}

// A whole chunk: length, type, data, CRC of type and data.
void put_chunk(std::vector<std::uint8_t>* out, const char* type, const std::uint8_t* data,
               std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  std::size_t typed = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + size);
  uLong crc = crc32(0L, out->data() + typed, static_cast<uInt>(4 + size));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// Rows as the file stores them: a filter byte (0, none) before each, at 4 bits a pixel when
// pack is set. False when pack is set and a pixel does not fit in 4 bits.
bool lay_out_rows(int width, int height, const std::uint8_t* indices, bool pack,
                  std::vector<std::uint8_t>* raw) {
  const auto w = static_cast<std::size_t>(width);
  const std::size_t stride = pack ? (w + 1) / 2 : w;
  raw->resize((stride + 1) * static_cast<std::size_t>(height));
  std::uint64_t high = 0;  // every pixel ORed: its high nibbles must stay clear
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const std::uint8_t* in = indices + y * w;
    std::uint8_t* out = raw->data() + y * (stride + 1);
    *out++ = 0;
    if (!pack) {
      std::memcpy(out, in, w);
      continue;
    }
    std::size_t x = 0;
    // Eight pixels at a time: byte k of v << 4 | v >> 8 is pixel k over pixel k + 1 once the
    // pixels fit in 4 bits; its even bytes, gathered, are the four packed ones in order.
    if constexpr (std::endian::native == std::endian::little) {
      for (; x + 8 <= w; x += 8) {
        std::uint64_t v;
        std::memcpy(&v, in + x, 8);
        high |= v;
        std::uint64_t pairs = (v << 4 | v >> 8) & 0x00ff00ff00ff00ffu;
        pairs = (pairs | pairs >> 8) & 0x0000ffff0000ffffu;
        const auto four = static_cast<std::uint32_t>(pairs | pairs >> 16);
        std::memcpy(out + x / 2, &four, 4);
      }
    }
    for (; x < w; ++x) {
      high |= in[x];
      if (x % 2 == 0)
        out[x / 2] = static_cast<std::uint8_t>(in[x] << 4);
      else
        out[x / 2] |= in[x] & 0x0f;
    }
  }
  return (high & 0xf0f0f0f0f0f0f0f0u) == 0;
}

struct Band {
  std::vector<std::uint8_t> chunk;  // its IDAT chunk, whole
  std::uint32_t adler = 1;          // of its raw rows
  std::size_t raw_size = 0;
  int before = -1;  // the raw byte before the band when it was compressed; -1: none
};

// A deflate state of its own for each thread that compresses bands, kept between images.
struct Compressor {
  z_stream z{};
  bool ready = false;
  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() {
    if (ready) deflateEnd(&z);
  }
  bool start() {
    if (!ready)
      ready = deflateInit2(&z, kCompressionLevel, Z_DEFLATED, kRawDeflate, kMemLevel,
                           kCompressionStrategy) == Z_OK;
    return ready;
  }
};

// The last image's bands. Snaps are taken one at a time; the lock is there for a screenshot
// taken from another thread.
struct BandCache {
  std::mutex lock;
  std::vector<std::unique_ptr<Compressor>> compressors;
  int width = 0, height = 0;
  bool packed = false;
  std::vector<std::uint8_t> raw, next_raw;
  std::vector<Band> bands;
};

BandCache& cache() {
  static BandCache c;
  return c;
}

// Compresses one band into its chunk. Z_RLE looks back one byte at most, and the window is
// given the byte that really comes before the band, so the band decodes right after any
// blocks that end in that byte; the sync flush ends it on a byte boundary, not the stream.
bool compress_band(z_stream* z, const std::uint8_t* data, std::size_t size, int before,
                   Band* band) {
  if (before < 0 ? deflateReset(z) != Z_OK : [&] {
        const Bytef byte = static_cast<Bytef>(before);
        return deflateSetDictionary(z, &byte, 1) != Z_OK;
      }())
    return false;
  std::vector<std::uint8_t>* chunk = &band->chunk;
  chunk->assign(8, 0);  // length and type, filled below
  std::memcpy(chunk->data() + 4, "IDAT", 4);
  z->next_in = const_cast<Bytef*>(data);
  z->avail_in = static_cast<uInt>(size);
  int status = Z_OK;
  do {
    std::size_t at = chunk->size();
    std::size_t room = std::max<std::size_t>(deflateBound(z, z->avail_in) + 16, 256);
    chunk->resize(at + room);
    z->next_out = chunk->data() + at;
    z->avail_out = static_cast<uInt>(room);
    status = deflate(z, Z_SYNC_FLUSH);
    chunk->resize(chunk->size() - z->avail_out);
  } while (status == Z_OK && (z->avail_in > 0 || z->avail_out == 0));
  if (status != Z_OK && status != Z_BUF_ERROR) return false;
  const std::size_t length = chunk->size() - 8;
  for (int k = 0; k < 4; ++k)
    (*chunk)[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(length >> (24 - 8 * k));
  uLong crc = crc32(0L, chunk->data() + 4, static_cast<uInt>(4 + length));
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk->push_back(static_cast<std::uint8_t>(crc >> shift));
  band->adler = static_cast<std::uint32_t>(adler32(1L, data, static_cast<uInt>(size)));
  band->raw_size = size;
  band->before = before;
  return true;
}

// Threads that compress the changed bands together: deflate is most of a snap's time, and
// bands do not depend on each other. The page has no threads.
#ifdef __EMSCRIPTEN__
constexpr unsigned kHelpers = 0;
#else
constexpr unsigned kHelpers = 5;
#endif
constexpr std::size_t kBandsForHelpers = 6;  // fewer changed bands are done here alone

HelperThreads* helpers() {
  static HelperThreads* threads =
      new HelperThreads(std::min(kHelpers, std::max(2u, std::thread::hardware_concurrency()) - 1));
  return threads;
}

// Compresses the bands numbered in todo; false when one could not be.
bool compress_bands(BandCache& c, const std::vector<std::size_t>& todo, std::size_t row_bytes) {
  HelperThreads* pool = todo.size() >= kBandsForHelpers && kHelpers > 0 ? helpers() : nullptr;
  const unsigned threads = 1 + (pool ? pool->count() : 0);
  while (c.compressors.size() < threads) c.compressors.push_back(std::make_unique<Compressor>());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const std::function<void(unsigned)> work = [&](unsigned thread) {
    Compressor* compressor = c.compressors[thread].get();
    if (!compressor->start()) {
      failed = true;
      return;
    }
    for (std::size_t i; !failed && (i = next++) < todo.size();) {
      const std::size_t b = todo[i];
      const std::size_t start = b * kPngBandRows * row_bytes;
      const std::size_t size = std::min(c.next_raw.size() - start, kPngBandRows * row_bytes);
      const int before = start == 0 ? -1 : c.next_raw[start - 1];
      try {
        if (!compress_band(&compressor->z, c.next_raw.data() + start, size, before, &c.bands[b]))
          failed = true;
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
  };
  if (pool)
    pool->run(work);
  else
    work(0);
  return !failed;
}

}  // namespace

std::string encode_indexed_png(int width, int height, const std::uint8_t* indices,
                               const pc::Rgb* palette, int colour_count,
                               std::vector<std::uint8_t>* out) {
  if (width <= 0 || height <= 0 || colour_count <= 0 || colour_count > 256)
    return "cannot write an image of that size or palette";
  BandCache& c = cache();
  std::lock_guard<std::mutex> hold(c.lock);
  bool packed = colour_count <= 16 && lay_out_rows(width, height, indices, true, &c.next_raw);
  if (!packed) lay_out_rows(width, height, indices, false, &c.next_raw);
  const bool same_layout = c.width == width && c.height == height && c.packed == packed;
  const std::size_t row_bytes = c.next_raw.size() / static_cast<std::size_t>(height);
  const std::size_t band_count =
      (static_cast<std::size_t>(height) + kPngBandRows - 1) / kPngBandRows;
  if (!same_layout) c.bands.assign(band_count, Band{});
  c.width = 0;  // until this image's bands are all in place

  std::vector<std::size_t> todo;
  for (std::size_t b = 0; b < band_count; ++b) {
    const std::size_t start = b * kPngBandRows * row_bytes;
    const std::size_t size = std::min(c.next_raw.size() - start, kPngBandRows * row_bytes);
    const int before = start == 0 ? -1 : c.next_raw[start - 1];
    const Band& band = c.bands[b];
    const bool unchanged = same_layout && band.before == before && band.raw_size == size &&
                           std::memcmp(c.raw.data() + start, c.next_raw.data() + start, size) == 0;
    if (!unchanged) todo.push_back(b);
  }
  if (!compress_bands(c, todo, row_bytes)) {
    c.compressors.clear();  // the next image starts from new deflate states
    return "the compressor failed (out of memory?)";
  }
  std::uint32_t adler = 1;
  for (const Band& band : c.bands)
    adler = static_cast<std::uint32_t>(
        adler32_combine(adler, band.adler, static_cast<z_off_t>(band.raw_size)));
  c.raw.swap(c.next_raw);
  c.width = width;
  c.height = height;
  c.packed = packed;

  out->clear();
  std::size_t total =
      sizeof kSignature + 3 * kChunkOverhead + 13 + 3 * 256 + 2 * kChunkOverhead + 8;
  for (const Band& band : c.bands) total += band.chunk.size();
  out->reserve(total);
  out->insert(out->end(), kSignature, kSignature + sizeof kSignature);
  std::vector<std::uint8_t> header;
  put_u32(&header, static_cast<std::uint32_t>(width));
  put_u32(&header, static_cast<std::uint32_t>(height));
  header.push_back(packed ? 4 : 8);
  header.push_back(kColourTypeIndexed);
  header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
  put_chunk(out, "IHDR", header.data(), header.size());
  std::uint8_t colours[3 * 256];
  for (int i = 0; i < colour_count; ++i) {
    colours[3 * i] = palette[i].r;
    colours[3 * i + 1] = palette[i].g;
    colours[3 * i + 2] = palette[i].b;
  }
  put_chunk(out, "PLTE", colours, 3 * static_cast<std::size_t>(colour_count));
  put_chunk(out, "IDAT", kZlibHeader, sizeof kZlibHeader);
  for (const Band& band : c.bands) out->insert(out->end(), band.chunk.begin(), band.chunk.end());
  std::uint8_t tail[6] = {kFinalBlock[0], kFinalBlock[1]};
  for (int k = 0; k < 4; ++k) tail[2 + k] = static_cast<std::uint8_t>(adler >> (24 - 8 * k));
  put_chunk(out, "IDAT", tail, sizeof tail);
  put_chunk(out, "IEND", nullptr, 0);
  return {};
}

}  // namespace host
