// SPDX-License-Identifier: GPL-2.0-or-later
// Machine files both ways: any bytes read as one either fail with one line or give entries
// that are written and read back unchanged; any values (the input cut at zero bytes) are
// written and read back exactly, one line each.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/machine_file_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<host::MachineFileEntry> entries, again;
  std::string error;
  if (host::parse_machine_file(text, &entries, &error)) {
    std::string written = host::machine_file_text(entries);
    if (!host::parse_machine_file(written, &again, &error) || again != entries) __builtin_trap();
    if (host::machine_file_text(again) != written) __builtin_trap();
  } else if (error.empty() || error.find('\n') != std::string::npos) {
    __builtin_trap();
  }

  entries.clear();
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t zero = text.find('\0', start);
    if (zero == std::string_view::npos) zero = text.size();
    entries.push_back({"soundfont", std::string(text.substr(start, zero - start))});
    start = zero + 1;
  }
  std::string written = host::machine_file_text(entries);
  if (!host::parse_machine_file(written, &again, &error) || again != entries) __builtin_trap();
  std::size_t lines = 0;
  for (char c : written) lines += c == '\n';
  if (lines != entries.size() + 1) __builtin_trap();  // and the format line
  return 0;
}
