// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as an encoded floppy image of each format libdsk decodes for the program: the
// first byte picks the format, whose signature is put before the rest. libdsk runs in its
// child process as for the program (it dies on some damaged CopyQM images, which must come
// back as a refusal); a decoded image is a FAT floppy and opens as a medium.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fat/boot_sector.h"
#include "images/floppy_decoder.h"
#include "images/format.h"
#include "pc/media/fat_image.h"

namespace {

struct Signature {
  images::Format format;
  const char* bytes;
  std::size_t size;
};
const Signature kSignatures[] = {
    {images::Format::kImageDisk, "IMD ", 4},
    {images::Format::kTeleDisk, "TD\0", 3},
    {images::Format::kTeleDisk, "td\0", 3},
    {images::Format::kCopyQm, "CQ\x14", 3},
    {images::Format::kApriDisk, "ACT Apricot disk image\x1a\x04", 24},
    {images::Format::kCpcDsk, "MV - CPC", 8},
    {images::Format::kCpcExtendedDsk, "EXTENDED CPC DSK", 16},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Signature& s = kSignatures[data[0] % (sizeof kSignatures / sizeof kSignatures[0])];
  std::vector<std::uint8_t> file(s.bytes, s.bytes + s.size);
  // A seed that starts with its own signature keeps it once.
  std::size_t from =
      size - 1 >= s.size && std::memcmp(data + 1, s.bytes, s.size) == 0 ? 1 + s.size : 1;
  file.insert(file.end(), data + from, data + size);
  if (images::format_of(file.data(), file.size()) != s.format) return 0;
  std::vector<std::uint8_t> raw;
  std::string error;
  if (!images::decode_floppy(file, s.format, &raw, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  fat::Layout layout;
  if (!fat::read_layout(raw.data(), raw.size(), &layout).empty()) __builtin_trap();
  auto medium = pc::make_fat_image(std::move(raw), "fuzz");
  std::vector<pc::DirEntry> root;
  medium->list({}, &root);
  return 0;
}
