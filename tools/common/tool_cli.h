// SPDX-License-Identifier: GPL-2.0-or-later
// The tools' command lines, all read with CLI11 the same way: --help and --version on
// standard output with status 0, a mistake as one line on standard error with status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "messages/messages.h"
#include "shown/shown_text.h"

namespace qtool {

// The help's own words (CLI11's labels and the group of the options), in the reader's language.
inline void translate_help(CLI::App& app) {
  auto f = app.get_formatter();
  f->label("Usage", msg::tr("Usage"));
  f->label("OPTIONS", msg::tr("OPTIONS"));
  f->label("SUBCOMMAND", msg::tr("SUBCOMMAND"));
  f->label("Subcommands", msg::tr("Subcommands"));
  f->label("Positionals", msg::tr("Positionals"));
  f->label("Excludes", msg::tr("Excludes"));
  app.option_defaults()->group(msg::tr("Options"));
}

// An app named after its tool, with the help and version flags every tool has.
inline void standard_flags(CLI::App& app) {
  app.set_help_flag("--help,-h", msg::tr("Print this help and exit"));
  app.set_version_flag("--version", app.get_name() + " " QUORVEX_VERSION,
                       msg::tr("Print the version and exit"));
  translate_help(app);
}

// Parses the command line. Returns -1 when the tool goes on, else its exit status.
inline int parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);  // a chosen subcommand's own help
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("%s %s\n", app.get_name().c_str(), QUORVEX_VERSION);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(),
                 msg::trf("%s (see --help)", {shown_text::shown(e.what())}).c_str());
    return 2;
  }
  return -1;
}

}  // namespace qtool
