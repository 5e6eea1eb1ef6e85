// SPDX-License-Identifier: GPL-2.0-or-later
// The run from start to end: everything that can be wrong with the input is found before the
// screen opens; whatever ends the program, the outputs are finished.
#include "host/run.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "host/demo/demo_machine.h"
#include "host/floppy_media.h"
#include "host/game/hand_over.h"
#include "host/game/play.h"
#include "host/headless/headless_host.h"
#include "host/install_room.h"
#include "host/install_summary.h"
#include "host/last_installation.h"
#include "host/outputs.h"
#include "host/refusal_box.h"
#include "host/run_script.h"
#include "host/shown_text.h"
#include "host/start_dir.h"
#include "host/stop_signals.h"
#include "host/unfinished_install.h"
#include "host/window/screenshot_folder.h"
#include "host/window/window_host.h"
#include "pc/alloc.h"
#ifdef __EMSCRIPTEN__
#include "host/web/web_host.h"
#endif
#include "messages/messages.h"
#include "pc/machine.h"
#include "pc/screen_text.h"

namespace host {
namespace {

struct BuiltinScript {
  std::string name, text;
  bool given = false;
};
BuiltinScript builtin;

// One message, on one line whatever the names in it hold.
void say(const std::string& line) {
  if (line.empty()) return;
  std::fprintf(stderr, "quorvex-setup: %s\n", shown(line).c_str());
  note_said(line);
}

// The outputs' failures, one a line (RunOutputs::finish shows the names in each).
void say_lines(const std::string& lines) {
  std::size_t pos = 0;
  while (pos < lines.size()) {
    std::size_t nl = lines.find('\n', pos);
    say(lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
}

std::string absolute(const std::string& dir, const std::string& path) {
  if (path.empty()) return path;
  return resolve_path(dir, path);
}

// Snap files are checked before the run as the other outputs are.
std::string check_snaps(const RunScript& script, const std::string& dir) {
  for (const auto& c : script.commands) {
    if (c.kind != ScriptCommand::Kind::kSnap) continue;
    std::string err = script.built_in ? std::string() : snap_refusal(dir, c.path);
    if (!err.empty()) err = resolve_path(dir, c.path) + ": " + err;
    if (err.empty()) err = check_writable(resolve_path(dir, c.path));
    if (!err.empty()) return script.name + ":" + std::to_string(c.line) + ": snap " + err;
  }
  return {};
}

// The script of a run in virtual time, whose unused commands are worth a note when the
// program ends first (in a window the user carries on by hand instead).
const ScriptPlayer* virtual_time_script(const pc::Host& host) {
#ifdef __EMSCRIPTEN__
  return web_virtual_time_script(host);
#else
  auto* headless = dynamic_cast<const HeadlessHost*>(&host);
  return headless ? headless->script() : nullptr;
#endif
}

}  // namespace

void use_builtin_script(std::string name, std::string text) {
  builtin = {std::move(name), std::move(text), true};
}

std::string check_options(pc::MachineOptions o) {
  std::error_code ec;
  if (o.invocation_dir.empty()) o.invocation_dir = std::filesystem::current_path(ec).string();
  const std::string script_name = o.script;
  o.script = absolute(o.invocation_dir, o.script);
  std::string note;
  if (std::string err = settle_start_dir(o, note); !err.empty()) return err;
  if (!o.script.empty()) {
    ScriptParse script = load_run_script(o.script, script_name);
    if (!script.error.empty()) return script.error;
  }
  return configure_machine(o);
}

namespace {
int run_machine(pc::MachineOptions o, int (*program_main)());
}  // namespace

int run(pc::MachineOptions o, int (*program_main)()) {
  // Started from the desktop, a refusal has nobody at a terminal to read it.
  use_refusal_box(o.desktop && !o.headless && o.script.empty() && !::isatty(STDERR_FILENO));
  bool play = o.play;
  int status = run_machine(std::move(o), program_main);
  if (status == 2 || (play && status != 0)) show_refusal();
  return status;
}

namespace {

int run_machine(pc::MachineOptions o, int (*program_main)()) {
  // Before the window opens, so that SDL leaves the two signals to us.
  catch_stop_signals();
  struct Release {
    ~Release() { release_stop_signals(); }
  } release;
  std::error_code ec;
  if (o.invocation_dir.empty()) o.invocation_dir = std::filesystem::current_path(ec).string();
  const std::string& here = o.invocation_dir;
  const std::string script_name = o.script;  // messages name it as the user wrote it
  o.script = absolute(here, o.script);
  o.screenshot = absolute(here, o.screenshot);
  o.audio_out = absolute(here, o.audio_out);
  // The hand-over runs the launcher from the game's folder: a path to it is taken from here,
  // as every other path is; a bare name is still looked up on PATH.
  if (o.launcher.find('/') != std::string::npos) o.launcher = absolute(here, o.launcher);

  // --play starts the installed game alone: no machine, no window of ours.
  if (o.play) {
    if (o.demo) {
      if (std::string err = demo_play_options(o); !err.empty()) {
        say(err);
        return 2;
      }
    }
    return game::play(o);
  }

  // Without a display, or with one that cannot be reached, only the demo has something
  // sensible to do: run headless.
  if (!o.headless) {
    if (std::string why = display_problem(); !why.empty()) {
      if (!o.demo) {
        say(why);
        return 2;
      }
      if (display_available())
        say(msg::trf("%s; the demo runs headless", {why.substr(0, why.find(';'))}));
      o.headless = true;
    }
  }

  // The demo machine fills in the drives, start directory and launcher the user left open.
  if (o.demo) {
    if (std::string err = prepare_demo(o); !err.empty()) {
      say(err);
      return 2;
    }
  }

  // Media the installation will miss are a word at start, not a refusal: a disk can still be
  // dropped onto the window, and the program runs as it always has.
  std::vector<std::string> media_notes = settle_floppy_media(o);

  std::string start_note;
  if (std::string err = settle_start_dir(o, start_note); !err.empty()) {
    say(err);
    return 2;
  }

  ScriptParse script;
  if (!o.script.empty()) {
    script = load_run_script(o.script, script_name);
    if (!script.error.empty()) {
      say(script.error);
      return 2;
    }
  }

  if (std::string err = configure_machine(o); !err.empty()) {
    say(err);
    return 2;
  }
  for (auto& note : install_room_notes(o)) media_notes.push_back(std::move(note));
  if (o.script.empty() && o.headless && builtin.given) {
    script = parse_run_script(builtin.text, builtin.name);
    script.script.built_in = true;
    if (!script.error.empty()) {
      say(script.error);
      return 2;
    }
  }
  bool has_script = !o.script.empty() || (o.headless && builtin.given);
  if (has_script) {
    if (std::string err = check_snaps(script.script, here); !err.empty()) {
      say(err);
      return 2;
    }
  }

  RunOutputs outputs;
  if (std::string err = outputs.prepare(o.screenshot, o.audio_out); !err.empty()) {
    say(err);
    return 2;
  }

  std::unique_ptr<ScriptPlayer> player;
  if (has_script)
    player = std::make_unique<ScriptPlayer>(std::move(script.script), here, pc::clock().now());

  std::unique_ptr<pc::Host> host;
#ifdef __EMSCRIPTEN__
  // The page is the window; a headless run in it keeps virtual time and the page's canvas.
  host = open_web_host(o.headless, std::move(player), here);
#else
  if (o.headless) {
    host = std::make_unique<HeadlessHost>(std::move(player));
  } else {
    WindowSettings ws;
    ws.screenshot_dir = screenshot_folder(here);
    // English captions unless the reader reads Chinese, as the program's screens are.
    ws.captions = o.captions.empty() ? !msg::chinese_reader() : o.captions == "on";
    ws.script = std::move(player);
    std::string err;
    host = WindowHost::open(std::move(ws), err);
    if (!host) {
      say(err);
      outputs.abandon();
      return 2;
    }
  }
#endif
  say(start_note);  // only once nothing stops the run: a failing one says one line
  for (const auto& note : media_notes) say(note);
  pc::set_host(host.get());
  // A finished installation is the one the desktop's Play starts next.
  std::function<void(const std::string&)> finished;
#ifndef __EMSCRIPTEN__
  finished = [launcher = o.launcher, headless = o.headless](const std::string& folder) {
    remember_installation({folder, launcher});
    // A person at a terminal learns where it went; what scripts read of a run stays as it was.
    if (headless && ::isatty(STDOUT_FILENO)) std::printf("%s\n", install_summary(folder).c_str());
  };
#endif
  watch_installations(true, finished);
  reset_install_room();
  // What the setup says on its screen that the host says again in English at the end.
  pc::set_drawn_text_hook([](const std::string& bytes) {
    note_install_room_text(bytes);
    note_drawn_text(bytes);
  });
  // The game replaces this process: the screenshot and the sound must be complete first.
  pc::set_hand_over(game::start_game);
  // An output that cannot be finished is the run's failure (status 2): the game is not
  // started over it.
  std::string output_failed;
  game::set_before_exec([&outputs, &output_failed] {
    output_failed = outputs.finish();
    say_lines(output_failed);
    return output_failed.empty();
  });

  int status = 0;
  bool start_failed = false;
  try {
    status = program_main() & 0xFF;  // -1, a failed hand-over, is 255 as DOS gives it
  } catch (const pc::ProgramExit& e) {
    say(e.message);
    status = e.status;
    // A signal, or N in the disk-error dialogue (status 3), cuts an installation short.
    if (stop_signal() != 0 || e.status == 3) say_unfinished_installation();
    // The program ends itself with 2 only when it cannot load its start files: a set-up
    // error, so no output is left behind.
    start_failed = status == 2 && e.message.empty();
    if (start_failed) say(unusable_start_files(o));
  } catch (const std::exception& e) {
    say(msg::trf("internal error: %s", {e.what()}));
    status = 2;
  }

  if (const ScriptPlayer* played = virtual_time_script(*host))
    if (int line = played->next_line())
      say(msg::trf("note: %s: the commands from line %s on were not used",
                   {played->name(), std::to_string(line)}));
  game::set_before_exec(nullptr);
  pc::set_hand_over(nullptr);
  watch_installations(false);
  pc::set_drawn_text_hook(nullptr);
  say(install_room_line());
  std::string failed;
  if (start_failed || !output_failed.empty())
    outputs.abandon();  // nothing to write, or said already
  else
    failed = outputs.finish();
  pc::set_host(nullptr);
  host.reset();
  pc::release_far_memory();  // the program has ended, wherever it was
  say_lines(failed);
  if (!failed.empty() || !output_failed.empty()) status = 2;
  return status;
}

}  // namespace

}  // namespace host
