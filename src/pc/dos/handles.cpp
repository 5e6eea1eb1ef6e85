// SPDX-License-Identifier: GPL-2.0-or-later
// The handle services of int 21h: create, open, read, write, seek, close, delete, attributes.
#include <array>
#include <functional>
#include <memory>

#include "pc/dos.h"
#include "pc/dos/critical.h"
#include "pc/dos/drive_table.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "pc/speaker.h"

namespace pc {
namespace {

// Handles 0-4 are the standard devices; DOS gives a program 20 handles in all.
constexpr int kFirstFileHandle = 5;
// Files get handles 5 to 19, so at most 15 are open at once. Slots 0 to 4 of the table stay null,
// and a service here given one of those numbers answers kInvalidHandle.
constexpr int kHandleCount = 20;

// One open file. The handle shares ownership of the medium, so the medium outlives its removal
// from the drive while a file is open on it. Members are destroyed in reverse order, so file goes
// before the medium it came from; keep medium declared first.
struct OpenHandle {
  int drive = 0;
  std::shared_ptr<Medium> medium;
  std::unique_ptr<MediumFile> file;
  // May lie past the end of the file, since seek_handle does not compare it with the size.
  std::uint32_t position = 0;
  std::uint8_t access = 0;  // 0 read, 1 write, 2 both
};

std::array<std::unique_ptr<OpenHandle>, kHandleCount> handles;

MachinePart handles_part("file handles", [] {
  for (auto& h : handles) h.reset();
});

// The second field of a Result holds the answer here and the error code in fail(); the flag tells
// which.
dos::Result ok(std::uint16_t value) {
  return {false, value};
}
dos::Result fail(std::uint16_t error) {
  return {true, error};
}

// Gives the lowest free slot, or -1 when all are taken. It reserves nothing: callers fill the slot
// only once the medium has succeeded, so a failure leaves nothing to undo.
int free_handle() {
  for (int i = kFirstFileHandle; i < kHandleCount; ++i)
    if (!handles[static_cast<std::size_t>(i)]) return i;
  return -1;
}

// The range is tested before the table is indexed; a number out of range and a closed handle both
// give nullptr.
OpenHandle* find_handle(std::uint16_t h) {
  return h < kHandleCount ? handles[h].get() : nullptr;
}

// The medium of a drive, or nullptr; the operation then answers drive not ready.
std::shared_ptr<Medium> medium_of(int drive) {
  return drive_table().drive(drive).medium();
}

// An open file is read from the disk it was opened on; another disk in the drive is a disk
// that is not there.
std::uint16_t check_same_disk(const OpenHandle& h) {
  // Compares identity, not contents. h.medium is never null in a stored handle, so an empty drive
  // fails the test too.
  return medium_of(h.drive) == h.medium ? 0 : dos::kDriveNotReady;
}

// What is needed to name the folder later: a host path is looked up only when it is asked
// for (at the end of an unfinished installation), not at each of many files.
struct LastCreated {
  std::weak_ptr<Medium> medium;  // not kept alive: a disk image writes itself back when closed
  DosPath folder;
  std::string dos;
  unsigned attention_signals = 0;
};
LastCreated last_created;
// Unlike last_created, the hook is left in place when the machine parts are reset.
std::function<void(const std::string&, unsigned)> creation_hook;
const MachinePart created_part("files created", [] { last_created = {}; });

// r.path must hold at least the file name, which is dropped to leave the folder. Drive 2 with the
// path QEL, A.TXT gives "C:\QEL"; a file in the root gives "C:\", the only case with a closing
// backslash.
void note_created(const ResolvedPath& r, const std::shared_ptr<Medium>& medium) {
  last_created.folder.assign(r.path.begin(), r.path.end() - 1);
  std::string& dos = last_created.dos;
  dos.assign(1, static_cast<char>('A' + r.drive));
  dos += ":";
  for (const auto& part : last_created.folder) dos += "\\" + part;
  if (last_created.folder.empty()) dos += "\\";
  last_created.medium = medium;
  last_created.attention_signals = speaker().attention_signals();
  // Called last, so a hook that asks last_created_on_fixed_disk() already gets this file's folder.
  if (creation_hook) creation_hook(last_created.dos, last_created.attention_signals);
}

dos::Result create(const char* path, std::uint16_t attributes, bool must_be_new) {
  ResolvedPath r = resolve_file_path(path);
  // A file that does not exist is no error when creating, so that code from the resolver is
  // reported as a missing path.
  if (r.error)
    return fail(r.error == dos::kFileNotFound ? std::uint16_t{dos::kPathNotFound} : r.error);
  // Looked for before the medium is touched, so a full table never leaves a new file that no
  // handle reaches.
  int slot = free_handle();
  if (slot < 0) return fail(dos::kTooManyOpenFiles);
  auto h = std::make_unique<OpenHandle>();
  h->drive = r.drive;
  h->access = 2;
  std::uint16_t e = run_guarded(r.drive, true, [&] {
    h->medium = medium_of(r.drive);
    if (!h->medium) return std::uint16_t{dos::kDriveNotReady};
    return h->medium->create(r.path, static_cast<std::uint8_t>(attributes), must_be_new, &h->file);
  });
  if (e) return fail(e);
  // Must come before the move below, which leaves h null.
  if (drive_table().drive(r.drive).kind == DriveKind::kFixed) note_created(r, h->medium);
  handles[static_cast<std::size_t>(slot)] = std::move(h);
  return ok(static_cast<std::uint16_t>(slot));
}

}  // namespace

CreatedOnFixedDisk last_created_on_fixed_disk() {
  // Once the medium is gone the lock fails, and the answer is the same as if nothing had been
  // created.
  auto medium = last_created.medium.lock();
  if (!medium) return {};
  return {medium->host_path(last_created.folder), last_created.dos, last_created.attention_signals};
}

void set_fixed_disk_creation_hook(std::function<void(const std::string&, unsigned)> hook) {
  creation_hook = std::move(hook);
}

}  // namespace pc

namespace dos {

using pc::fail;
using pc::ok;

Result create_file(const char* path, std::uint16_t attributes) {
  return pc::create(path, attributes, false);
}

Result create_new_file(const char* path, std::uint16_t attributes) {
  return pc::create(path, attributes, true);
}

Result open_file(const char* path, std::uint8_t access) {
  std::uint8_t mode = access & 0x07;  // the sharing bits above are not kept
  if (mode > 2) return fail(kInvalidAccessCode);
  pc::ResolvedPath r = pc::resolve_file_path(path);
  if (r.error) return fail(r.error);
  int slot = pc::free_handle();
  if (slot < 0) return fail(kTooManyOpenFiles);
  auto h = std::make_unique<pc::OpenHandle>();
  h->drive = r.drive;
  h->access = mode;
  // Noted before the open is tried, so requests that then fail are noted too.
  pc::note_file_request(r.drive, r.path);
  std::uint16_t e = pc::run_guarded(r.drive, false, [&] {
    h->medium = pc::medium_of(r.drive);
    if (!h->medium) return std::uint16_t{kDriveNotReady};
    // The medium learns only whether writing is wanted; write-only and read-write are told apart
    // later, by read_handle's access check.
    return h->medium->open(r.path, mode != 0, &h->file);
  });
  if (e) return fail(e);
  pc::handles[static_cast<std::size_t>(slot)] = std::move(h);
  return ok(static_cast<std::uint16_t>(slot));
}

Result close_handle(std::uint16_t handle) {
  if (!pc::find_handle(handle)) return fail(kInvalidHandle);
  pc::handles[handle].reset();
  return ok(0);
}

Result read_handle(std::uint16_t handle, void* buffer, std::uint16_t count) {
  pc::host().catch_up();  // a long copy that draws nothing keeps the ticks and sound going
  pc::OpenHandle* h = pc::find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  if (h->access == 1) return fail(kAccessDenied);
  std::uint32_t done = 0;
  std::uint16_t e = pc::run_guarded(h->drive, false, [&] {
    std::uint16_t same = pc::check_same_disk(*h);
    return same ? same : h->file->read(h->position, buffer, count, &done);
  });
  if (e) return fail(e);
  // Moves by what was really read: asking for 512 with 100 delivered advances 100. On an error the
  // position stays put.
  h->position += done;
  return ok(static_cast<std::uint16_t>(done));
}

Result write_handle(std::uint16_t handle, const void* buffer, std::uint16_t count) {
  pc::host().catch_up();
  pc::OpenHandle* h = pc::find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  if (h->access == 0) return fail(kAccessDenied);
  std::uint32_t done = 0;
  std::uint16_t e = pc::run_guarded(h->drive, true, [&] {
    std::uint16_t same = pc::check_same_disk(*h);
    if (same) return same;
    // With the position at 1000 the file becomes 1000 bytes long; done stays 0, so the position
    // does not move and 0 is returned.
    if (count == 0) return h->file->truncate(h->position);  // DOS: a write of 0 sets the size
    return h->file->write(h->position, buffer, count, &done);
  });
  if (e) return fail(e);
  h->position += done;
  return ok(static_cast<std::uint16_t>(done));
}

Result seek_handle(std::uint16_t handle, std::uint8_t whence, std::int32_t offset,
                   std::uint32_t* position) {
  pc::OpenHandle* h = pc::find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  std::int64_t base = 0;
  if (whence == 1)
    base = h->position;
  else if (whence == 2)
    base = h->file->size();
  else if (whence != 0)
    return fail(kInvalidFunction);
  // Summed in 64 bits so it cannot wrap: position 100 with offset -150 gives -50, which is refused
  // with the position unchanged.
  std::int64_t target = base + offset;
  if (target < 0 || target > 0xFFFFFFFFll) return fail(kInvalidFunction);
  h->position = static_cast<std::uint32_t>(target);
  if (position) *position = h->position;
  // Only the low 16 bits fit in the result: 70000 comes back as 4464, and the full value goes
  // through the position pointer.
  return ok(static_cast<std::uint16_t>(h->position & 0xFFFF));
}

Result delete_file(const char* path) {
  pc::ResolvedPath r = pc::resolve_file_path(path);
  if (r.error) return fail(r.error);
  std::uint16_t e = pc::run_guarded(r.drive, true, [&] {
    auto m = pc::medium_of(r.drive);
    return m ? m->remove(r.path) : std::uint16_t{kDriveNotReady};
  });
  return e ? fail(e) : ok(0);
}

Result get_attributes(const char* path) {
  pc::ResolvedPath r = pc::resolve_file_path(path);
  if (r.error) return fail(r.error);
  if (r.path.empty()) return fail(kFileNotFound);  // the root has no entry
  pc::DirEntry entry;
  std::uint16_t e = pc::run_guarded(r.drive, false, [&] {
    auto m = pc::medium_of(r.drive);
    return m ? m->stat(r.path, &entry) : std::uint16_t{kDriveNotReady};
  });
  return e ? fail(e) : ok(entry.attributes);
}

Result set_attributes(const char* path, std::uint16_t attributes) {
  pc::ResolvedPath r = pc::resolve_file_path(path);
  if (r.error) return fail(r.error);
  if (r.path.empty()) return fail(kFileNotFound);
  std::uint16_t e = pc::run_guarded(r.drive, true, [&] {
    auto m = pc::medium_of(r.drive);
    // Only the low byte reaches the medium: 0x0120 is passed as 0x20.
    return m ? m->set_attributes(r.path, static_cast<std::uint8_t>(attributes))
             : std::uint16_t{kDriveNotReady};
  });
  return e ? fail(e) : ok(0);
}

}  // namespace dos
