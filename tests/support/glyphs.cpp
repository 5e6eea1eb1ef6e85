// SPDX-License-Identifier: GPL-2.0-or-later
// Glyph tables for tests, held in static storage for the program's far pointers.
#include "support/glyphs.h"

#include <fstream>
#include <sstream>

#include "text/chi.h"

namespace qtest {
namespace {

// Holds four glyph byte strings and points the program's table variables straight into them. Tests
// supply the bytes through set_glyph_tables, either read from the files in a directory or crafted
// with glyph_table. As the program's pointers borrow this storage, they stay good only until the
// next set_glyph_tables call.
std::string word_bytes, asc_bytes, spc_bytes, std_bytes;

// An empty table becomes a null pointer, paired with a length of 0.
unsigned char* data_of(std::string& s) {
  return s.empty() ? nullptr : reinterpret_cast<unsigned char*>(s.data());
}

// On a failed open, out is left as it was.
bool slurp(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

std::string demo_start_dir() {
  return std::string(QUORVEX_BINARY_DIR) + "/demo/start";
}

std::vector<std::string> demo_media(const std::string& hd_dir) {
  std::string f = std::string(QUORVEX_BINARY_DIR) + "/demo/floppies/";
  return {"--floppy", "A=" + f + "disk1.img," + f + "disk2.img," + f + "disk3.img", "--hd",
          "C=" + hd_dir};
}

void set_glyph_tables(const std::string& word, const std::string& asc, const std::string& spc,
                      const std::string& std_table) {
  word_bytes = word, asc_bytes = asc, spc_bytes = spc, std_bytes = std_table;
  PicBuf1 = data_of(asc_bytes);
  PicBuf2 = data_of(spc_bytes);
  PicBuf3 = data_of(std_bytes);
  buf = data_of(word_bytes);
  size1 = static_cast<std::int32_t>(word_bytes.size());
  PicLen1 = static_cast<std::uint32_t>(asc_bytes.size());
  PicLen2 = static_cast<std::uint32_t>(spc_bytes.size());
  PicLen3 = static_cast<std::uint32_t>(std_bytes.size());
  // IndexChi runs last, once the list, the tables and their sizes are all in place.
  IndexChi();
}

bool load_glyph_files(const std::string& dir) {
  // All four files are read into locals first, so a missing one leaves the tables in use
  // untouched.
  std::string w, a, s, t;
  if (!slurp(dir + "/word", w) || !slurp(dir + "/asc.1", a) || !slurp(dir + "/spc.1", s) ||
      !slurp(dir + "/std.1", t))
    return false;
  set_glyph_tables(w, a, s, t);
  return true;
}

std::string glyph_table(int records, unsigned char (*fill)(int record)) {
  std::string t;
  for (int i = 0; i < records; ++i) {
    // The first 4 bytes of each record stay zero; only the bytes after them take the fill value.
    std::string rec(kGlyphRecordBytes, '\0');
    for (int b = 4; b < kGlyphRecordBytes; ++b)
      rec[static_cast<std::size_t>(b)] = static_cast<char>(fill(i));
    t += rec;
  }
  return t;
}

}  // namespace qtest
