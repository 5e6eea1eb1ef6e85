// DOS 8.3 names: checking, upper-casing, the 11-byte directory form and wildcard matching.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// "NAME.EXT" as DOS shows it: upper case, base of 1-8 characters, optional extension of 1-3.
using DosName = std::string;

// The 11-byte form of a directory entry: base padded to 8, extension to 3, with spaces.
using FcbName = std::array<char, 11>;

// A character DOS allows in a file name (ASCII only here: host names stay valid UTF-8).
bool is_name_char(char c);

// A component typed in a DOS path: upper-cased, and a base over 8 or an extension over 3
// characters cut short, as DOS does. Empty when DOS cannot hold it. With wildcards, '*'
// and '?' are kept.
std::optional<DosName> normalize_component(std::string_view text, bool wildcards);

// A host file name shown to the program only when it already is a valid 8.3 name
// (any case); the result is its upper-case DOS form.
std::optional<DosName> host_name_as_dos(std::string_view host_name);

// The host file name under which a new DOS name is created on a host folder.
std::string dos_name_as_host(const DosName& name);

FcbName to_fcb(std::string_view dos_name);  // '*' fills the rest of its part with '?'
DosName from_fcb(const FcbName& fcb);
bool fcb_matches(const FcbName& pattern, const FcbName& name);

// A directory entry's stored name that DOS could have made: each part is name characters
// (or bytes 80h-FFh) followed only by padding, the base is not empty, and a first byte 05h
// stands for E5h. Anything else (control bytes, a backslash, '/', ':', '*', ...) is not a file.
// The "." and ".." entries of a sub-directory are not names and answer false.
bool is_valid_entry_name(const FcbName& stored);

}  // namespace pc
