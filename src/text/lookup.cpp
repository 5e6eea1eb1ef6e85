// SPDX-License-Identifier: GPL-2.0-or-later
// Record numbers of characters in their tables. The list is walked once per class into an
// index that gives, for every character, exactly the number the walk from the list's start
// would stop at: the first occurrence, with duplicates, CR and LF counted as the walk does.
#include <array>
#include <cstdint>

#include "text/chi.h"

namespace {

constexpr int kSymbolFirst = 0xA1, kSymbolLast = 0xA3;
constexpr int kStandardFirst = 0xA4, kStandardLast = 0xF9;
constexpr int kCr = 0x0D, kLf = 0x0A;

std::array<std::int16_t, 128> asc_index;
std::array<std::int16_t, (kSymbolLast - kSymbolFirst + 1) * 256> spc_index;
std::array<std::int16_t, (kStandardLast - kStandardFirst + 1) * 256> std_index;
ChiCounts counts{};
const unsigned char* indexed_list = nullptr;
std::int32_t indexed_size = -1;

std::int16_t as_record(int counter) {
  return static_cast<std::int16_t>(counter > 0x7FFF ? 0x7FFF : counter);
}

// The single-byte walk: any byte of 0x80 or more starts a two-byte entry.
int index_single_bytes(const unsigned char* list, std::int32_t size) {
  int counter = 0;
  for (std::int32_t pos = 0; pos < size;) {
    int b = list[pos];
    if (b >= 0x80) {
      pos += 2;
      continue;
    }
    if (asc_index[b] < 0) asc_index[b] = as_record(counter);
    if (b != kCr && b != kLf) ++counter;
    ++pos;
  }
  return counter;
}

// The two-byte walk of one class: its entries are compared and counted, the other class's
// entries are stepped over whole, every other byte singly.
int index_double_bytes(const unsigned char* list, std::int32_t size, int first, int last,
                       int other_first, int other_last, std::int16_t* index) {
  int counter = 0;
  for (std::int32_t pos = 0; pos < size;) {
    int b = list[pos];
    if (b >= first && b <= last) {
      if (pos + 1 < size) {  // a lead byte at the very end has no trail to match
        std::int16_t& slot = index[(b - first) * 256 + list[pos + 1]];
        if (slot < 0) slot = as_record(counter);
      }
      ++counter;
      pos += 2;
    } else if (b >= other_first && b <= other_last) {
      pos += 2;
    } else {
      ++pos;
    }
  }
  return counter;
}

void ensure_index() {
  if (indexed_list != buf || indexed_size != size1) IndexChi();
}

}  // namespace

void IndexChi() {
  asc_index.fill(-1);
  spc_index.fill(-1);
  std_index.fill(-1);
  indexed_list = buf;
  indexed_size = size1;
  std::int32_t size = buf ? size1 : 0;
  counts.asc = index_single_bytes(buf, size);
  counts.spc = index_double_bytes(buf, size, kSymbolFirst, kSymbolLast, kStandardFirst,
                                  kStandardLast, spc_index.data());
  counts.std = index_double_bytes(buf, size, kStandardFirst, kStandardLast, kSymbolFirst,
                                  kSymbolLast, std_index.data());
}

ChiCounts CountChi() {
  ensure_index();
  return counts;
}

int AscTrans(int c) {
  ensure_index();
  c &= 0xFF;
  return c < 0x80 ? asc_index[c] : -1;
}

int SpcTrans(int lead, int trail) {
  ensure_index();
  lead &= 0xFF;
  if (lead < kSymbolFirst || lead > kSymbolLast) return -1;
  return spc_index[(lead - kSymbolFirst) * 256 + (trail & 0xFF)];
}

int StdTrans(int lead, int trail) {
  ensure_index();
  lead &= 0xFF;
  if (lead < kStandardFirst || lead > kStandardLast) return -1;
  return std_index[(lead - kStandardFirst) * 256 + (trail & 0xFF)];
}
