// SPDX-License-Identifier: GPL-2.0-or-later
// Manifests: the JSON lines of verify --json, read back as records of sets.
#include "manifest.h"

#include "fat/shown_name.h"
#include "json_reader.h"
#include "messages/messages.h"
#include "tool_error.h"

namespace qdiskset {
namespace {

using Kind = JsonValue::Kind;

// Turns one parsed JSON object into a SetRecord. read_manifest pulls values from the JsonReader
// one at a time, builds a ManifestSet around each and calls read(), which gathers the files of the
// disks, then the installed files, then settles the set's name. Errors go through fail, which
// hands the reader the line of the offending value. The class keeps references only, so the reader
// and the value must outlive it; read_manifest reuses its value for the next set, so an instance
// serves one read and is dropped.
class ManifestSet {
 public:
  ManifestSet(const JsonReader& reader, const JsonValue& object)
      : reader_(reader), object_(object) {}

  SetRecord read() {
    if (object_.kind != Kind::kObject) fail(object_, msg::tr("a set should be a JSON object"));
    SetRecord s;
    s.line = object_.line;
    s.has_image_contents = true;
    // Required in both forms of a set, though it serves only as the fallback for the name and in
    // the last error message.
    std::string set = json_host_bytes(member(object_, "set", Kind::kString));
    // A set with "error" is not asked for "disks" or "installed", since report_json ends such an
    // object before writing them. Its record then has no files.
    const JsonValue* error = object_.find("error");
    std::string first_disk;
    if (error) {
      if (error->kind != Kind::kString) fail(*error, msg::tr("\"error\" should be a string"));
      s.error = json_utf8(*error);
    } else {
      const JsonValue& disks = member(object_, "disks", Kind::kArray);
      for (const JsonValue& d : disks.items) read_disk(d, &s);
      // Every path was already checked by read_disk, so this lookup cannot fail; an empty array
      // leaves first_disk empty and the name falls back to "set".
      if (!disks.items.empty())
        first_disk = json_host_bytes(member(disks.items[0], "path", Kind::kString));
      for (const JsonValue& f : member(object_, "installed", Kind::kArray).items)
        s.installed.push_back(file(f, fat::shown(dos_name(f))));
    }
    if (const JsonValue* name = object_.find("name")) {
      if (name->kind != Kind::kString) fail(*name, msg::tr("\"name\" should be a string"));
      s.name = host_text(json_host_bytes(*name));
    } else {
      // Written before manifests named their sets: the folder of its first disk, else the set
      // as it was given.
      s.name = folder_name_of(first_disk);
      if (s.name.empty()) s.name = last_name(set);
    }
    if (s.name.empty())
      fail(object_, msg::trf("the set \"%s\" names no folder; write the manifest again with this "
                             "qdiskset, which records the folder's name",
                             {host_text(set)}));
    return s;
  }

 private:
  // Marked as not returning, so callers may use a value right after its check without a branch of
  // their own.
  [[noreturn]] void fail(const JsonValue& v, const std::string& what) const {
    reader_.fail(v.line, what);
  }

  // A missing key is reported at the line of the object, a wrong kind at the line of the value.
  // The reference points into o, so it lasts no longer than o does.
  const JsonValue& member(const JsonValue& o, const char* key, Kind kind) const {
    if (o.kind != Kind::kObject) fail(o, msg::trf("an object with \"%s\" should be here", {key}));
    const JsonValue* v = o.find(key);
    if (!v) fail(o, msg::trf("no \"%s\"", {key}));
    if (v->kind != kind) fail(*v, msg::trf("\"%s\" is not of the kind verify writes", {key}));
    return *v;
  }

  std::uint64_t size(const JsonValue& o) const {
    const JsonValue& v = member(o, "size", Kind::kNumber);
    std::uint64_t n = 0;
    for (char c : v.raw) {
      // Works on the digits as written, so a sign, a decimal point or an exponent is refused and
      // no precision is lost in a floating-point step.
      if (c < '0' || c > '9') fail(v, msg::tr("\"size\" should be a whole number of bytes"));
      // Tested before multiplying, as the sum itself would wrap. With n = 1844674407370955161 a
      // next digit of 5 passes and gives exactly UINT64_MAX, while a 6 lowers the limit to
      // 1844674407370955160 and fails.
      if (n > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10)
        fail(v, msg::tr("\"size\" is too large"));
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
  }

  // Returns the name's raw bytes; callers pass them through fat::shown before storing them.
  std::string dos_name(const JsonValue& o) const {
    const JsonValue& v = member(o, "name", Kind::kString);
    std::string bytes;
    if (!json_byte_string(v, &bytes))
      fail(v, msg::tr("a DOS name holds a character above \\u00ff"));
    if (bytes.empty()) fail(v, msg::tr("an empty DOS name"));
    return bytes;
  }

  // Digests all three or none (null: the file could not be read correctly).
  std::optional<Digests> digests(const JsonValue& o) const {
    struct Field {
      const char* key;
      std::size_t digits;
      std::string Digests::*into;
    };
    // The digit counts are the digest widths in hex: 32, 128 and 160 bits at four bits a digit.
    static const Field kFields[] = {
        {"crc32", 8, &Digests::crc32}, {"md5", 32, &Digests::md5}, {"sha1", 40, &Digests::sha1}};
    Digests d;
    int nulls = 0;
    for (const Field& f : kFields) {
      const JsonValue* v = o.find(f.key);
      if (!v) fail(o, msg::trf("no \"%s\"", {f.key}));
      if (v->kind == Kind::kNull) {
        ++nulls;
        continue;
      }
      // Hex digits have no escapes: the string as written is the digest.
      bool ok = v->kind == Kind::kString && v->raw.size() == f.digits;
      // The member pointer picks the field of d that this row fills. It is filled before ok is
      // known, which does no harm, as a bad value ends in fail and d is never returned.
      std::string& hex = d.*f.into;
      hex.assign(v->raw);
      for (char& c : hex) {
        // Folded to lower case so that the same digest written in either case gives the same text.
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
      }
      if (!ok)
        fail(*v,
             msg::trf("\"%s\" should be %s hex digits or null", {f.key, std::to_string(f.digits)}));
    }
    // One or two nulls are an error, because a file is either read whole or has no digests at all.
    if (nulls == 3) return std::nullopt;
    if (nulls) fail(o, msg::tr("digests should be all three or all null"));
    return d;
  }

  FileRecord file(const JsonValue& o, std::string name) const {
    return {std::move(name), size(o), digests(o)};
  }

  void read_disk(const JsonValue& d, SetRecord* s) const {
    std::string disk = last_name(json_host_bytes(member(d, "path", Kind::kString)));
    const JsonValue* image = d.find("image");
    if (!image || (image->kind != Kind::kNull && image->kind != Kind::kObject))
      fail(d, msg::tr("\"image\" should be an object or null"));
    if (disk.empty()) fail(d, msg::tr("a disk's path names no file"));
    bool is_image = image->kind == Kind::kObject;
    // The image itself becomes an entry under the disk's name, ahead of the files inside it.
    if (is_image) s->files.push_back(file(*image, disk));
    for (const JsonValue& f : member(d, "files", Kind::kArray).items) {
      std::string name = fat::shown(dos_name(f));
      // Only a disk kept as a folder has host files, so "host" is looked at there alone and
      // replaces the DOS name in the record.
      if (!is_image)
        if (const JsonValue* host = f.find("host")) {
          if (host->kind != Kind::kString || host->raw.empty())
            fail(*host, msg::tr("\"host\" should be a file's name"));
          name = host_text(json_host_bytes(*host));
        }
      // A file README on a disk whose path ends in disk1 is recorded as disk1/README.
      s->files.push_back(file(f, disk + "/" + name));
      s->files.back().in_image = is_image;
    }
  }

  const JsonReader& reader_;
  const JsonValue& object_;
};

}  // namespace

void read_manifest(std::string_view text, Records* records) {
  JsonReader reader(text, records->path);
  JsonValue v;
  while (reader.next(&v)) {
    SetRecord s = ManifestSet(reader, v).read();
    // Copied first, because s is moved from in the next statement and the error message still
    // needs the name.
    std::string name = s.name;
    // When the name is taken, emplace leaves the first set in place and it points to that one,
    // which is how the message knows its line. Sets added before a failure stay in records.
    auto [it, fresh] = records->sets.emplace(name, std::move(s));
    if (!fresh)
      reader.fail(v.line, msg::trf("a second set named %s (the first is at line %s)",
                                   {name, std::to_string(it->second.line)}));
  }
}

}  // namespace qdiskset
