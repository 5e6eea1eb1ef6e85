// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a manifest given to verify --against: read whole or refused with a ToolError.
// Each set read compares equal to itself, and a DAT file of them is well-formed and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compare.h"
#include "dat_reader.h"
#include "dat_writer.h"
#include "manifest.h"
#include "tool_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qdiskset::Records records;
  records.path = "fuzz.json";
  try {
    qdiskset::read_manifest(std::string_view(reinterpret_cast<const char*>(data), size), &records);
  } catch (const qdiskset::ToolError&) {
    return 0;
  }
  std::vector<qdiskset::SetRecord> sets;
  for (const auto& [name, s] : records.sets) {
    if (!s.error.empty()) continue;
    if (!qdiskset::differences(s, s).empty()) std::abort();
    sets.push_back(s);
  }
  // Names that clash as games ("X" beside "X (installed)") are what dat leaves out.
  qdiskset::Records back;
  back.path = "back.dat";
  try {
    qdiskset::read_dat(qdiskset::dat_text(qdiskset::dat_header("fuzz", "", 0), sets), &back);
  } catch (const qdiskset::ToolError& e) {
    if (std::string_view(e.what()).find("a second game named") == std::string_view::npos)
      std::abort();
  }
  return 0;
}
