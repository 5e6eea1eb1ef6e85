// SPDX-License-Identifier: GPL-2.0-or-later
// DOS 8.3 names: checking, upper-casing, the 11-byte directory form and wildcard matching.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fat {

// "NAME.EXT" as DOS shows it: upper case, base of 1-8 bytes, optional extension of 1-3.
// Bytes 80h-FFh are characters too; a Big5 lead byte followed by a trail byte is one
// two-byte character (see name_char_bytes).
using DosName = std::string;

// The 11-byte form of a directory entry: base padded to 8, extension to 3, with spaces.
using FcbName = std::array<char, 11>;

// A byte DOS allows as a character of its own in a file name: letters, digits,
// !#$%&'()-@^_`{}~ and every byte from 80h to FFh.
bool is_name_char(char c);

// Big5 as a Chinese DOS reads names (the double-byte table of code page 950): a lead byte
// 81h-FEh followed by a trail byte 40h-7Eh or A1h-FEh is one character. Its trail byte is
// never a path separator, a forbidden character or a letter to upper-case, even when it is
// 5Ch '\', 7Ch '|' or 61h 'a'. A lead byte without a trail byte after it is a byte of its own.
bool is_big5_lead(unsigned char c);
bool is_big5_trail(unsigned char c);
// 2 when text[at] starts a lead and trail pair, else 1 (at < text.size()).
std::size_t name_char_bytes(std::string_view text, std::size_t at);

// The name with its single-byte letters upper-cased; Big5 characters stay as they are.
std::string upper_dos(std::string_view text);
// The same with single-byte letters lower-cased: A4 41 stays A4 41, never becomes A4 61.
std::string lower_dos(std::string_view text);
// Host names, file extensions and labels, letter by letter. A DOS name, whose Big5 trail
// bytes may look like letters, goes through upper_dos or lower_dos instead.
std::string ascii_upper(std::string s);
std::string ascii_lower(std::string s);

// NUL, CON, PRN, AUX, COM1-COM4, LPT1-LPT3 and CLOCK$, with any extension: DOS takes such a
// name for its device, so it is never a file or a directory. name is upper case.
bool is_device_name(std::string_view name);

// A component typed in a DOS path: upper-cased, and a base over 8 or an extension over 3
// bytes cut short (never inside a two-byte character), as DOS does. Empty when DOS cannot
// hold it. With wildcards, '*' and '?' are kept. Device names are left to the caller.
std::optional<DosName> normalize_component(std::string_view text, bool wildcards);

// The DOS name of a host file name, or empty when the program must not see it. The host
// name is taken as UTF-8 and converted to Big5; it is shown when that gives a valid 8.3
// name that is not a device name, in any case, and converts back to the same host name.
std::optional<DosName> host_name_as_dos(std::string_view host_name);

// The host file name under which a DOS name is created on a host folder: its Big5
// characters as UTF-8. Empty when the name has no host form (bytes 80h-FFh that are not
// whole Big5 characters of the converter, or a duplicate code that would come back as
// another name): such a name cannot be created on a host folder.
std::string dos_name_as_host(const DosName& name);

FcbName to_fcb(std::string_view dos_name);  // '*' fills the rest of its part with '?'
DosName from_fcb(const FcbName& fcb);
bool fcb_matches(const FcbName& pattern, const FcbName& name);

// A directory entry's stored name that DOS could have made: each part is name characters
// or Big5 characters, followed only by padding, the base is not empty, a first byte 05h
// stands for E5h, and it is not a device name. Anything else (control bytes, a backslash
// outside a Big5 character, '/', ':', '*', ...) is not a file. The "." and ".." entries of
// a sub-directory are not names and answer false.
bool is_valid_entry_name(const FcbName& stored);

}  // namespace fat
