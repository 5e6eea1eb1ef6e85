// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the disk catalogue and naming the volume files it describes.
#include "install/catalogue.h"

#include <cstring>

// Keeps a catalogue as raw bytes and decodes each field on request, so CatalogueLoad has to fill
// the buffer before the accessors run. CatalogueRows checks the stored count against both the
// buffer and the loaded length; the size and extension accessors take a row unchecked, so callers
// stay below its result. VolumeDigits and VolumeTarget only build strings and do not touch the
// buffer.
void CatalogueLoad(DiskCatalogue* cat, const void* data, std::size_t length) {
  if (length > static_cast<std::size_t>(kCatalogueBytes)) length = kCatalogueBytes;
  std::memset(cat->bytes, 0, sizeof cat->bytes);
  if (length > 0) std::memcpy(cat->bytes, data, length);
  cat->length = static_cast<int>(length);
}

int CatalogueFileCount(const DiskCatalogue* cat) {
  return static_cast<std::int16_t>(ReadU16(cat->bytes + kCatFileCount));
}

bool CatalogueSplits(const DiskCatalogue* cat) {
  return ReadU16(cat->bytes + kCatSplitMark) == kSplitContinues;
}

std::uint32_t CatalogueSize(const DiskCatalogue* cat, int row) {
  return ReadU32(cat->bytes + kCatRows + kCatRowBytes * row + kRowSize);
}

const std::uint8_t* CatalogueExt(const DiskCatalogue* cat, int row) {
  return cat->bytes + kCatRows + kCatRowBytes * row + kRowExt;
}

int CatalogueRows(const DiskCatalogue* cat) {
  int count = CatalogueFileCount(cat);
  if (count <= 0) return 0;
  if (count > kMaxRows) return -1;
  // Three rows need 6 + 8 * 3 = 30 loaded bytes; with 29 the answer is -1.
  if (kCatRows + kCatRowBytes * count > cat->length) return -1;
  return count;
}

bool VolumeDigits(char* out, int volume_no) {
  out[0] = 0;
  if (volume_no < 0 || volume_no > 999) return false;
  int n = volume_no;
  out[0] = static_cast<char>('0' + n / 100);
  out[1] = static_cast<char>('0' + n / 10 % 10);
  out[2] = static_cast<char>('0' + n % 10);
  out[3] = 0;
  return true;
}

void VolumeTarget(char* out, const char* found, const std::uint8_t* ext) {
  std::size_t len = std::strlen(found);
  // "GAME.001" keeps "GAME."; extension bytes "E.X" then make it "GAME.EX".
  std::size_t keep = len >= kExtBytes ? len - kExtBytes : 0;
  std::memcpy(out, found, keep);
  std::size_t at = keep;
  for (int k = 0; k < kExtBytes && ext[k] != 0; ++k) {
    if (ext[k] == '.') continue;
    out[at++] = static_cast<char>(ext[k]);
  }
  out[at] = 0;
}
