// SPDX-License-Identifier: GPL-2.0-or-later
// Ordering an archive's disks and building disks from its folders.
#include "images/disk_list.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>

#include "fat/dos_name.h"
#include "fat/dos_time.h"
#include "fat/floppy_image.h"
#include "fat/format_error.h"
#include "images/archive_reader.h"
#include "images/floppy_decoder.h"
#include "images/fresh_pages.h"
#include "images/set_limits.h"
#include "messages/messages.h"

namespace images {
namespace {

// Names in the order a person numbers disks: "disk 2" before "disk 10", case aside.
bool before(const std::string& a, const std::string& b) {
  // i and j advance separately, because equal numbers can be written with different lengths. Both
  // std::sort and the folder map use this order, so it must stay a strict one: never true for two
  // equal names.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (std::isdigit(ca) && std::isdigit(cb)) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      // Leading zeros do not count: "007" becomes "7". For a run of zeros alone the search gives
      // npos, which min cuts to the run's length, leaving an empty string that sorts below every
      // other number.
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      // Without leading zeros the longer run is the larger number, so "2" comes before "10"; equal
      // lengths compare as text. No conversion to an integer means no run of digits is too long.
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    int la = std::tolower(ca), lb = std::tolower(cb);
    if (la != lb) return la < lb;
    ++i;
    ++j;
  }
  // At least one name is used up here. The one with nothing left comes first, as "disk" before
  // "disk 1"; if both are used up, 0 < 0 gives false.
  return a.size() - i < b.size() - j;
}

std::string path_of(const std::vector<std::string>& parts) {
  std::string p;
  for (const auto& s : parts) p += (p.empty() ? "" : "/") + s;
  return p;
}

Format format_of_bytes(const std::vector<std::uint8_t>& b) {
  return format_of(b.data(), std::min(b.size(), kHeadBytes));
}

// A disk of the files in a folder of the archive, each under its DOS name.
bool folder_disk(const std::string& label, const std::vector<const Member*>& files,
                 std::size_t depth, std::vector<std::uint8_t>* image, std::string* error) {
  std::vector<fat::ImageFile> out;
  for (const Member* m : files) {
    // A file must lie exactly depth folders down. With depth 1, DISK1/A.TXT has two parts and
    // passes; DISK1/SUB/A.TXT has three and is refused.
    if (m->parts.size() != depth + 1) {
      *error = msg::trf("%s: a folder inside a disk's folder; a disk's files are in its root",
                        {m->name});
      return false;
    }
    std::optional<fat::DosName> dos = fat::host_name_as_dos(m->parts.back());
    if (!dos) {
      *error = msg::trf("%s: not a name a DOS disk can hold", {m->name});
      return false;
    }
    fat::ImageFile f;
    f.name = *dos;
    f.dos_date = fat::dos_date_of(m->modified);
    f.dos_time = fat::dos_time_of(m->modified);
    f.data = m->data;
    out.push_back(std::move(f));
  }
  // A FormatError from the image writer becomes an ordinary failure here, with the disk's label in
  // front of its text.
  try {
    *image = fat::write_floppy_image(label, out);
  } catch (const fat::FormatError& e) {
    *error = label + ": " + e.what();
    return false;
  }
  return true;
}

// Takes the first of three readings that fits: disk images anywhere in the archive, else one disk
// per folder, else one disk of the loose files. Files that do not belong to the chosen reading are
// left out, such as a text file beside images. *disks must be empty on entry, and a failure can
// leave some disks in it.
bool archive_disks(const std::vector<std::uint8_t>& file, std::vector<RawDisk>* disks,
                   std::string* error) {
  std::vector<Member> members;
  if (!read_archive(file, &members, error)) return false;
  if (members.empty()) {
    *error = msg::tr("holds no files");
    return false;
  }
  // A folder that holds the whole set is only a wrapper.
  std::size_t depth = 0;
  for (;;) {
    // In bounds because read_archive refuses a name without parts, and depth grows only when every
    // member has a further part below it. For SET/D1/A and SET/D2/B, depth goes to 1 and stops
    // there, as D1 and D2 differ.
    const std::string& first = members[0].parts[depth];
    bool wrapper = std::all_of(members.begin(), members.end(), [&](const Member& m) {
      return m.parts.size() > depth + 1 && m.parts[depth] == first;
    });
    if (!wrapper) break;
    ++depth;
  }
  std::vector<Member*> images;
  // The comparison is a function pointer, so it must be passed to the constructor. Walking the map
  // then gives the folders in disk order.
  std::map<std::string, std::vector<const Member*>, decltype(&before)> folders(before);
  std::vector<const Member*> loose;
  for (Member& m : members) {
    Format f = format_of_bytes(m.data);
    if (f == Format::kRawFat || is_encoded_floppy(f))
      images.push_back(&m);
    else if (m.parts.size() > depth + 1)
      folders[m.parts[depth]].push_back(&m);
    else
      loose.push_back(&m);
  }
  if (!images.empty()) {
    std::sort(images.begin(), images.end(), [](const Member* a, const Member* b) {
      return before(path_of(a->parts), path_of(b->parts));
    });
    std::vector<FloppyJob> jobs;
    // Disks are added in sorted order, but only encoded images get a job. The jobs point into the
    // members' data, so members must not change until decode_floppies returns.
    for (const Member* m : images) {
      RawDisk d;
      d.name = m->name;
      d.format = format_of_bytes(m->data);
      if (d.format == Format::kRawFat)
        d.bytes = std::move(m->data);  // the member is not needed again
      else
        jobs.push_back({&m->data, d.format, {}, {}, false});
      disks->push_back(std::move(d));
    }
    decode_floppies(&jobs);
    std::size_t next = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
      // Index i matches since *disks started empty, and next counts only encoded images. For raw,
      // encoded, raw, encoded, the jobs 0 and 1 belong to disks 1 and 3.
      RawDisk& d = (*disks)[i];
      if (d.format == Format::kRawFat) continue;
      FloppyJob& job = jobs[next++];
      // One image that fails to decode refuses the whole archive; the error names the first such
      // image in disk order.
      if (!job.ok) {
        *error = images[i]->name + ": " + job.error;
        return false;
      }
      d.bytes = std::move(job.raw);
    }
    return true;
  }
  if (!folders.empty()) {
    for (const auto& [name, files] : folders) {
      RawDisk d;
      d.name = name;
      if (!folder_disk(name, files, depth + 1, &d.bytes, error)) return false;
      disks->push_back(std::move(d));
    }
    return true;
  }
  RawDisk d;
  // When the files all sat in one folder, the wrapper loop stepped into it, so its name is at
  // depth - 1 and becomes the label.
  std::string label = depth > 0 ? members[0].parts[depth - 1] : "DISK1";
  if (!folder_disk(label, loose, depth, &d.bytes, error)) return false;
  disks->push_back(std::move(d));
  return true;
}

}  // namespace

bool disks_in(const std::vector<std::uint8_t>& file, std::vector<RawDisk>* disks,
              std::string* error) {
  std::vector<DiskFile> files(1);
  files[0].bytes = file;
  disks_of_files(&files);
  *disks = std::move(files[0].disks);
  *error = std::move(files[0].error);
  return files[0].ok;
}

// Each file gets its own result, so one that fails does not stop the others. Every file's bytes
// must be loaded before the call.
void disks_of_files(std::vector<DiskFile>* files) {
  // Archives first (each decodes its own images together), then every other encoded image
  // at once.
  std::vector<FloppyJob> jobs;
  // waiting[i] is the file that jobs[i] decodes; the two are always extended together. The
  // pointers hold because *files is not resized here.
  std::vector<DiskFile*> waiting;
  for (DiskFile& f : *files) {
    f.disks.clear();
    f.ok = false;
    Format format = format_of_bytes(f.bytes);
    if (is_archive(format)) {
      f.ok = archive_disks(f.bytes, &f.disks, &f.error);
      // archive_disks may have added disks before it failed; a refused file must show none.
      if (!f.ok) f.disks.clear();
    } else if (format == Format::kRawFat) {
      // An empty name says the file itself is the disk, which disk_source relies on.
      f.disks.push_back({"", format, f.bytes});
      f.ok = true;
    } else if (is_encoded_floppy(format)) {
      jobs.push_back({&f.bytes, format, {}, {}, false});
      waiting.push_back(&f);
    } else {
      f.error = msg::tr("neither a disk image nor an archive of disks");
    }
  }
  decode_floppies(&jobs);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    DiskFile& f = *waiting[i];
    f.ok = jobs[i].ok;
    if (f.ok)
      f.disks.push_back({"", jobs[i].format, std::move(jobs[i].raw)});
    else
      f.error = std::move(jobs[i].error);
  }
}

// Only loads the bytes. file->ok stays false even on success, until disks_of_files has judged the
// contents.
bool read_disk_file(const std::filesystem::path& path, DiskFile* file) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  file->ok = false;
  if (ec) {
    file->error = msg::tr("cannot be read");
    return false;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    file->error = msg::trf("larger than %s MB, more than a set of floppies",
                           {std::to_string(kMaxFileBytes >> 20)});
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  file->bytes = fresh_bytes(static_cast<std::size_t>(size));
  // This also catches a file that could not be opened, since reading from a failed stream fails,
  // and one that shrank after its size was taken.
  if (!in.read(reinterpret_cast<char*>(file->bytes.data()), static_cast<std::streamsize>(size))) {
    file->error = msg::tr("cannot be read");
    return false;
  }
  return true;
}

bool read_disks(const std::filesystem::path& path, std::vector<RawDisk>* disks,
                std::string* error) {
  DiskFile file;
  if (!read_disk_file(path, &file)) {
    *error = file.error;
    return false;
  }
  return disks_in(file.bytes, disks, error);
}

// With file "set.zip" and disk name "floppies/disk1.img" the result is "set.zip: disk1.img". Both
// kinds of slash are looked for because image names are kept as the archive stores them.
std::string disk_source(const std::string& file, const RawDisk& disk) {
  if (disk.name.empty()) return file;
  std::size_t slash = disk.name.find_last_of("/\\");
  return file + ": " + (slash == std::string::npos ? disk.name : disk.name.substr(slash + 1));
}

}  // namespace images
