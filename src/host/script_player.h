// SPDX-License-Identifier: GPL-2.0-or-later
// Plays a run script into the machine as a user's actions, in machine time.
#pragma once

#include <optional>
#include <string>

#include "host/outputs.h"
#include "host/run_script.h"
#include "pc/clock.h"

namespace host {

class ScriptPlayer {
 public:
  // snap_dir: where relative snap names are taken from. start: the machine time the user
  // begins at (the first waits count from it).
  ScriptPlayer(RunScript script, std::string snap_dir, pc::Micros start);

  // Carries out, in order, the commands whose time has come at machine time now. Nothing
  // happens while the keyboard holds a key: the user waits until the program has taken it,
  // and a key command enters one key and ends the step. Throws pc::ProgramExit (status 2)
  // when a command cannot be carried out.
  void run_due(pc::Micros now);

  // Every command has been read (a last wait may still be running).
  bool finished() const { return index_ >= script_.commands.size(); }
  // Nothing more will ever come: every command done and the last wait over.
  bool exhausted(pc::Micros now) const { return finished() && due_ <= now; }
  // The machine time a wait holds the next command until, while that is later than now.
  std::optional<pc::Micros> held_until(pc::Micros now) const;
  const std::string& name() const { return script_.name; }
  // The line of the next command (0 when finished).
  int next_line() const;

 private:
  void absorb_waits(pc::Micros now);
  void carry_out(const ScriptCommand& cmd);

  RunScript script_;
  std::string snap_dir_;
  SnapFolder snaps_;
  std::size_t index_ = 0;
  std::size_t key_index_ = 0;  // next key of a multi-key command
  pc::Micros due_ = 0;
};

// How long a host that follows real time may sleep while the program waits: until `limit`
// or the machine time a script's wait holds its next command until, whichever comes first,
// counted from `real_now`, and at most `max_slice`.
pc::Micros idle_slice(const ScriptPlayer* script, pc::Micros machine_now, pc::Micros limit,
                      pc::Micros real_now, pc::Micros max_slice);

// Resolves a snap or output name against a directory unless it is absolute.
std::string resolve_path(const std::string& dir, const std::string& path);

}  // namespace host
