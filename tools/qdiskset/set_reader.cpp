// Reading a set the way the copy engine does: list, verify and extract.
#include "set_reader.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <set>
#include <system_error>

#include "dos_name.h"
#include "install/catalogue.h"
#include "tool_error.h"

namespace qdiskset {
namespace fs = std::filesystem;

namespace {

struct LoadedCatalogue {
  DiskCatalogue cat;
  bool present = false;
  std::uint64_t file_bytes = 0;
};

LoadedCatalogue load_catalogue(const Disk& disk, int k) {
  LoadedCatalogue c{};
  const DiskFile* f = disk.find(catalogue_name(k));
  if (!f) return c;
  std::vector<std::uint8_t> bytes = disk.read(*f);
  CatalogueLoad(&c.cat, bytes.data(), bytes.size());
  c.present = true;
  c.file_bytes = bytes.size();
  return c;
}

std::string ext_text(const std::uint8_t* ext) {
  std::string s;
  for (int k = 0; k < kExtBytes; ++k) {
    unsigned char c = ext[k];
    if (c >= 0x21 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  return s;
}

std::string disk_label(const Disk& d, int k) {
  return "disk " + std::to_string(k + 1) + " (" + d.where() + ")";
}

std::string target_of(const std::string& found, const std::uint8_t* ext) {
  std::string out(found.size() + 1, '\0');
  VolumeTarget(out.data(), found.c_str(), ext);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::string base_of(const std::string& name) {
  return name.substr(0, name.find('.'));
}

}  // namespace

DiskSet open_set(const std::vector<fs::path>& disks) {
  DiskSet set;
  for (const auto& p : disks) set.push_back(Disk::open(p));
  return set;
}

void list_set(const DiskSet& set, std::ostream& out) {
  int volume_no = 0;
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    const Disk& d = *set[k];
    out << disk_label(d, k) << "\n";
    LoadedCatalogue c = load_catalogue(d, k);
    if (!c.present) {
      out << "  no catalogue " << catalogue_name(k) << "\n";
      continue;
    }
    int rows = CatalogueRows(&c.cat);
    out << "  " << catalogue_name(k) << ": " << c.file_bytes << " bytes, FileCount "
        << CatalogueFileCount(&c.cat) << ", SplitMark " << ReadU16(c.cat.bytes + kCatSplitMark)
        << (CatalogueSplits(&c.cat) ? " (continues on the next disk)" : "") << "\n";
    if (rows < 0) {
      out << "  its rows lie beyond the catalogue's bytes\n";
      continue;
    }
    std::set<const DiskFile*> claimed;
    if (rows > 0) out << "  row  volume        size  ext  file          installs as\n";
    for (int i = 0; i < rows; ++i, ++volume_no) {
      const std::uint8_t* ext = CatalogueExt(&c.cat, i);
      const DiskFile* f = d.find_volume(volume_no);
      if (f) claimed.insert(f);
      char digits[4];
      VolumeDigits(digits, volume_no);
      out << "  " << std::setw(3) << i << "  *." << digits << "  " << std::setw(10)
          << CatalogueSize(&c.cat, i) << "  " << std::left << std::setw(3) << ext_text(ext) << "  "
          << std::setw(12) << (f ? f->name : "(missing)") << std::right << "  "
          << (f ? target_of(f->name, ext) : "") << "\n";
    }
    if (CatalogueSplits(&c.cat)) --volume_no;
    for (const DiskFile& f : d.files()) {
      if (f.name == catalogue_name(k) || claimed.count(&f)) continue;
      out << "  other file: " << f.name << " (" << f.size << " bytes)\n";
    }
  }
}

std::vector<std::string> verify_set(const DiskSet& set, std::vector<std::string>* notes) {
  std::vector<std::string> faults;
  auto note = [&](const std::string& s) {
    if (notes) notes->push_back(s);
  };
  int volume_no = 0, volumes = 0;
  std::string carried_base, carried_ext;  // the piece that continues on the next disk
  bool carried = false;
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    const Disk& d = *set[k];
    std::string where = disk_label(d, k);
    LoadedCatalogue c = load_catalogue(d, k);
    if (!c.present) {
      faults.push_back(where + ": no catalogue " + catalogue_name(k) +
                       " (the installer would ask for this disk again and again)");
      return faults;
    }
    if (c.file_bytes > kCatalogueBytes)
      note(where + ": " + catalogue_name(k) + " has " + std::to_string(c.file_bytes) +
           " bytes; those beyond 2048 are ignored");
    int count = CatalogueFileCount(&c.cat);
    int rows = CatalogueRows(&c.cat);
    if (rows < 0) {
      faults.push_back(where + ": FileCount " + std::to_string(count) + " puts its rows beyond " +
                       (count > kMaxRows ? std::string("the catalogue's 2048 bytes")
                                         : "the " + std::to_string(c.file_bytes) + " bytes of " +
                                               catalogue_name(k)));
      return faults;
    }
    if (count < 0) note(where + ": FileCount " + std::to_string(count) + " counts as none");
    std::uint16_t mark = ReadU16(c.cat.bytes + kCatSplitMark);
    if (mark != 0 && mark != kSplitContinues)
      note(where + ": SplitMark " + std::to_string(mark) + " is not 255: no continuation");
    std::set<const DiskFile*> claimed;
    for (int i = 0; i < rows; ++i, ++volume_no, ++volumes) {
      char digits[4];
      VolumeDigits(digits, volume_no);
      std::string row = where + ", row " + std::to_string(i) + " (*." + digits + ")";
      const std::uint8_t* ext = CatalogueExt(&c.cat, i);
      const DiskFile* f = d.find_volume(volume_no);
      if (!f) {
        faults.push_back(row + ": no volume file with this number");
        continue;
      }
      claimed.insert(f);
      if (int n = d.count_volume(volume_no); n > 1)
        faults.push_back(row + ": " + std::to_string(n) + " files carry this number; " + f->name +
                         " is found first");
      std::uint32_t size = CatalogueSize(&c.cat, i);
      if (f->size != size)
        faults.push_back(row + ": " + f->name + " has " + std::to_string(f->size) +
                         " bytes, its row says " + std::to_string(size));
      std::string target = target_of(f->name, ext);
      if (!valid_dos_name(target))
        faults.push_back(row + ": Ext " + ext_text(ext) + " gives " + target +
                         ", not a DOS file name");
      if (i == 0 && carried) {
        if (base_of(f->name) != carried_base || ext_text(ext) != carried_ext)
          faults.push_back(row + ": continues " + carried_base + " with Ext " + carried_ext +
                           " from the disk before, but is " + f->name + " with Ext " +
                           ext_text(ext));
      }
      if (i == rows - 1) {
        carried_base = base_of(f->name);
        carried_ext = ext_text(ext);
      }
    }
    carried = CatalogueSplits(&c.cat);
    if (carried) {
      if (rows == 0) faults.push_back(where + ": SplitMark 255 on a disk without volume files");
      if (k + 1 == static_cast<int>(set.size()))
        faults.push_back(where + ": SplitMark 255 on the last disk: nothing follows it");
      --volume_no;
    }
    for (const DiskFile& f : d.files()) {
      std::size_t dot = f.name.find('.');
      std::string ext = dot == std::string::npos ? "" : f.name.substr(dot + 1);
      bool numbered = ext.size() == 3 && std::isdigit(static_cast<unsigned char>(ext[0])) &&
                      std::isdigit(static_cast<unsigned char>(ext[1])) &&
                      std::isdigit(static_cast<unsigned char>(ext[2]));
      if (numbered && !claimed.count(&f))
        note(where + ": " + f.name + " is not in the catalogue and is not copied");
    }
  }
  if (faults.empty() && volumes != 20)
    note("the set has " + std::to_string(volumes) +
         " volume files; the installer's progress display counts 20");
  return faults;
}

ExtractResult extract_set(const DiskSet& set, const ExtractOptions& options) {
  ExtractResult result;
  std::error_code ec;
  fs::create_directories(options.output, ec);
  if (ec) throw ToolError(options.output.string() + ": cannot be created (" + ec.message() + ")");
  std::set<std::string> written;  // destination names created in this run
  auto stop = [&](const std::string& what) {
    std::string kept = result.files_written ? " (" + std::to_string(result.files_written) +
                                                  " files written before it are left in " +
                                                  options.output.string() + ")"
                                            : "";
    if (options.progress) std::fprintf(stderr, "\n");
    throw ToolError(what + kept);
  };
  int volume_no = 0;
  int total_rows = 0;
  std::vector<LoadedCatalogue> cats;
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    cats.push_back(load_catalogue(*set[k], k));
    if (cats.back().present) total_rows += std::max(0, CatalogueRows(&cats.back().cat));
  }
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    const Disk& d = *set[k];
    std::string where = disk_label(d, k);
    const LoadedCatalogue& c = cats[k];
    if (!c.present) stop(where + ": no catalogue " + catalogue_name(k));
    int rows = CatalogueRows(&c.cat);
    if (rows < 0) stop(where + ": its catalogue's rows lie beyond its bytes");
    for (int i = 0; i < rows; ++i) {
      char digits[4];
      VolumeDigits(digits, volume_no);
      const DiskFile* f = d.find_volume(volume_no);
      if (!f)
        stop(where + ": no volume file *." + digits + " (fewer files than the catalogue lists)");
      std::uint32_t size = CatalogueSize(&c.cat, i);
      if (f->size != size)
        stop(where + ": " + f->name + " has " + std::to_string(f->size) +
             " bytes, the catalogue says " + std::to_string(size));
      std::string target = target_of(f->name, CatalogueExt(&c.cat, i));
      if (!valid_dos_name(target))
        stop(where + ": the catalogue names " + f->name + " as \"" + target +
             "\", not a DOS file name");
      ++volume_no;
      std::string host = host_name(options.lowercase ? lower(target) : target);
      fs::path dest = options.output / host;
      bool append = written.count(upper(host)) > 0;
      if (!append && fs::exists(dest, ec) && !options.overwrite)
        stop(dest.string() + ": exists (give --overwrite to replace it)");
      std::vector<std::uint8_t> data = d.read(*f);
      if (data.size() != size) stop(where + ": " + f->name + " could not be read whole");
      std::ofstream out(dest, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
      if (!out) stop(dest.string() + ": cannot be created");
      out.write(reinterpret_cast<const char*>(data.data()),
                static_cast<std::streamsize>(data.size()));
      out.close();
      if (!out) stop(dest.string() + ": write failed (disk full?)");
      if (!append) {
        written.insert(upper(host));
        ++result.files_written;
      }
      ++result.volumes_copied;
      result.bytes += data.size();
      if (options.progress) {
        std::fprintf(stderr, "\rdisk %d/3  %3d%%  %-12s", k + 1,
                     total_rows ? result.volumes_copied * 100 / total_rows : 100, host.c_str());
        std::fflush(stderr);
      }
    }
    if (CatalogueSplits(&c.cat)) --volume_no;
  }
  if (options.progress) std::fprintf(stderr, "\n");
  return result;
}

}  // namespace qdiskset
