// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a machine file into the command line's options and writing them back.
#include "host/machine_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/game/private_files.h"
#include "host/machine_file_text.h"
#include "host/shown_text.h"
#include "messages/messages.h"

namespace host {
namespace {

// Carries command line options to and from a machine file. For reading, apply_machine_file chooses
// the path, read_machine_file fetches the bytes within a size limit, and the entries the text
// yields are put before the original arguments for a second parse by CLI11. It relies on the first
// parse having been done, since the option counts show what the user typed. For writing,
// write_machine_file walks the parsed options and passes each value through saved_value, so that
// relative paths keep their meaning when the file is read from another directory.
std::string absolute(const std::string& path, const std::string& here) {
  if (path.empty() || path.front() == '/' || here.empty()) return path;
  return here + "/" + path;
}

// A value as the run will take it, its relative paths made absolute: a machine file is
// read from wherever the program is started next.
std::string saved_value(const std::string& name, const std::string& value,
                        const std::string& here) {
  if (name == "start" || name == "script" || name == "screenshot" || name == "audio-out" ||
      name == "soundfont")
    return absolute(value, here);
  if (name == "launcher")  // a bare name is looked up on PATH
    return value.find('/') == std::string::npos ? value : absolute(value, here);
  // Drive values start with one character and =, and those two characters stay in front of the
  // path. A value without them is returned as it is.
  bool drive = value.size() >= 2 && value[1] == '=';
  if (name == "floppy" && drive) {
    // Each item between commas is a path of its own: from /home/u, "A=one.img,/two.img" becomes
    // "A=/home/u/one.img,/two.img". An empty item stays empty.
    std::string out = value.substr(0, 2);
    for (std::size_t start = 2;;) {
      std::size_t comma = value.find(',', start);
      out += absolute(value.substr(start, comma - start), here);
      if (comma == std::string::npos) break;
      out += ',';
      start = comma + 1;
    }
    return out;
  }
  if (name == "hd" && drive) {
    // The lower-case copy serves only to find the suffix in either case; the result is cut from
    // the value itself. From /w, "C=disk,FREE=20" has the suffix at 6 and becomes
    // "C=/w/disk,FREE=20". The last match counts, so an earlier ",free=" stays part of the path.
    std::string lower = value;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t free = lower.rfind(",free=");
    if (free == std::string::npos || free < 2) free = value.size();
    return value.substr(0, 2) + absolute(value.substr(2, free - 2), here) + value.substr(free);
  }
  return value;
}

}  // namespace

// A relative XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable the result is
// empty, which apply_machine_file takes as no default file.
std::string default_machine_file() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (config && config[0] == '/')
    base = config;
  else if (home && *home)
    base = std::string(home) + "/.config";
  else
    return {};
  return base + "/quorvex-setup/machine.ini";
}

void add_machine_file_options(CLI::App& app, MachineFileChoice& choice) {
  app.add_option("--config", choice.config,
                 msg::trf("Read the long options from a machine file (name=\"value\" lines); "
                          "the command line wins; without it %s when it exists",
                          {default_machine_file()}))
      ->type_name("FILE")
      ->configurable(false);
  // Checked in apply_machine_file rather than with CLI11's excludes, which --help would show.
  app.add_flag("--no-config", choice.no_config,
               msg::tr("Read no machine file, not even the default one"))
      ->configurable(false);
  app.add_option("--write-config", choice.write_to,
                 msg::tr("Save the options of this command line as a machine file (relative "
                         "paths made absolute) and exit"))
      ->type_name("FILE")
      ->configurable(false);
}

std::string read_machine_file(const std::string& path, std::string* text) {
  text->clear();
  // Not blocking: a named pipe is refused below instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return msg::trf("%s: cannot be read: %s", {shown(path), std::strerror(errno)});
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return msg::trf("%s: cannot be read: %s", {shown(path), std::strerror(errno)});
  if (!S_ISREG(st.st_mode)) return msg::trf("%s: is not a regular file", {shown(path)});
  const std::string too_large = msg::trf("%s: is larger than a machine file (at most %s bytes)",
                                         {shown(path), std::to_string(kMaxMachineFileBytes)});
  if (static_cast<std::uint64_t>(st.st_size) > kMaxMachineFileBytes) return too_large;
  char buf[kMaxMachineFileBytes + 1];
  std::size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return msg::trf("%s: cannot be read: %s", {shown(path), std::strerror(errno)});
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kMaxMachineFileBytes) return too_large;  // it grew while we read
  text->assign(buf, got);
  return {};
}

std::string apply_machine_file(CLI::App& app, const std::vector<std::string>& args,
                               const MachineFileChoice& choice, bool demo) {
  std::string path = choice.config;
  if (choice.no_config && !path.empty()) return "--config and --no-config: give one of them";
  if (demo && !path.empty())
    return msg::tr("--demo runs its own machine and reads no machine file: leave out --config");
  if (choice.no_config || demo) return {};
  if (path.empty()) {
    path = default_machine_file();
    struct stat st {};
    if (path.empty() || (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)) return {};
    std::fprintf(stderr, "quorvex-setup: reading the options of %s (--no-config reads none)\n",
                 shown(path).c_str());
  }
  std::string text, why;
  if (std::string err = read_machine_file(path, &text); !err.empty()) return err;
  std::vector<MachineFileEntry> entries;
  if (!parse_machine_file(text, &entries, &why)) return shown(path) + ": " + why;

  // The file's options come first, as --name=value, and only those the command line leaves
  // open: a list given there replaces the file's whole.
  std::vector<std::string> merged;
  for (const auto& e : entries) {
    const CLI::Option* opt = app.get_option_no_throw("--" + e.name);
    if (!opt || e.name.empty() || e.name.front() == '-')
      return msg::trf("%s: unknown option '%s'", {shown(path), shown(e.name)});
    if (!opt->get_configurable())
      return msg::trf("%s: --%s cannot be given in a machine file", {shown(path), e.name});
    if (opt->count() > 0) continue;
    // --name= would take the next argument as its value: an empty one stands on its own.
    if (e.value.empty())
      merged.insert(merged.end(), {"--" + e.name, ""});
    else
      merged.push_back("--" + e.name + "=" + e.value);
  }
  if (merged.empty()) return {};
  merged.insert(merged.end(), args.begin(), args.end());
  std::reverse(merged.begin(), merged.end());  // CLI11 takes the arguments last first
  try {
    app.parse(merged);
  } catch (const CLI::ParseError& e) {
    // The command line alone was accepted: what is wrong came from the file.
    return shown(path) + ": " + shown(e.what());
  }
  return {};
}

int write_machine_file(const CLI::App& app, const std::string& path, const std::string& here) {
  std::vector<MachineFileEntry> entries;
  for (const CLI::Option* opt : app.get_options()) {
    if (opt->count() == 0) continue;
    const std::string& name = opt->get_single_name();
    if (!opt->get_configurable()) {
      if (name == "config" || name == "no-config" || name == "write-config") continue;
      std::fprintf(stderr, "quorvex-setup: %s\n",
                   msg::trf("--%s is not kept in a machine file", {name}).c_str());
      return 2;
    }
    for (const std::string& value : opt->reduced_results())
      entries.push_back({name, saved_value(name, value, here)});
  }
  std::string error;
  if (!host::game::write_file_safely(path, machine_file_text(entries), &error)) {
    std::fprintf(stderr, "quorvex-setup: %s\n", shown(error).c_str());
    return 2;
  }
  std::printf("quorvex-setup: %s\n", msg::trf("machine file written to %s", {shown(path)}).c_str());
  return 0;
}

}  // namespace host
