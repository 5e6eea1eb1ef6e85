// qdiskset: builds, lists, verifies and extracts the three-disk install sets of the installer.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "set_builder.h"
#include "set_reader.h"
#include "tool_error.h"

namespace {

constexpr const char* kUsage =
    "usage: qdiskset build [--images] [--layout FILE] [--capacity BYTES] [--force] GAME_DIR OUT\n"
    "       qdiskset list SET\n"
    "       qdiskset verify SET\n"
    "       qdiskset extract [--lowercase] [--overwrite] [--quiet] --output DIR SET\n"
    "Try 'qdiskset --help' for more.\n";

constexpr const char* kHelp =
    "qdiskset: the three-disk install sets of quorvex-setup.\n"
    "\n"
    "A set is three disks, each with a catalogue DISKn.INF (n = 0, 1, 2) and numbered volume\n"
    "files BASE.000, BASE.001, ... in its root directory. SET is a folder holding disk1, disk2\n"
    "and disk3 (folders or .img images), or the three disks given one by one.\n"
    "\n"
    "  build GAME_DIR OUT   writes the files of GAME_DIR (8.3 names, no subfolders) as a set:\n"
    "                       OUT/disk1..disk3 folders, or with --images OUT/disk1.img..disk3.img,\n"
    "                       1.44 MB FAT12 floppy images. Files go onto the disks in name order\n"
    "                       (or as --layout FILE lists them, one name a line, a line \"--\"\n"
    "                       starting the next disk); a file that does not fit is split at the\n"
    "                       disk boundary. Each disk holds what a 1.44 MB floppy holds (1457664\n"
    "                       bytes in 512-byte clusters, 222 files); --capacity BYTES sets another\n"
    "                       size for folder sets. --force replaces existing disks in OUT.\n"
    "  list SET             shows each disk's catalogue, its volume files and the names they\n"
    "                       install as.\n"
    "  verify SET           checks the set against its catalogues (missing volume numbers,\n"
    "                       sizes, split marks, names) and prints each fault.\n"
    "  extract --output DIR SET\n"
    "                       installs the set into DIR as the installer does, without the\n"
    "                       screen: files are named by their catalogue rows and split files\n"
    "                       joined. --lowercase writes lower-case names; --overwrite replaces\n"
    "                       files already in DIR (otherwise they stop the extraction);\n"
    "                       --quiet drops the progress line shown on a terminal.\n"
    "\n"
    "Exit status: 0 success (verify: the set is sound; extract: every file copied),\n"
    "1 usage error, 2 bad input or an I/O error.\n";

struct Usage {
  std::string message;
};

int run(std::vector<std::string> args) {
  using namespace qdiskset;
  if (args.empty()) throw Usage{"no command given"};
  std::string command = args[0];
  args.erase(args.begin());
  std::vector<std::string> positional;
  bool images = false, force = false, lowercase = false, overwrite = false, quiet = false;
  std::string layout, output, capacity;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      std::size_t eq = a.find('=');
      if (eq != std::string::npos) {
        into = a.substr(eq + 1);
      } else {
        if (i + 1 >= args.size()) throw Usage{a + " needs a value"};
        into = args[++i];
      }
    };
    auto is = [&](const char* name) {
      return a == name || a.rfind(std::string(name) + "=", 0) == 0;
    };
    if (command == "build" && a == "--images") {
      images = true;
    } else if (command == "build" && a == "--force") {
      force = true;
    } else if (command == "build" && is("--layout")) {
      value(layout);
    } else if (command == "build" && is("--capacity")) {
      value(capacity);
    } else if (command == "extract" && (a == "--lowercase" || a == "-L")) {
      lowercase = true;
    } else if (command == "extract" && a == "--overwrite") {
      overwrite = true;
    } else if (command == "extract" && (a == "--quiet" || a == "-q")) {
      quiet = true;
    } else if (command == "extract" && (is("--output") || a == "-o")) {
      value(output);
    } else if (a.size() > 1 && a[0] == '-') {
      throw Usage{"unknown option " + a + " for " + command};
    } else {
      positional.push_back(a);
    }
  }
  if (command == "build") {
    if (positional.size() != 2) throw Usage{"build takes GAME_DIR and OUT"};
    Capacity cap = floppy_capacity();
    if (!capacity.empty()) {
      if (images) throw Usage{"--capacity is for folder sets; images are 1.44 MB floppies"};
      char* end = nullptr;
      unsigned long long bytes = std::strtoull(capacity.c_str(), &end, 10);
      if (!end || *end || bytes < 2048)
        throw Usage{"--capacity needs a number of bytes (2048 or more)"};
      cap = {static_cast<std::uint32_t>(std::min<unsigned long long>(bytes / 512, 0xFFFFFFFFull)),
             256};
    }
    GameSet set = read_game_folder(positional[0], layout);
    std::vector<DiskPlan> plan = plan_set(set, cap);
    write_set(set, plan, positional[1], images ? Output::kImages : Output::kFolders, force);
    int volumes = 0;
    for (int k = 0; k < 3; ++k) {
      std::uint64_t bytes = 0;
      for (const Volume& v : plan[k].volumes) bytes += v.size;
      volumes += static_cast<int>(plan[k].volumes.size());
      std::printf("disk %d: %zu volume files, %llu bytes%s\n", k + 1, plan[k].volumes.size(),
                  static_cast<unsigned long long>(bytes),
                  plan[k].continues ? ", its last file continues on the next disk" : "");
    }
    if (volumes != 20)
      std::fprintf(stderr,
                   "qdiskset: note: %d volume files; the installer's progress display counts 20\n",
                   volumes);
    return 0;
  }
  if (command == "list" || command == "verify" || command == "extract") {
    if (positional.size() != 1 && positional.size() != 3)
      throw Usage{command + " takes a set folder or three disks"};
    if (command == "extract" && output.empty()) throw Usage{"extract needs --output DIR"};
    DiskSet set = open_set(resolve_set(positional));
    if (command == "list") {
      list_set(set, std::cout);
      return 0;
    }
    if (command == "verify") {
      std::vector<std::string> notes;
      std::vector<std::string> faults = verify_set(set, &notes);
      for (const auto& n : notes) std::printf("note: %s\n", n.c_str());
      for (const auto& f : faults) std::printf("fault: %s\n", f.c_str());
      if (!faults.empty()) {
        std::fprintf(stderr, "qdiskset: the set has %zu fault%s\n", faults.size(),
                     faults.size() == 1 ? "" : "s");
        return 2;
      }
      std::printf("the set is sound\n");
      return 0;
    }
    ExtractOptions options{output, lowercase, overwrite, !quiet && isatty(2)};
    ExtractResult r = extract_set(set, options);
    std::printf("%d files (%d volume files, %llu bytes) written to %s\n", r.files_written,
                r.volumes_copied, static_cast<unsigned long long>(r.bytes), output.c_str());
    return 0;
  }
  throw Usage{"unknown command " + command};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("qdiskset %s\n", QUORVEX_VERSION);
      return 0;
    }
  }
  try {
    return run(args);
  } catch (const Usage& u) {
    std::fprintf(stderr, "qdiskset: %s\n%s", u.message.c_str(), kUsage);
    return 1;
  } catch (const qdiskset::ToolError& e) {
    std::fprintf(stderr, "qdiskset: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qdiskset: %s\n", e.what());
    return 2;
  }
}
