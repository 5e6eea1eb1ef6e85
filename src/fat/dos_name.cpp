// SPDX-License-Identifier: GPL-2.0-or-later
// DOS 8.3 names, Big5 characters in them, and their host form.
#include "fat/dos_name.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>

namespace fat {
namespace {

// The host's names are UTF-8; the program's Big5. glibc's CP950 is the same converter as
// its BIG5 (identical over every byte pair), and BIG5-HKSCS adds Hong Kong characters and
// maps some codes differently from what a Traditional-Chinese DOS stored.
constexpr const char* kDosCharset = "BIG5";
constexpr const char* kHostCharset = "UTF-8";

// An 8.3 name is at most 12 bytes; its UTF-8 form at most 1.5 times that.
constexpr std::size_t kMaxHostNameBytes = 18;

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Each single-byte character through fold; Big5 characters stay as they are.
std::string fold_dos(std::string_view text, char (*fold)(char)) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = name_char_bytes(text, i);
    if (n == 1)
      out += fold(text[i]);
    else
      out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A strict iconv conversion: nothing when any byte does not convert.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (open()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> convert(std::string_view in) {
    if (!open()) return std::nullopt;  // no converter: only ASCII names exist
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 2 + 8, '\0');
    char* from = const_cast<char*>(in.data());
    std::size_t from_left = in.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    if (::iconv(cd_, &from, &from_left, &to, &to_left) != 0 || from_left != 0) return std::nullopt;
    if (::iconv(cd_, nullptr, nullptr, &to, &to_left) != 0) return std::nullopt;
    out.resize(out.size() - to_left);
    return out;
  }

 private:
  bool open() const { return cd_ != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)); }
  iconv_t cd_;
};

std::optional<std::string> big5_to_utf8(std::string_view big5) {
  thread_local Converter c(kHostCharset, kDosCharset);
  return c.convert(big5);
}

std::optional<std::string> utf8_to_big5(std::string_view utf8) {
  thread_local Converter c(kDosCharset, kHostCharset);
  return c.convert(utf8);
}

// Splits at the last dot; a leading dot never starts an extension. A dot is never a Big5
// trail byte, so the last dot byte is the last dot character.
void split(std::string_view text, std::string_view* base, std::string_view* ext, bool* dot) {
  std::size_t d = text.rfind('.');
  *dot = d != std::string_view::npos && d > 0;
  *base = *dot ? text.substr(0, d) : text;
  *ext = *dot ? text.substr(d + 1) : std::string_view{};
}

bool all_allowed(std::string_view part, bool wildcards) {
  for (std::size_t i = 0; i < part.size();) {
    std::size_t n = name_char_bytes(part, i);
    char c = part[i];
    if (n == 1 && !is_name_char(c) && !(wildcards && (c == '*' || c == '?'))) return false;
    i += n;
  }
  return true;
}

// The longest start of part that holds at most max bytes and no half character.
std::string_view cut(std::string_view part, std::size_t max) {
  std::size_t end = 0;
  while (end < part.size()) {
    std::size_t n = name_char_bytes(part, end);
    if (end + n > max) break;
    end += n;
  }
  return part.substr(0, end);
}

// A name as a directory stores it: base of 1-8 bytes, extension of 0-3, no dot without an
// extension, only name characters, not a device.
bool is_stored_form(std::string_view name) {
  std::string_view base, ext;
  bool dot = false;
  split(name, &base, &ext, &dot);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot && ext.empty())) return false;
  if (!all_allowed(base, false) || !all_allowed(ext, false)) return false;
  return !is_device_name(upper_dos(name));
}

}  // namespace

bool is_name_char(char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool is_big5_lead(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

bool is_big5_trail(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

std::size_t name_char_bytes(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && is_big5_lead(static_cast<unsigned char>(text[at])) &&
                 is_big5_trail(static_cast<unsigned char>(text[at + 1]))
             ? 2
             : 1;
}

std::string upper_dos(std::string_view text) {
  return fold_dos(text, upper);
}

std::string lower_dos(std::string_view text) {
  return fold_dos(text, lower);
}

std::string ascii_upper(std::string s) {
  for (char& c : s) c = upper(c);
  return s;
}

std::string ascii_lower(std::string s) {
  for (char& c : s) c = lower(c);
  return s;
}

bool is_device_name(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"NUL",  "CON",  "PRN",  "AUX",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  std::string_view base = name.substr(0, name.find('.'));
  for (std::string_view d : kDevices)
    if (base == d) return true;
  return false;
}

std::optional<DosName> normalize_component(std::string_view text, bool wildcards) {
  std::string_view base, ext;
  bool dot = false;
  split(text, &base, &ext, &dot);
  if (base.empty() || !all_allowed(base, wildcards) || !all_allowed(ext, wildcards))
    return std::nullopt;
  if (dot && ext.empty()) dot = false;  // "NAME." is "NAME"
  DosName out = upper_dos(cut(base, 8));
  if (dot) out += '.' + upper_dos(cut(ext, 3));
  return out;
}

std::optional<DosName> host_name_as_dos(std::string_view host_name) {
  if (host_name.empty() || host_name.size() > kMaxHostNameBytes) return std::nullopt;
  std::string big5(host_name);
  if (!is_ascii(host_name)) {
    auto converted = utf8_to_big5(host_name);
    // Only a name that comes back as itself: two host names never share one DOS name.
    if (!converted || big5_to_utf8(*converted) != host_name) return std::nullopt;
    big5 = std::move(*converted);
  }
  if (!is_stored_form(big5)) return std::nullopt;
  return upper_dos(big5);
}

std::string dos_name_as_host(const DosName& name) {
  if (is_ascii(name)) return name;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t n = name_char_bytes(name, i);
    if (n == 1 && static_cast<unsigned char>(name[i]) >= 0x80) return {};  // half a character
    i += n;
  }
  auto host = big5_to_utf8(name);
  if (!host || utf8_to_big5(*host) != name) return {};
  return *host;
}

FcbName to_fcb(std::string_view dos_name) {
  FcbName f;
  f.fill(' ');
  std::string upper_name = upper_dos(dos_name);
  std::string_view name = upper_name, base = name, ext;
  if (name != "." && name != "..") {
    std::size_t d = name.rfind('.');
    if (d != std::string_view::npos) {
      base = name.substr(0, d);
      ext = name.substr(d + 1);
    }
  }
  auto fill = [&](std::string_view part, std::size_t at, std::size_t len) {
    for (std::size_t i = 0; i < len && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < len; ++j) f[at + j] = '?';
        return;
      }
      f[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return f;
}

DosName from_fcb(const FcbName& fcb) {
  DosName out;
  for (int i = 0; i < 8 && fcb[i] != ' '; ++i) out += fcb[i];
  if (fcb[8] != ' ') {
    out += '.';
    for (int i = 8; i < 11 && fcb[i] != ' '; ++i) out += fcb[i];
  }
  return out;
}

bool fcb_matches(const FcbName& pattern, const FcbName& name) {
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

bool is_valid_entry_name(const FcbName& stored) {
  FcbName name = stored;
  if (static_cast<unsigned char>(name[0]) == 0x05) name[0] = static_cast<char>(0xE5);
  auto part_ok = [](std::string_view part) {
    bool padding = false;
    for (std::size_t i = 0; i < part.size();) {
      std::size_t n = name_char_bytes(part, i);
      if (part[i] == ' ') {
        padding = true;
      } else if (padding || (n == 1 && !is_name_char(part[i]))) {
        return false;
      }
      i += n;
    }
    return true;
  };
  std::string_view all(name.data(), name.size());
  if (name[0] == ' ' || !part_ok(all.substr(0, 8)) || !part_ok(all.substr(8, 3))) return false;
  return !is_device_name(upper_dos(from_fcb(name)));
}

}  // namespace fat
