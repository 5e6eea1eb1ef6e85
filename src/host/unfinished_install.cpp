// SPDX-License-Identifier: GPL-2.0-or-later
// An installation is under way from the program's call for a disk to its fanfare.
#include "host/unfinished_install.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "outfile/output_file.h"

#include "messages/messages.h"
#include "pc/drives.h"
#include "pc/speaker.h"
#include "texts/flow_installation.h"

namespace host {
namespace {

std::vector<std::string> marked;      // the host folders this run's installation has marked
std::vector<std::string> marked_dos;  // and their DOS folders, to know a new one cheaply
std::function<void(const std::string&)> on_finished;
bool old_files_deleted = false;  // by this installation, before its first file

void mark(const std::string& dos_folder, unsigned attention_signals) {
  // Only a file made since the installation called for its first disk is one of its own.
  if (pc::speaker().last_signal() != pc::Speaker::Signal::kAttention ||
      attention_signals <= pc::speaker().attention_signals_at_fanfare())
    return;
  for (const auto& folder : marked_dos)
    if (folder == dos_folder) return;
  pc::CreatedOnFixedDisk c = pc::last_created_on_fixed_disk();
  if (c.host_folder.empty()) return;
  std::string err = host_output::write_file(
      (std::filesystem::path(c.host_folder) / kUnfinishedMarker).string(),
      "An installation into " + c.dos_folder + " began here and has not finished.\n");
  if (err.empty()) {
    marked.push_back(c.host_folder);
    marked_dos.push_back(dos_folder);
  }
}

void unmark(pc::Speaker::Signal s) {
  if (s != pc::Speaker::Signal::kFanfare) return;
  for (const auto& folder : marked) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(folder) / kUnfinishedMarker, ec);
    if (on_finished) on_finished(folder);
  }
  marked.clear();
  marked_dos.clear();
  old_files_deleted = false;
}

}  // namespace

std::string unfinished_installation_line() {
  if (pc::speaker().last_signal() != pc::Speaker::Signal::kAttention) return {};
  pc::CreatedOnFixedDisk c = pc::last_created_on_fixed_disk();
  // Only a file made since this installation first called for a disk is one of its own.
  if (c.host_folder.empty() || c.attention_signals <= pc::speaker().attention_signals_at_fanfare())
    return old_files_deleted
               ? msg::tr(
                     "the installation did not finish; nothing was copied yet, and the "
                     "folder's old files were deleted (Y at the overwrite question)")
               : msg::tr("the installation did not finish; nothing was copied yet");
  return msg::trf("the installation did not finish: what was copied so far is in %s (%s)",
                  {c.host_folder, c.dos_folder});
}

void watch_installations(bool on, std::function<void(const std::string&)> finished) {
  marked.clear();
  marked_dos.clear();
  old_files_deleted = false;
  on_finished = on ? std::move(finished) : nullptr;
  pc::set_fixed_disk_creation_hook(on ? mark : nullptr);
  pc::speaker().set_signal_hook(on ? unmark : nullptr);
}

void note_drawn_text(const std::string& bytes) {
  if (bytes == Deleting) old_files_deleted = true;
}

void say_unfinished_installation() {
  std::string line = unfinished_installation_line();
  if (!line.empty()) std::fprintf(stderr, "quorvex-setup: %s\n", line.c_str());
}

}  // namespace host
