// SPDX-License-Identifier: GPL-2.0-or-later
// The host's and the tools' own lines in the reader's language. English is the source: a
// message is written in English where it is said, through tr or trf, and the catalogue of
// the reader's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) gives its translation.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace msg {

inline constexpr const char* kDomain = "quorvex-setup";

// Takes the reader's language from the environment and finds the catalogues beside the
// executable (<prefix>/share/locale, or the build tree's share/locale). Call it once, first.
void init();

// The reader's form of an English message; the message itself when no catalogue has it.
const char* tr(const char* english);

// tr, then each %s (or %N$s, the Nth argument) replaced by an argument; %% is a percent sign.
std::string trf(const char* english, std::initializer_list<std::string_view> args);

// True when the reader's language is Chinese (zh, zh_TW, ...).
bool chinese_reader();

// The folder the catalogues were looked for in (empty: none was found).
const std::string& catalogue_dir();

}  // namespace msg
