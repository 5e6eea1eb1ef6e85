// SPDX-License-Identifier: GPL-2.0-or-later
// The DOSBox configuration of one installation.
#include "host/game/dosbox_config.h"

#include <cstdio>
#include <filesystem>

#include "host/shown_text.h"
#include "messages/messages.h"

namespace host::game {
namespace {

// DOSBox runs [autoexec] as a batch file: % must be doubled; a quote or a line end cannot be
// given inside a quoted path at all.
bool batch_text(const std::string& in, std::string* out) {
  out->clear();
  for (char c : in) {
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
    if (c == '%') *out += '%';
    *out += c;
  }
  return true;
}

std::string hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%x", v);
  return b;
}

}  // namespace

bool plain_line(const std::string& in) {
  for (char c : in)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

bool is_dosbox(const std::string& launcher) {
  std::string name = std::filesystem::path(launcher).filename().string();
  return name == "dosbox" || name == "dosbox-staging" || name == "dosbox-x";
}

std::string dosbox_config(const DosboxGame& g, std::string* error) {
  std::string root, dir, program;
  if (!batch_text(g.drive_root, &root) || !batch_text(g.dos_dir, &dir) ||
      !batch_text(g.program, &program)) {
    *error = msg::trf("DOSBox cannot be given the path %s (a quote or a control character in it)",
                      {shown(g.drive_root + g.dos_dir)});
    return {};
  }
  if (!plain_line(g.captures)) {
    *error = msg::trf(
        "DOSBox cannot be given the folder for its captures, %s (a control "
        "character in it)",
        {shown(g.captures)});
    return {};
  }
  std::string c = "# quorvex-setup: the game in " + shown(g.description) +
                  "; written anew each time the game is started.\n\n";
  if (!g.captures.empty()) c += "[dosbox]\ncaptures=" + g.captures + "\n\n";
  c += "[sblaster]\nsbtype=" + g.sound.sbtype + "\n";
  const auto& s = g.sound.settings;
  if (g.sound.sbtype != "none" && s.port && s.irq && s.dma) {
    c += "oplmode=" + g.sound.oplmode + "\n";
    c += "sbbase=" + hex(*s.port) + "\n";
    c += "irq=" + std::to_string(*s.irq) + "\n";
    c += "dma=" + std::to_string(*s.dma) + "\n";
    if (s.high_dma) c += "hdma=" + std::to_string(*s.high_dma) + "\n";
  }
  // The user's own [autoexec] runs first and may have taken C: already; when it has not,
  // DOSBox's word that C: is not mounted is no news.
  c += "\n[autoexec]\n@echo off\nmount -u c >nul\n";
  c += "mount c \"" + root + "\"\n";
  c += "c:\n";
  c += "cd " + (dir.empty() ? std::string("\\") : dir) + "\n";
  c += program + "\n";
  c += g.after_game + "\n";
  return c;
}

std::vector<std::string> dosbox_arguments(const std::string& launcher, const std::string& conf) {
  std::vector<std::string> args{launcher};
  // DOSBox and DOSBox-X read the user's own settings only when asked; DOSBox Staging always
  // does. Ours come last, so they win.
  if (std::filesystem::path(launcher).filename() != "dosbox-staging") args.push_back("-userconf");
  args.push_back("-conf");
  args.push_back(conf);
  return args;
}

}  // namespace host::game
