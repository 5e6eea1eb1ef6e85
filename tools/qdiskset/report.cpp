// SPDX-License-Identifier: GPL-2.0-or-later
// Checking a whole set and telling what was found.
#include "report.h"

#include <algorithm>

#include "fat/shown_name.h"
#include "host/stop_signals.h"
#include "installed_digests.h"
#include "json.h"
#include "messages/messages.h"
#include "tool_error.h"

namespace qdiskset {
namespace {

// An image's digests a block at a time, so a stop signal ends the check at once.
Digests image_digests(const std::vector<std::uint8_t>& bytes) {
  // The last block may be short: 2.5 MiB is added as 1, 1 and 0.5 MiB. Empty input skips the loop
  // and gives the digests of no bytes.
  constexpr std::size_t kBlock = 1 << 20;
  Hasher h;
  for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
    host::stop_if_signalled();
    h.add(bytes.data() + at, std::min(kBlock, bytes.size() - at));
  }
  return h.finish();
}

std::string digest_text(std::uint64_t size, const std::optional<Digests>& d) {
  std::string s = std::to_string(size) + " bytes";
  if (!d) return s + ", cannot be read correctly";
  return s + ", crc32 " + d->crc32 + ", md5 " + d->md5 + ", sha1 " + d->sha1;
}

std::string json_digests(const std::optional<Digests>& d) {
  // All three are null together, the only form with nulls that ManifestSet::digests accepts.
  if (!d) return "\"crc32\":null,\"md5\":null,\"sha1\":null";
  return "\"crc32\":\"" + d->crc32 + "\",\"md5\":\"" + d->md5 + "\",\"sha1\":\"" + d->sha1 + "\"";
}

std::string json_file(const FileReport& f, bool attributes) {
  std::string s = "{\"name\":" + json_bytes(f.name);
  // Left out when empty, because read_disk refuses an empty "host".
  if (!f.host.empty()) s += ",\"host\":" + json_string(f.host);
  s += ",\"size\":" + std::to_string(f.size);
  if (attributes) s += ",\"attributes\":" + std::to_string(f.attributes);
  return s + "," + json_digests(f.digests) + "}";
}

// Calls each once an item, from first to last. The counters in report_json depend on that order;
// they are captured by reference, so passing the lambda by value does not reset them.
template <typename T, typename F>
std::string json_array(const std::vector<T>& items, F each) {
  std::string s = "[";
  for (std::size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + each(items[i]);
  return s + "]";
}

}  // namespace

// The error text is what marks a report as failed for print_verdict and report_json, so why must
// not be empty.
SetReport not_a_set(const std::string& name, const std::string& why) {
  SetReport r;
  r.name = name;
  r.error = why;
  return r;
}

// Verifies the structure first, then reads every file once for two purposes: its own digests, and
// those of the installed files, which InstalledDigests builds up from the same blocks. A ToolError
// from reading a single file becomes part of the report, while one thrown elsewhere passes to the
// caller.
SetReport check_set(const std::string& name, const DiskSet& set, bool images) {
  SetReport r;
  r.name = name;
  r.images = images;
  r.fault_facts = verify_set(set, &r.notes);
  InstallPlan plan = plan_install(set);
  InstalledDigests installed(plan);
  for (int k = 0; k < static_cast<int>(set.size()); ++k) {
    const Disk& d = *set[k];
    DiskReport disk;
    disk.path = d.where();
    disk.image = d.is_image();
    if (disk.image) {
      disk.image_bytes = d.image_bytes().size();
      disk.image_digests = image_digests(d.image_bytes());
      if (!d.stored_bytes().empty()) {
        disk.stored_bytes = d.stored_bytes().size();
        disk.stored_digests = image_digests(d.stored_bytes());
      }
    }
    disk.catalogue = catalogue_info(d, k);
    for (const DiskFile& f : d.files()) {
      FileReport file{f.name, f.size, f.attributes, std::nullopt, f.host};
      // Each begin is matched by one end, with true after a complete read and false after a failed
      // one.
      installed.begin(&f);
      try {
        Hasher h;
        d.read_blocks(f, [&](const std::uint8_t* bytes, std::size_t n) {
          h.add(bytes, n);
          installed.add(bytes, n);
        });
        // Reached only when the whole file was read. After a throw the digests stay empty, which
        // the reports show as unreadable or null.
        file.digests = h.finish();
        installed.end(true);
      } catch (const ToolError& e) {
        installed.end(false);
        // An image's unreadable files are faults of the image already.
        if (!disk.image) r.fault_facts.push_back({k + 1, f.name, e.what()});
      }
      // Kept even when reading failed, so the file still appears in the report with its size.
      disk.files.push_back(std::move(file));
    }
    r.disks.push_back(std::move(disk));
  }
  std::vector<std::optional<Digests>> joined = installed.finish(set);
  // joined is indexed alongside plan.files, one entry for each installed file in the plan's order.
  for (std::size_t i = 0; i < plan.files.size(); ++i)
    r.installed.push_back({plan.files[i].name, plan.files[i].size, 0, joined[i], ""});
  // Done last, because the loop above can still add faults. It gives one line for each fact in the
  // same order, which report_json needs to pair them.
  for (const Fault& f : r.fault_facts) r.faults.push_back(fault_line(set, f));
  return r;
}

void print_verdict(const SetReport& r, std::ostream& out, const std::vector<std::string>& more,
                   const std::string& tail) {
  // A failed set gets this single line; more and tail are not printed for it.
  if (!r.error.empty()) {
    out << msg::trf("%s: not a set: %s", {r.name, r.error}) << "\n";
    return;
  }
  for (const auto& n : r.notes) out << msg::trf("%s: note: %s", {r.name, n}) << "\n";
  for (const auto& f : r.faults) out << msg::trf("%s: fault: %s", {r.name, f}) << "\n";
  for (const auto& m : more) out << r.name << ": " << m << "\n";
  if (r.sound())
    out << msg::trf("%s: sound", {r.name}) << tail << "\n";
  else if (r.faults.size() == 1)
    out << msg::trf("%s: damaged, 1 fault", {r.name}) << tail << "\n";
  else
    out << msg::trf("%s: damaged, %s faults", {r.name, std::to_string(r.faults.size())}) << tail
        << "\n";
}

void print_digests(const SetReport& r, std::ostream& out) {
  for (std::size_t k = 0; k < r.disks.size(); ++k) {
    const DiskReport& d = r.disks[k];
    std::string disk = r.name + ": disk " + std::to_string(k + 1);
    // For an image only the image as a whole is listed, not the files in it. The second line
    // appears only if check_set found stored bytes.
    if (d.image) {
      out << disk << " image " << d.path << ": " << digest_text(d.image_bytes, d.image_digests)
          << "\n";
      if (d.stored_digests)
        out << disk << " stored " << d.path << ": " << digest_text(d.stored_bytes, d.stored_digests)
            << "\n";
      continue;
    }
    for (const FileReport& f : d.files)
      out << disk << " file " << fat::shown(f.name) << ": " << digest_text(f.size, f.digests)
          << "\n";
  }
  for (const FileReport& f : r.installed)
    out << r.name << ": installs " << fat::shown(f.name) << ": " << digest_text(f.size, f.digests)
        << "\n";
}

// Builds the object that ManifestSet::read takes in again, so a change to a key or kind here has
// to be matched there. The members text is pasted in before the closing brace as it stands, so it
// must be empty or begin with its own comma.
std::string report_json(const SetReport& r, const std::string& members) {
  std::string s = "{\"set\":" + json_string(r.name);
  if (!r.folder.empty()) s += ",\"name\":" + json_string(r.folder);
  // Ends the object early, without disks or files; the reader knows this form by its "error" key.
  if (!r.error.empty())
    return s + ",\"sound\":false,\"error\":" + json_string(r.error) + members + "}";
  s += ",\"kind\":\"" + std::string(r.images ? "images" : "folders") + "\"";
  s += ",\"sound\":" + std::string(r.sound() ? "true" : "false");
  int number = 0;
  s += ",\"disks\":" + json_array(r.disks, [&](const DiskReport& d) {
         std::string o =
             "{\"disk\":" + std::to_string(++number) + ",\"path\":" + json_string(d.path);
         // Written even when null, since read_disk demands the key and tells an image from a
         // folder by it.
         o += ",\"image\":";
         o += d.image ? "{\"size\":" + std::to_string(d.image_bytes) + "," +
                            json_digests(d.image_digests) + "}"
                      : "null";
         if (d.stored_digests)
           o += ",\"stored\":{\"size\":" + std::to_string(d.stored_bytes) + "," +
                json_digests(d.stored_digests) + "}";
         o += ",\"catalogue\":";
         o += d.catalogue.present
                  ? "{\"size\":" + std::to_string(d.catalogue.bytes) +
                        ",\"file_count\":" + std::to_string(d.catalogue.file_count) +
                        ",\"split_mark\":" + std::to_string(d.catalogue.split_mark) + "}"
                  : "null";
         o += ",\"files\":" +
              json_array(d.files, [](const FileReport& f) { return json_file(f, true); });
         return o + "}";
       });
  s += ",\"installed\":" +
       json_array(r.installed, [](const FileReport& f) { return json_file(f, false); });
  // Walks r.faults in step with fault_facts, taking the printed line of each fault. Both lists
  // must have the same length and order.
  std::size_t n = 0;
  s += ",\"faults\":" + json_array(r.fault_facts, [&](const Fault& f) {
         // Disk 0 and an empty file name become null, for a fault not tied to one disk or one
         // file.
         std::string o = "{\"disk\":" + (f.disk ? std::to_string(f.disk) : std::string("null"));
         o += ",\"file\":" + (f.file.empty() ? std::string("null") : json_bytes(f.file));
         o += ",\"text\":" + json_string(f.text) + ",\"line\":" + json_string(r.faults[n++]) + "}";
         return o;
       });
  s += ",\"notes\":" + json_array(r.notes, [](const std::string& t) { return json_string(t); });
  return s + members + "}";
}

}  // namespace qdiskset
