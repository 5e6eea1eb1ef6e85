// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a set the way the copy engine does: list, verify, the installer's view, extract.
#include "set_reader.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <system_error>

#include "fat/dos_name.h"
#include "fat/shown_name.h"
#include "file_dates.h"
#include "host/stop_signals.h"
#include "install/catalogue.h"
#include "messages/messages.h"
#include "outfile/output_file.h"
#include "output.h"
#include "progress_note.h"
#include "tool_error.h"

namespace qdiskset {
namespace fs = std::filesystem;

namespace {

// Three outcomes the callers tell apart: present set; present unset with error empty, so the disk
// has no such file; present unset with error filled, so the file is there but could not be read.
struct LoadedCatalogue {
  DiskCatalogue cat;
  bool present = false;
  std::uint64_t file_bytes = 0;
  std::string error;  // why a catalogue that is there cannot be read
};

LoadedCatalogue load_catalogue(const Disk& disk, int k) {
  // The value-initialised struct doubles as the answer for a disk without a catalogue file.
  LoadedCatalogue c{};
  const DiskFile* f = disk.find(catalogue_name(k));
  if (!f) return c;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = disk.read(*f, kCatalogueBytes);  // the reader ignores what lies beyond
  } catch (const ToolError& e) {
    // The failure is kept as text and not thrown on, so that list_set can print it and go to the
    // next disk while verify_set and plan_install turn it into a fault.
    c.error = e.what();
    return c;
  }
  CatalogueLoad(&c.cat, bytes.data(), bytes.size());
  c.present = true;
  // The size the disk gives for the file, not the number of bytes loaded; verify_set needs it to
  // notice a catalogue longer than kCatalogueBytes.
  c.file_bytes = f->size;
  return c;
}

std::string ext_bytes(const std::uint8_t* ext) {
  // The field has a fixed length and no terminator, so its length is given explicitly. Padding
  // stays in: catalogue_bytes fills a short extension up with dots.
  return std::string(ext, ext + kExtBytes);
}

std::string ext_text(const std::uint8_t* ext) {
  return fat::shown(ext_bytes(ext));
}

// The name as shown, padded with spaces to width terminal columns.
std::string column(std::string_view dos_bytes, std::size_t width) {
  // Counts terminal columns, not bytes, because the shown form of a name can have more bytes than
  // columns. A name wider than width is left whole, and the comparison below keeps the unsigned
  // subtraction from wrapping.
  std::size_t used = fat::shown_columns(dos_bytes);
  return fat::shown(dos_bytes) + std::string(used < width ? width - used : 0, ' ');
}

std::string disk_label(const Disk& d, int k) {
  return msg::trf("disk %s (%s)", {std::to_string(k + 1), d.where()});
}

std::string target_of(const std::string& found, const std::uint8_t* ext) {
  // The buffer holds as many bytes as found plus a terminator, so VolumeTarget must not produce a
  // longer name. The result is a C string; the resize drops the unused tail of NULs.
  std::string out(found.size() + 1, '\0');
  VolumeTarget(out.data(), found.c_str(), ext);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::string base_of(const std::string& name) {
  // Without a dot, find gives npos and substr returns the whole name.
  return name.substr(0, name.find('.'));
}

// The name DOS gives the installer's destination, upper-cased as DOS stores it; empty when
// DOS cannot create it on the hard disk's folder (a device name, or no host form).
std::string installed_name(const std::string& found, const std::uint8_t* ext) {
  std::optional<fat::DosName> dos = fat::normalize_component(target_of(found, ext), false);
  if (!dos || fat::is_device_name(*dos) || fat::dos_name_as_host(*dos).empty()) return {};
  return *dos;
}

}  // namespace

// The order of the paths is the order of the disks: an index into the set picks the catalogue
// name, and volume numbers run on from one disk to the next.
DiskSet open_set(const std::vector<fs::path>& disks) {
  DiskSet set;
  for (const auto& p : disks) set.push_back(Disk::open(p));
  return set;
}

CatalogueInfo catalogue_info(const Disk& disk, int disk_index) {
  // An unusable disk, a missing catalogue and an unreadable one all give the same empty info here;
  // the reason is left to verify_set. The counts returned are the stored values, even when the
  // rows would not fit.
  LoadedCatalogue c = disk.usable() ? load_catalogue(disk, disk_index) : LoadedCatalogue{};
  if (!c.present) return {};
  return {true, c.file_bytes, CatalogueFileCount(&c.cat), ReadU16(c.cat.bytes + kCatSplitMark)};
}

std::string fault_line(const DiskSet& set, const Fault& f) {
  std::string line;
  // Fault disks count from 1, set indices from 0. A number outside the set simply gets no disk
  // label, so the index below stays in range.
  if (f.disk >= 1 && f.disk <= static_cast<int>(set.size()))
    line = disk_label(*set[f.disk - 1], f.disk - 1) + ": ";
  if (!f.file.empty()) line += fat::shown(f.file) + ": ";
  return line + f.text;
}

// Lists as much as it can: a disk whose catalogue or rows cannot be used is reported and skipped,
// and volume_no keeps its value for the next disk.
void list_set(const DiskSet& set, std::ostream& out) {
  int volume_no = 0;
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    const Disk& d = *set[k];
    out << disk_label(d, k) << "\n";
    LoadedCatalogue c = load_catalogue(d, k);
    if (!c.present) {
      if (c.error.empty())
        out << "  " << msg::trf("no catalogue %s", {catalogue_name(k)}) << "\n";
      else
        out << "  " << msg::trf("%s cannot be read: %s", {catalogue_name(k), c.error}) << "\n";
      continue;
    }
    int rows = CatalogueRows(&c.cat);
    out << "  " << catalogue_name(k) << ": " << c.file_bytes << " bytes, FileCount "
        << CatalogueFileCount(&c.cat) << ", SplitMark " << ReadU16(c.cat.bytes + kCatSplitMark)
        << (CatalogueSplits(&c.cat) ? " (continues on the next disk)" : "") << "\n";
    if (rows < 0) {
      out << "  " << msg::tr("its rows lie beyond the catalogue's bytes") << "\n";
      continue;
    }
    // Holds addresses of entries, so find_volume must point into the same sequence that d.files()
    // walks below; a copy of an entry would never match.
    std::set<const DiskFile*> claimed;
    if (rows > 0) out << "  row  volume        size  ext  file          installs as\n";
    // volume_no advances with each row, found or not, which keeps row and number in step after a
    // missing file.
    for (int i = 0; i < rows; ++i, ++volume_no) {
      const std::uint8_t* ext = CatalogueExt(&c.cat, i);
      const DiskFile* f = d.find_volume(volume_no);
      if (f) claimed.insert(f);
      char digits[4];
      VolumeDigits(digits, volume_no);
      // Twelve columns for the file fit the longest 8.3 name, 8 + 1 + 3. The last column stays
      // blank when the file is missing or DOS could not create its target.
      out << "  " << std::setw(3) << i << "  *." << digits << "  " << std::setw(10)
          << CatalogueSize(&c.cat, i) << "  " << column(ext_bytes(ext), 3) << "  "
          << column(f ? f->name : "(missing)", 12) << "  "
          << (f ? fat::shown(installed_name(f->name, ext)) : "") << "\n";
    }
    // A split file's pieces share one number. With rows 000 to 002 on a continuing disk, volume_no
    // is 3 after the loop and goes back to 2, so the next disk's first row looks for *.002.
    if (CatalogueSplits(&c.cat)) --volume_no;
    for (const DiskFile& f : d.files()) {
      if (f.name == catalogue_name(k) || claimed.count(&f)) continue;
      out << "  "
          << msg::trf("other file: %s (%s bytes)", {fat::shown(f.name), std::to_string(f.size)})
          << "\n";
    }
  }
}

// Gathers faults instead of stopping at the first. Only a disk whose rows cannot be known ends the
// walk, because the volume numbers of later disks depend on them; faults within a row let the
// check go on.
std::vector<Fault> verify_set(const DiskSet& set, std::vector<std::string>* notes) {
  std::vector<Fault> faults;
  auto note = [&](const std::string& s) {
    if (notes) notes->push_back(s);
  };
  // Taken from all disks before the walk, so that an early return below still reports the image
  // faults of later disks.
  for (int k = 0; k < static_cast<int>(set.size()); ++k)
    for (const fat::ImageFault& f : set[k]->faults()) faults.push_back({k + 1, f.file, f.text});
  // volume_no steps back at a split, volumes does not. Disks of 7, 8 and 5 rows with both joins
  // split give 20 volumes, while volume_no ends at 18.
  int volume_no = 0, volumes = 0;
  std::string carried_base, carried_ext;  // the piece that continues on the next disk
  bool carried = false;
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    const Disk& d = *set[k];
    auto fault = [&](const std::string& file, const std::string& text) {
      faults.push_back({k + 1, file, text});
    };
    if (!d.usable()) return faults;  // its own fault says why
    std::string where = disk_label(d, k);
    std::string cat_name = catalogue_name(k);
    LoadedCatalogue c = load_catalogue(d, k);
    if (!c.present) {
      if (c.error.empty())
        fault("",
              msg::trf("no catalogue %s (the installer would ask for this disk again and again)",
                       {cat_name}));
      else
        fault(cat_name, msg::trf("cannot be read: %s", {c.error}));
      return faults;
    }
    if (c.file_bytes > kCatalogueBytes)
      note(msg::trf("%s: %s has %s bytes; those beyond 2048 are ignored",
                    {where, cat_name, std::to_string(c.file_bytes)}));
    int count = CatalogueFileCount(&c.cat);
    int rows = CatalogueRows(&c.cat);
    // Two causes are told apart: a count above kMaxRows fits in no catalogue, while a smaller one
    // can fail only because this file is too short.
    if (rows < 0) {
      fault(cat_name,
            count > kMaxRows
                ? msg::trf("FileCount %s puts its rows beyond the catalogue's 2048 bytes",
                           {std::to_string(count)})
                : msg::trf("FileCount %s puts its rows beyond the %s bytes of %s",
                           {std::to_string(count), std::to_string(c.file_bytes), cat_name}));
      return faults;
    }
    if (count < 0)
      note(msg::trf("%s: FileCount %s counts as none", {where, std::to_string(count)}));
    std::uint16_t mark = ReadU16(c.cat.bytes + kCatSplitMark);
    if (mark != 0 && mark != kSplitContinues)
      note(msg::trf("%s: SplitMark %s is not 255: no continuation", {where, std::to_string(mark)}));
    std::set<const DiskFile*> claimed;
    for (int i = 0; i < rows; ++i, ++volume_no, ++volumes) {
      char digits[4];
      VolumeDigits(digits, volume_no);
      const std::string row = msg::trf("row %s (*.%s)", {std::to_string(i), digits});
      const std::uint8_t* ext = CatalogueExt(&c.cat, i);
      const DiskFile* f = d.find_volume(volume_no);
      if (!f) {
        fault(cat_name, msg::trf("%s: no volume file with this number", {row}));
        // The loop header still advances volume_no and volumes, so later rows are checked against
        // their own numbers.
        continue;
      }
      claimed.insert(f);
      if (int n = d.count_volume(volume_no); n > 1)
        fault(f->name, msg::trf("%s: %s files carry this number; %s is found first",
                                {row, std::to_string(n), fat::shown(f->name)}));
      std::uint32_t size = CatalogueSize(&c.cat, i);
      if (f->size != size)
        fault(f->name, msg::trf("%s: has %s bytes, its row says %s",
                                {row, std::to_string(f->size), std::to_string(size)}));
      if (installed_name(f->name, ext).empty())
        fault(f->name, msg::trf("%s: Ext %s gives %s, not a name DOS can create",
                                {row, ext_text(ext), fat::shown(target_of(f->name, ext))}));
      // Must come before carried_base and carried_ext are replaced below: on a disk with a single
      // row, that row is both the continuation of the disk before and the piece the next disk may
      // continue.
      if (i == 0 && carried) {
        // The number is already right, since find_volume chose the file by it. Base and Ext make
        // up the installed name, so if either differs, the piece would go to another file.
        if (base_of(f->name) != carried_base || ext_bytes(ext) != carried_ext)
          fault(f->name, msg::trf("%s: continues %s with Ext %s from the disk before, but is %s "
                                  "with Ext %s",
                                  {row, fat::shown(carried_base), fat::shown(carried_ext),
                                   fat::shown(f->name), ext_text(ext)}));
      }
      if (i == rows - 1) {
        carried_base = base_of(f->name);
        carried_ext = ext_bytes(ext);
      }
    }
    carried = CatalogueSplits(&c.cat);
    if (carried) {
      if (rows == 0) fault(cat_name, msg::tr("SplitMark 255 on a disk without volume files"));
      if (k + 1 == static_cast<int>(set.size()))
        fault(cat_name, msg::tr("SplitMark 255 on the last disk: nothing follows it"));
      --volume_no;
    }
    for (const DiskFile& f : d.files()) {
      std::size_t dot = f.name.find('.');
      std::string ext = dot == std::string::npos ? "" : f.name.substr(dot + 1);
      // Only extensions of three digits look like volume files; a README.TXT gets no note. The
      // casts are needed because isdigit is undefined for negative values, and a Big5 byte can be
      // negative as a char.
      bool numbered = ext.size() == 3 && std::isdigit(static_cast<unsigned char>(ext[0])) &&
                      std::isdigit(static_cast<unsigned char>(ext[1])) &&
                      std::isdigit(static_cast<unsigned char>(ext[2]));
      if (numbered && !claimed.count(&f))
        note(msg::trf("%s: %s is not in the catalogue and is not copied",
                      {where, fat::shown(f.name)}));
    }
  }
  // Said only of a set without faults. The count is of rows, so a file split over two disks counts
  // twice.
  if (faults.empty() && volumes != 20) note(progress_note(volumes));
  return faults;
}

// Follows the rows in order and ends at the first one that cannot be copied, keeping the files
// planned so far and the reason in plan.stop. Doubled volume numbers or a mismatched continuation,
// which verify_set reports, do not stop it.
InstallPlan plan_install(const DiskSet& set) {
  InstallPlan plan;
  std::map<std::string, std::size_t> by_name;
  int volume_no = 0;
  std::optional<std::size_t> continued;  // the file whose next piece opens the next disk
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    const Disk& d = *set[k];
    auto stop = [&](const std::string& file, const std::string& text) {
      plan.stop = Fault{k + 1, file, text};
      // The file was waiting for a piece that will not come, so extract_set must leave it out.
      // Files finished earlier keep their state.
      if (continued) plan.files[*continued].complete = false;
    };
    std::optional<std::size_t> added_here;  // the file this disk's last row went to
    LoadedCatalogue c = d.usable() ? load_catalogue(d, k) : LoadedCatalogue{};
    if (!c.present) {
      if (c.error.empty())
        stop("", msg::trf("no catalogue %s", {catalogue_name(k)}));
      else
        stop(catalogue_name(k), msg::trf("cannot be read: %s", {c.error}));
      return plan;
    }
    int rows = CatalogueRows(&c.cat);
    if (rows < 0) {
      stop(catalogue_name(k), msg::tr("its rows lie beyond its bytes"));
      return plan;
    }
    for (int i = 0; i < rows; ++i, ++volume_no) {
      char digits[4];
      VolumeDigits(digits, volume_no);
      const DiskFile* f = d.find_volume(volume_no);
      if (!f) {
        stop(catalogue_name(k),
             msg::trf("no volume file *.%s (fewer files than the catalogue lists)", {digits}));
        return plan;
      }
      std::uint32_t size = CatalogueSize(&c.cat, i);
      if (f->size != size) {
        stop(f->name, msg::trf("has %s bytes, the catalogue says %s",
                               {std::to_string(f->size), std::to_string(size)}));
        return plan;
      }
      const std::uint8_t* ext = CatalogueExt(&c.cat, i);
      std::string name = installed_name(f->name, ext);
      if (name.empty()) {
        stop(f->name, msg::trf("the catalogue names it \"%s\", which DOS cannot create",
                               {fat::shown(target_of(f->name, ext))}));
        return plan;
      }
      // The size before the push is the index the new file will get, so the third distinct name
      // maps to 2. A known name keeps its index and the row is appended to that file: the name
      // joins pieces, not SplitMark.
      auto [it, fresh] = by_name.emplace(name, plan.files.size());
      if (fresh) plan.files.push_back({name, 0, {}});
      // Taken only after push_back, which may move the vector's elements. For the same reason
      // by_name and continued hold indices, not pointers.
      InstalledFile& out = plan.files[it->second];
      out.size += size;
      // Keeps a pointer to the disk's own entry, so the set must outlive the plan.
      out.pieces.push_back({k, f});
      ++plan.volumes;
      // A row has followed, so a later stop no longer marks the file before it as cut short.
      continued.reset();
      added_here = it->second;
    }
    if (CatalogueSplits(&c.cat)) {
      --volume_no;
      // A continuing disk without rows has no last file; whatever was already waiting then goes on
      // waiting.
      if (added_here) continued = added_here;
    }
  }
  return plan;
}

namespace {

// The host name the installer's file gets in the output folder: empty when it has none.
std::string output_name(const InstalledFile& file, const ExtractOptions& options) {
  // Both passes of extract_set take the name from here, so the name checked is the name written.
  return fat::dos_name_as_host(options.lowercase ? fat::lower_dos(file.name) : file.name);
}

}  // namespace

// Works in two passes: the first refuses on any target name before a file is written, the second
// writes. A source that cannot be read costs only its own file, listed in left_out; a failed write
// ends the run. The set must be the one the plan was made from.
ExtractResult extract_set(const DiskSet& set, const InstallPlan& plan,
                          const ExtractOptions& options) {
  ExtractResult result;
  std::error_code ec;
  // Has to be asked before make_folders creates them; afterwards none would be missing.
  std::vector<fs::path> made =
      options.keep_dates ? missing_folders(options.output) : std::vector<fs::path>{};
  if (std::string err = host_output::make_folders(options.output.string()); !err.empty())
    throw ToolError(err);
  std::optional<std::timespec> first_date;
  // What DIR holds already, by DOS name: another host name beside one of them would make a
  // name the emulated PC opens for neither (qel1.exe beside QEL1.EXE).
  std::map<fat::DosName, std::string> there;
  for (const auto& e : fs::directory_iterator(options.output, ec)) {
    std::string name = e.path().filename().string();
    if (std::optional<fat::DosName> dos = fat::host_name_as_dos(name)) there.emplace(*dos, name);
  }
  for (const InstalledFile& file : plan.files) {
    std::string host = output_name(file, options);
    if (host.empty()) continue;
    fs::path dest = options.output / host;
    // Any name there counts, a dangling link too: it is replaced only when asked.
    if (fs::symlink_status(dest, ec).type() != fs::file_type::not_found && !options.overwrite)
      throw ToolError(msg::trf("%s: exists (give --overwrite to replace it)", {dest.string()}));
    // A folder or a pipe at a later name stops the run before the first file is written.
    if (std::string err = host_output::check_target(dest.string()); !err.empty())
      throw ToolError(err);
    // The same host name is no clash but a plain replacement, settled above. A different spelling
    // is refused even with overwrite, since writing would not replace the old file.
    if (auto same = there.find(file.name); same != there.end() && same->second != host)
      throw ToolError(
          msg::trf("%s: has the DOS name of %s, which would be written beside it (move it away)",
                   {(options.output / same->second).string(), host}));
  }
  for (const InstalledFile& file : plan.files) {
    std::string host = output_name(file, options);
    if (host.empty()) {
      // The plan stops before such a name, as the installer does; never join "" to the path.
      result.left_out.push_back(
          msg::trf("%s not written: the name has no host form, so the installer cannot create it",
                   {fat::shown(file.name)}));
      continue;
    }
    if (!file.complete) {
      result.left_out.push_back(
          msg::trf("%s not written: its next piece is beyond where the installer stops", {host}));
      continue;
    }
    // Read and written a block at a time: a row may claim 4 GB that are not there.
    struct Unreadable {
      // A type of its own, thrown out through write_host_file, lets the handler below tell a bad
      // source from a failed output.
      std::string why;
    };
    // Added to the result only once the file is written, so a file left out contributes nothing.
    std::uint64_t bytes = 0;
    // A file in several pieces takes the date of its first one.
    const std::optional<std::timespec>& date = file.pieces.front().file->modified;
    bool dated = options.keep_dates && date;
    try {
      write_host_file((options.output / host).string(),
                      [&](const PutBytes& put) {
                        for (const Piece& p : file.pieces) {
                          std::uint64_t n = 0;
                          try {
                            n = set[p.disk]->read_blocks(*p.file, put);
                          } catch (const OutputError&) {
                            // put runs inside read_blocks, so a failed write also surfaces here.
                            // It is passed on before the handler for ToolError could count it as
                            // an unreadable source.
                            throw;
                          } catch (const ToolError& e) {
                            throw Unreadable{e.what()};
                          }
                          // A short read need not throw, so the count is compared too;
                          // plan_install has already matched this size with the row.
                          if (n != p.file->size)
                            throw Unreadable{
                                msg::trf("%s could not be read whole", {fat::shown(p.file->name)})};
                          bytes += n;
                        }
                      },
                      dated ? &*date : nullptr);
    } catch (const Unreadable& e) {
      result.left_out.push_back(msg::trf("%s not written: %s", {host, e.why}));
      continue;
    }
    if (dated && !first_date) first_date = date;
    ++result.files_written;
    result.volumes_copied += static_cast<int>(file.pieces.size());
    result.bytes += bytes;
    if (options.progress) {
      std::string name = column(options.lowercase ? fat::lower_dos(file.name) : file.name, 12);
      // Progress counts volumes, not files: 5 of 20 gives 25%. Files left out add nothing, so it
      // may end below 100. The carriage return rewrites one line, and the padded name covers a
      // longer one before it.
      std::fprintf(stderr, "\r%3d%%  %s",
                   plan.volumes ? result.volumes_copied * 100 / plan.volumes : 100, name.c_str());
      std::fflush(stderr);
    }
  }
  if (options.progress) std::fprintf(stderr, "\n");
  // Comes after the last file, because creating a file in a folder changes the folder's
  // modification time. The date is that of the first dated file written.
  if (first_date) date_folders(made, *first_date);
  return result;
}

}  // namespace qdiskset
