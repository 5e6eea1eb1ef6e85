// SPDX-License-Identifier: GPL-2.0-or-later
// The run script's schedule: waits hold the next command, keys enter an empty buffer one at a
// time, snaps and media changes happen at their place in the order.
#include "host/script_player.h"

#include <algorithm>
#include <filesystem>

#include "host/media_control.h"
#include "host/outputs.h"
#include "host/screenshot.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

std::string resolve_path(const std::string& dir, const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_absolute() || dir.empty()) return path;
  return (std::filesystem::path(dir) / p).string();
}

ScriptPlayer::ScriptPlayer(RunScript script, std::string snap_dir, pc::Micros start)
    : script_(std::move(script)), snap_dir_(std::move(snap_dir)), snaps_(snap_dir_), due_(start) {
  absorb_waits(start);
}

int ScriptPlayer::next_line() const {
  return finished() ? 0 : script_.commands[index_].line;
}

std::optional<pc::Micros> ScriptPlayer::held_until(pc::Micros now) const {
  if (due_ <= now) return std::nullopt;
  return due_;
}

pc::Micros idle_slice(const ScriptPlayer* script, pc::Micros machine_now, pc::Micros limit,
                      pc::Micros real_now, pc::Micros max_slice) {
  pc::Micros wake = limit;
  if (auto until = script ? script->held_until(machine_now) : std::nullopt)
    wake = std::min(wake, *until);
  return std::clamp<pc::Micros>(wake - real_now, 0, max_slice);
}

// Waits count from the moment the command before them took effect.
void ScriptPlayer::absorb_waits(pc::Micros now) {
  pc::Micros base = now;
  bool any = false;
  while (!finished() && script_.commands[index_].kind == ScriptCommand::Kind::kWait) {
    base += script_.commands[index_].wait_ms * 1000;
    ++index_;
    any = true;
  }
  if (any) due_ = base;
}

void ScriptPlayer::carry_out(const ScriptCommand& cmd) {
  auto where = [&] { return script_.name + ":" + std::to_string(cmd.line) + ": "; };
  std::string err;
  switch (cmd.kind) {
    case ScriptCommand::Kind::kSnap: {
      // Checked again as it is written (a script may snap every step: the run waits for the
      // disk once, at its end): the file there may have changed since the start.
      if (script_.built_in)
        err = write_screenshot(resolve_path(snap_dir_, cmd.path), pc::vga(), true);
      else
        err = snaps_.write(cmd.path, pc::vga());
      break;
    }
    case ScriptCommand::Kind::kEject:
      err = eject_medium(cmd.drive);
      break;
    case ScriptCommand::Kind::kInsert:
      err = insert_medium(cmd.drive, cmd.medium);
      break;
    default:
      break;
  }
  if (!err.empty()) throw pc::ProgramExit{2, where() + err};
}

void ScriptPlayer::run_due(pc::Micros now) {
  auto& kb = pc::keyboard();
  while (!finished() && now >= due_ && kb.empty()) {
    const ScriptCommand& cmd = script_.commands[index_];
    if (cmd.kind == ScriptCommand::Kind::kWait) {  // only a script that starts mid-way
      absorb_waits(now);
      continue;
    }
    if (cmd.kind == ScriptCommand::Kind::kKeys) {
      const auto& codes = cmd.keys[key_index_];
      if (codes.size() == 2)
        kb.push_extended(codes[1]);
      else
        kb.push_char(codes[0]);
      if (++key_index_ < cmd.keys.size()) return;
      key_index_ = 0;
      ++index_;
    } else {
      ++index_;  // a command that fails was still used: the end's note names those after it
      carry_out(cmd);
    }
    absorb_waits(now);
  }
}

}  // namespace host
