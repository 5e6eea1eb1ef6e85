// SPDX-License-Identifier: GPL-2.0-or-later
// dat: a Logiqx XML DAT file of sets, on standard output.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>

#include "commands.h"
#include "dat_reader.h"
#include "dat_writer.h"
#include "in_order.h"
#include "messages/messages.h"
#include "named_sets.h"
#include "set_record.h"
#include "shown/shown_text.h"
#include "tool_error.h"

namespace qdiskset {
namespace {

// SOURCE_DATE_EPOCH, when set, makes the header's version and date reproducible.
std::time_t dat_time() {
  // Unset means the current time; a variable that is set but empty is refused below.
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch) return std::time(nullptr);
  char* end = nullptr;
  errno = 0;
  long long seconds = std::strtoll(epoch, &end, 10);
  // Each test catches a different bad value: an empty string, text after the digits as in "12x", a
  // number too large for long long (errno), and a minus sign. The sign has its own test because
  // "-0" parses to 0 and would pass the range check.
  if (!*epoch || *end || errno || seconds < 0 || *epoch == '-')
    throw ToolError(
        msg::trf("SOURCE_DATE_EPOCH \"%s\" is not a number of seconds since 1970", {epoch}));
  return static_cast<std::time_t>(seconds);
}

}  // namespace

// Collects a record of each set first and prints the whole DAT at the end, so a ToolError on the
// way leaves nothing on standard output. The time is taken before any set is read, so that a bad
// SOURCE_DATE_EPOCH fails at once.
int write_dat(const std::vector<std::string>& args, const DatOptions& o) {
  std::time_t when = dat_time();
  int status = 0;
  std::vector<SetRecord> sets;
  std::map<std::string, std::string> games;  // each game's name, and the set it describes
  for_each_report(name_sets(args), o.jobs, [&](const NamedSet&, SetReport& r) {
    if (!r.error.empty()) {
      std::fprintf(stderr, "qdiskset: %s: %s\n", shown_text::shown(r.name).c_str(),
                   shown_text::shown(r.error).c_str());
      status = Statuses::kError;
      return;
    }
    SetRecord record = record_of(r, r.folder);
    bool clash = false;
    // A set claims two names, even when it installs nothing. After a set in folder X, a second X
    // clashes, and so does a folder called "X (installed)". The loop has no break, so both clashes
    // are reported.
    for (const std::string& game : {record.name, installed_game_name(record.name)})
      if (auto it = games.find(game); it != games.end()) {
        std::fprintf(stderr, "qdiskset: %s\n",
                     msg::trf("%s: left out: the game %s is %s already; a DAT names each game "
                              "once (give sets folders of distinct names)",
                              {shown_text::shown(r.name), shown_text::shown(game),
                               shown_text::shown(it->second)})
                         .c_str());
        clash = true;
      }
    // A set left out enters neither name in games, so later sets are compared only with those the
    // DAT will hold.
    if (clash) {
      status = Statuses::kError;
      return;
    }
    games[record.name] = r.name;
    games[installed_game_name(record.name)] = msg::trf("what %s installs", {r.name});
    if (!r.sound()) {
      const std::string name = shown_text::shown(r.name), n = std::to_string(r.faults.size());
      std::fprintf(stderr, "qdiskset: %s\n",
                   (r.faults.size() == 1
                        ? msg::trf("%s: damaged (1 fault, qdiskset verify names them); described "
                                   "as it is",
                                   {name})
                        : msg::trf("%s: damaged (%s faults, qdiskset verify names them); "
                                   "described as it is",
                                   {name, n}))
                       .c_str());
      // max keeps a status of 2 from an earlier set; a plain assignment would lower it to 1.
      status = std::max(status, Statuses::kDamaged);
    }
    sets.push_back(std::move(record));
  });
  DatHeader header = dat_header(o.name, o.description, when);
  header.author = o.author;
  std::cout << dat_text(header, sets) << std::flush;
  // The flush above pushes the text out, so a failed write shows in the stream's state here and
  // not after the status is returned.
  if (!std::cout) throw ToolError(msg::tr("standard output cannot be written"));
  return status;
}

}  // namespace qdiskset
