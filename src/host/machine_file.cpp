// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and writing machine files through CLI11's INI support.
#include "host/machine_file.h"

#include <cstdio>
#include <cstdlib>

#include "host/game/private_files.h"

namespace host {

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

void add_machine_file_options(CLI::App& app, std::string& write_to) {
  app.config_formatter(std::make_shared<CLI::ConfigINI>());
  app.allow_config_extras(CLI::config_extras_mode::error);
  std::string fallback = default_machine_file();
  app.set_config("--config", fallback,
                 "Read the long options from a machine file (INI: the option's name = its "
                 "value); the command line wins; the default file only when it exists",
                 false)
      ->type_name("FILE");
  app.add_option("--write-config", write_to,
                 "Save the options of this command line as a machine file and exit")
      ->type_name("FILE")
      ->configurable(false);
}

std::string machine_file_error(const CLI::App& app, const CLI::ConfigError& e) {
  const CLI::Option* config = app.get_config_ptr();
  std::string file = config && config->count() > 0 ? config->as<std::string>() : "";
  if (file.empty()) file = default_machine_file();
  std::string what = e.what();
  const std::string extra = "INI was not able to parse ";  // CLI11's words for an unknown key
  if (what.rfind(extra, 0) == 0) what = "unknown option '" + what.substr(extra.size()) + "'";
  return file + ": " + what;
}

int write_machine_file(const CLI::App& app, const std::string& path) {
  std::string text = app.config_to_str(false, false);
  std::string error;
  if (!host::game::write_file_safely(path, text, &error)) {
    std::fprintf(stderr, "quorvex-setup: %s\n", error.c_str());
    return 2;
  }
  std::printf("quorvex-setup: machine file written to %s\n", path.c_str());
  return 0;
}

}  // namespace host
