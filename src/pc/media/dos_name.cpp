// DOS 8.3 names.
#include "pc/media/dos_name.h"

#include <cstring>

namespace pc {
namespace {

// Converts names between typed path components, host file names and the 11-byte directory form,
// and checks each on the way. The two string checks split at the last dot and test both halves
// against one character set, but a typed name that is too long is cut while a host name is
// refused. Search patterns and stored names meet in the 11-byte form, where to_fcb has already
// turned '*' into '?', so matching is a comparison position by position.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Splits at the last dot; a leading dot never starts an extension.
void split(std::string_view text, std::string_view* base, std::string_view* ext, bool* dot) {
  std::size_t d = text.rfind('.');
  *dot = d != std::string_view::npos && d > 0;
  *base = *dot ? text.substr(0, d) : text;
  *ext = *dot ? text.substr(d + 1) : std::string_view{};
}

bool all_allowed(std::string_view part, bool wildcards) {
  for (char c : part)
    if (!is_name_char(c) && !(wildcards && (c == '*' || c == '?'))) return false;
  return true;
}

}  // namespace

bool is_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // The zero test is needed because strchr also finds the terminating zero of its string.
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::optional<DosName> normalize_component(std::string_view text, bool wildcards) {
  std::string_view base, ext;
  bool dot = false;
  split(text, &base, &ext, &dot);
  // A dot is not a name character, so "A.B.C" fails on its base "A.B", and "." and ".." fail as
  // well; callers deal with those two beforehand.
  if (base.empty() || !all_allowed(base, wildcards) || !all_allowed(ext, wildcards))
    return std::nullopt;
  if (dot && ext.empty()) dot = false;  // "NAME." is "NAME"
  DosName out;
  // "longfilename.text" becomes "LONGFILE.TEX".
  for (char c : base.substr(0, 8)) out += upper(c);
  if (dot) {
    out += '.';
    for (char c : ext.substr(0, 3)) out += upper(c);
  }
  return out;
}

std::optional<DosName> host_name_as_dos(std::string_view host_name) {
  std::string_view base, ext;
  bool dot = false;
  split(host_name, &base, &ext, &dot);
  // Nothing is cut here, so two long host names never fall together on one DOS name. "NAME." is
  // refused too, since its DOS form would lack the dot.
  if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot && ext.empty()))
    return std::nullopt;
  if (!all_allowed(base, false) || !all_allowed(ext, false)) return std::nullopt;
  DosName out;
  for (char c : host_name) out += upper(c);
  return out;
}

std::string dos_name_as_host(const DosName& name) {
  return name;
}

FcbName to_fcb(std::string_view dos_name) {
  FcbName f;
  f.fill(' ');
  std::string_view base = dos_name, ext;
  // The two directory links keep their dots in the base part instead of being split at them.
  if (dos_name != "." && dos_name != "..") {
    std::size_t d = dos_name.rfind('.');
    if (d != std::string_view::npos) {
      base = dos_name.substr(0, d);
      ext = dos_name.substr(d + 1);
    }
  }
  auto fill = [&](std::string_view part, std::size_t at, std::size_t len) {
    for (std::size_t i = 0; i < len && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < len; ++j) f[at + j] = '?';
        return;
      }
      f[at + i] = upper(part[i]);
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
  // A '?' also matches padding, so "A*.*" finds "A" without an extension.
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

bool is_valid_entry_name(const FcbName& stored) {
  auto part_ok = [&](int at, int len) {
    bool padding = false;
    for (int i = at; i < at + len; ++i) {
      auto c = static_cast<unsigned char>(stored[i]);
      if (i == 0 && c == 0x05) c = 0xE5;
      if (c == ' ') {
        padding = true;
        continue;
      }
      // Once a space is seen only spaces may follow, so "A B" is refused.
      if (padding || !(c >= 0x80 || is_name_char(static_cast<char>(c)))) return false;
    }
    return true;
  };
  return stored[0] != ' ' && part_ok(0, 8) && part_ok(8, 3);
}

}  // namespace pc
