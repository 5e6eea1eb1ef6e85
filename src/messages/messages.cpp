// SPDX-License-Identifier: GPL-2.0-or-later
// gettext under the host's and the tools' messages.
#include "messages/messages.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <libintl.h>
#endif

namespace msg {
namespace fs = std::filesystem;
namespace {

struct State {
  bool chinese = false;
  std::string dir;
};

State& state() {
  static State s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The locale the environment asks messages in, as setlocale reads it.
std::string wanted_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (std::string v = env(name); !v.empty()) return v;
  return "C";
}

#ifndef __EMSCRIPTEN__  // the page has no catalogue files: its own texts come from the page
bool plain_c(const std::string& locale) {
  return locale.empty() || locale == "C" || locale == "POSIX";
}

// A folder holding a catalogue of ours in some language.
bool holds_catalogue(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (fs::exists(it->path() / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), ec)) return true;
  return false;
}

// <prefix>/share/locale beside <prefix>/bin, or the build tree's share/locale one or two
// floors above a built executable (build/src/quorvex-setup, build/tools/qdiskset/qdiskset).
std::string find_catalogue_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path up = exe.parent_path();
  for (int floors = 0; floors < 3 && up.has_relative_path(); ++floors) {
    up = up.parent_path();
    fs::path dir = up / "share" / "locale";
    if (holds_catalogue(dir)) return dir.string();
  }
  return {};
}
#endif

}  // namespace

void init() {
  State& s = state();
  std::string locale = wanted_locale();
#ifndef __EMSCRIPTEN__
  // Only the messages follow the reader: numbers and character classes stay as in C, so
  // files and reports read the same everywhere.
  if (!std::setlocale(LC_MESSAGES, "") && !plain_c(locale)) {
    // A language whose locale was never generated still gets its messages: gettext takes
    // the language from LANGUAGE under any locale but C.
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    if (env("LANGUAGE").empty())
      setenv("LANGUAGE", locale.substr(0, locale.find_first_of(".@")).c_str(), 0);
  }
  s.dir = find_catalogue_dir();
  if (!s.dir.empty()) bindtextdomain(kDomain, s.dir.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  const char* now = std::setlocale(LC_MESSAGES, nullptr);
  if (now && !plain_c(now)) {
    std::string language = env("LANGUAGE");
    language = language.empty() ? now : language.substr(0, language.find(':'));
    s.chinese = language.rfind("zh", 0) == 0;
  }
#else
  s.chinese = locale.rfind("zh", 0) == 0;
#endif
}

const char* tr(const char* english) {
#ifndef __EMSCRIPTEN__
  if (english && *english) return dgettext(kDomain, english);
#endif
  return english;
}

std::string trf(const char* english, std::initializer_list<std::string_view> args) {
  const std::string_view form = tr(english);
  std::string out;
  std::size_t next = 0;  // the argument a plain %s takes
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '%' || i + 1 == form.size()) {
      out += form[i];
      continue;
    }
    std::size_t j = i + 1, number = 0;
    while (j < form.size() && form[j] >= '0' && form[j] <= '9')
      number = number * 10 + (form[j++] - '0');
    char kind = j < form.size() ? form[j] : '\0';
    if (kind == '%' && j == i + 1) {
      out += '%';
      i = j;
    } else if (number > 0 && kind == '$' && j + 1 < form.size() && form[j + 1] == 's') {
      if (number <= args.size()) out += *(args.begin() + (number - 1));
      i = j + 1;
    } else if (kind == 's' && j == i + 1) {
      if (next < args.size()) out += *(args.begin() + next);
      ++next;
      i = j;
    } else {
      out += form[i];
    }
  }
  return out;
}

bool chinese_reader() {
  return state().chinese;
}

const std::string& catalogue_dir() {
  return state().dir;
}

}  // namespace msg
