// SPDX-License-Identifier: GPL-2.0-or-later
// qdiskset: builds, lists, verifies and extracts the three-disk install sets of the installer.
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "host/stop_signals.h"
#include "messages/messages.h"
#include "named_sets.h"
#include "outfile/output_file.h"
#include "pc/machine.h"
#include "progress_note.h"
#include "report.h"
#include "set_builder.h"
#include "set_reader.h"
#include "shown/shown_text.h"
#include "tool_cli.h"
#include "tool_error.h"

namespace {

using namespace qdiskset;
namespace fs = std::filesystem;

// Turns the command line into one of five commands: list and verify go to check_sets, dat goes to
// write_dat, and build and extract are carried out by the functions here. main binds the options
// to local variables and option structs, lets CLI11 parse, then dispatches on the command chosen.
// The functions report trouble either by the status they return or by an exception, which main
// turns into a message on standard error and an exit status. Stop signals are caught only once
// list, verify and dat have been ruled out.
const char* footer() {
  return msg::tr(
      R"(A set is three disks, each with a catalogue DISKn.INF (n = 0, 1, 2) and numbered volume
files BASE.000, BASE.001, ... in its root directory. SET is a folder holding disk 1, 2 and
3, all folders or all .img/.ima images, named like disk1, disk1.img or "Disk 1"; or three
disks given one by one.

Exit status: 0 success (list, verify: every set is sound and matches its record when
--against gives one; dat: every set described, all sound; extract: every file written);
1 a damaged set (a fault found, a set that differs from its record or is not in it, an
extraction refused or incomplete); 2 a usage error, a folder that is not a set, or an input
or output that cannot be read or written; 130, 143 or 129 build or extract ended by
Ctrl+C (SIGINT), SIGTERM or SIGHUP: files finished before it stay, no temporary is left.
)");
}

int extract(const std::vector<std::string>& args, ExtractOptions options, bool force) {
  // Three disks given one by one are a single set, so the number of sets is tested rather than the
  // number of arguments.
  std::vector<NamedSet> sets = name_sets(args);
  if (sets.size() != 1)
    throw CLI::ValidationError(
        msg::tr("extract takes one set folder, one archive of a set or three disks"));
  const NamedSet& s = sets[0];
  // A problem met while naming the set is carried in its error text. Thrown here, it ends in main
  // with kError, as an input that cannot be used, and not with kDamaged.
  if (!s.error.empty()) throw ToolError(s.name + ": " + s.error);
  DiskSet set = open_named(s);
  // The faults verify names, every file read among them.
  std::vector<std::string> faults = check_set(s.name, set, s.images).faults;
  // One fault is enough to refuse the set, before anything is planned or written. With --force the
  // faults do not count towards the status by themselves: it depends on what extract_set leaves
  // out and on whether the plan stops early.
  if (!faults.empty() && !force) {
    std::fprintf(stderr, "qdiskset: %s\n",
                 (faults.size() == 1
                      ? msg::trf("%s: damaged (1 fault, qdiskset verify names it), nothing "
                                 "extracted; --force extracts what can be read correctly",
                                 {shown_text::shown(s.name)})
                      : msg::trf("%s: damaged (%s faults, qdiskset verify names them), nothing "
                                 "extracted; --force extracts what can be read correctly",
                                 {shown_text::shown(s.name), std::to_string(faults.size())}))
                     .c_str());
    return Statuses::kDamaged;
  }
  InstallPlan plan = plan_install(set);
  ExtractResult r = extract_set(set, plan, options);
  int status = 0;
  // Each file left out gets its own line, and a single one turns the status to kDamaged although
  // the others were written.
  for (const auto& why : r.left_out) {
    std::fprintf(stderr, "qdiskset: %s\n", shown_text::shown(why).c_str());
    status = Statuses::kDamaged;
  }
  // The plan can end before the last file of the set, and extract_set's list of files left out
  // does not decide this status: either condition alone gives kDamaged.
  if (plan.stop) {
    std::fprintf(stderr, "qdiskset: %s\n",
                 msg::trf("the installer stops at %s; what comes after it is not written",
                          {shown_text::shown(fault_line(set, *plan.stop))})
                     .c_str());
    status = Statuses::kDamaged;
  }
  // Printed after a partial extraction too, so the counts tell what was written and the exit
  // status whether that was everything.
  std::printf("%s\n",
              msg::trf("%s files (%s volume files, %s bytes) written to %s",
                       {std::to_string(r.files_written), std::to_string(r.volumes_copied),
                        std::to_string(r.bytes), shown_text::shown(options.output.string())})
                  .c_str());
  return status;
}

int build(const std::string& game, const std::string& out, bool images, const std::string& layout,
          const std::string& capacity, bool force) {
  Capacity cap = floppy_capacity();
  if (!capacity.empty()) {
    if (images)
      throw CLI::ValidationError(
          msg::tr("--capacity is for folder sets; images are 1.44 MB floppies"));
    // A disk's sectors are counted in 32 bits: a larger number is refused, never clamped.
    constexpr unsigned long long kMaxBytes = 0xFFFFFFFFull * 512;
    char* end = nullptr;
    // strtoull reports an overflow through errno and leaves errno alone on success, so an older
    // ERANGE has to be cleared first.
    errno = 0;
    unsigned long long bytes = std::strtoull(capacity.c_str(), &end, 10);
    // strtoull would skip leading white space and accept a sign, turning -1 into a huge number, so
    // the first character must be a digit.
    bool digits = !capacity.empty() && std::isdigit(static_cast<unsigned char>(capacity[0]));
    // Anything left at end, as in 1440k, makes the whole value invalid instead of being read as
    // 1440.
    if (!digits || !end || *end || bytes < 2048)
      throw CLI::ValidationError(msg::tr("--capacity needs a number of bytes (2048 or more)"));
    if (errno == ERANGE || bytes > kMaxBytes)
      throw CLI::ValidationError(
          msg::trf("--capacity %s: at most %s bytes", {capacity, std::to_string(kMaxBytes)}));
    // The size is rounded down to whole 512-byte sectors: 1000000 bytes give 1953 sectors, and the
    // last 64 bytes are not counted. The limit checked above makes the quotient fit 32 bits.
    cap = {static_cast<std::uint32_t>(bytes / 512), 256};
  }
  // OUT is handed to write_set alone, so an error while reading the game folder or planning the
  // disks leaves it untouched.
  GameSet set = read_game_folder(game, layout);
  std::vector<DiskPlan> plan = plan_set(set, cap);
  write_set(set, plan, out, images ? Output::kImages : Output::kFolders, force);
  int volumes = 0, continued = 0;
  // The plan is indexed by disk number less one and must hold an entry for each of the
  // kDisksPerSet disks, even one without volume files.
  for (int k = 0; k < kDisksPerSet; ++k) {
    continued += plan[k].continues;
    std::uint64_t bytes = 0;
    for (const Volume& v : plan[k].volumes) bytes += v.size;
    volumes += static_cast<int>(plan[k].volumes.size());
    std::printf("disk %d: %zu volume file%s, %llu bytes%s\n", k + 1, plan[k].volumes.size(),
                plan[k].volumes.size() == 1 ? "" : "s", static_cast<unsigned long long>(bytes),
                plan[k].continues ? ", its last file continues on the next disk" : "");
  }
  // The installer shows each volume file copied as 5%, whatever the set holds.
  if (std::string note = progress_note(volumes, continued); !note.empty())
    std::fprintf(stderr, "qdiskset: note: %s\n", note.c_str());
  return 0;
}

// -j N: N sets read at once, each by a thread of its own; what is printed is the same.
void add_jobs(CLI::App* c, int& jobs) {
  // CLI11 keeps a reference to jobs and fills it during parsing, so the variable must live until
  // then. A value outside 1 to 256 is a parse error and never reaches the code that starts
  // threads.
  c->add_option("-j,--jobs", jobs,
                msg::tr("Read N sets at once (default 1); the output, in the order of the sets, "
                        "and the status are the same"))
      ->type_name("N")
      ->check(CLI::Range(1, 256));
}

const char* signal_name(int sig) {
  // Whatever is neither SIGINT nor SIGHUP is called SIGTERM, so a further caught signal would need
  // its own case here.
  return sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "SIGTERM";
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the options are declared, because their help texts are looked up by msg::tr at
  // that moment and not when the help is printed.
  msg::init();
  host_output::ignore_file_size_signal();
  CLI::App app{"qdiskset " QUORVEX_VERSION ": " +
                   std::string(msg::tr("the three-disk install sets of quorvex-setup.")),
               "qdiskset"};
  qtool::translate_help(app);
  app.set_version_flag("--version", "qdiskset " QUORVEX_VERSION,
                       msg::tr("Print the version and exit"));
  app.set_help_flag("--help,-h", msg::tr("Print this help and exit"));
  app.footer(footer());
  // Exactly one command must be chosen. The dispatch below depends on it: when build, list, verify
  // and dat are ruled out, what remains is extract.
  app.require_subcommand(1);

  std::string game, out, layout, capacity;
  bool images = false, force_build = false;
  CLI::App* b = app.add_subcommand(
      "build",
      msg::tr("Write the files of GAME_DIR (8.3 names, no subfolders) as OUT/disk1..disk3 folders "
              "or images, in name order, splitting a file at a disk boundary"));
  b->add_option("GAME_DIR", game, msg::tr("Folder of the game's files"))
      ->required()
      ->type_name("DIR");
  b->add_option("OUT", out, msg::tr("Folder the set is written into"))
      ->required()
      ->type_name("DIR");
  b->add_flag("--images", images, msg::tr("Write 1.44 MB floppy images instead of folders"));
  b->add_option("--layout", layout,
                msg::tr("The order of the files: one name a line, # comments, a line -- starts the "
                        "next disk"))
      ->type_name("FILE");
  b->add_option("--capacity", capacity,
                msg::tr("Size of each disk of a folder set (default: a 1.44 MB floppy's 1457664 "
                        "bytes in 512-byte clusters, 222 files)"))
      ->type_name("BYTES");
  b->add_flag("--force", force_build, msg::tr("Replace disks that are already in OUT"));

  // The SET arguments of list, verify, dat and extract all land in this one vector, which works
  // because only one command is parsed in a run.
  std::vector<std::string> sets;
  CheckOptions check;
  CLI::App* l = app.add_subcommand(
      "list",
      msg::tr("Show each disk's catalogue, its volume files and the names they install as"));
  CLI::App* v = app.add_subcommand(
      "verify",
      msg::tr("Check each set (image sizes, FAT copies, cluster chains, stored names, catalogues) "
              "and print each fault on a line"));
  // list and verify take the same options into the same struct. The record options --against and
  // --as are added to verify alone, so list leaves those fields at their defaults.
  for (CLI::App* c : {l, v}) {
    c->add_option("SET", sets, msg::tr("Set folders (or the three disks of one set)"))
        ->required()
        ->type_name("PATH");
    c->add_flag("--hashes", check.hashes,
                msg::tr("Also print size, CRC32, MD5 and SHA-1 of each image (each file of folder "
                        "disks) and of each file as the installer writes it"));
    c->add_flag("--json", check.json, msg::tr("Print one JSON object a line for each set instead"));
    add_jobs(c, check.jobs);
  }
  v->add_option("--against", check.against,
                msg::tr("Also compare each set, file by file, with the set of its folder's name in "
                        "FILE (else the one whose files it matches, or the only one there): a "
                        "manifest that verify --json wrote, or a Logiqx XML DAT file"))
      ->type_name("FILE");
  v->add_option("--as", check.as, "Compare with the set of this name in the --against FILE")
      ->type_name("NAME");

  DatOptions dat{"quorvex-setup disk sets", "", "qdiskset " QUORVEX_VERSION};
  CLI::App* d = app.add_subcommand(
      "dat",
      msg::tr("Write a Logiqx XML DAT file of the sets on standard output: a game for each set, "
              "with a rom for each image (each file of folder disks), and one with the files it "
              "installs"));
  d->add_option("SET", sets, msg::tr("Set folders (or the three disks of one set)"))
      ->required()
      ->type_name("PATH");
  // The default shown in the help is read from dat.name now, before parsing can replace it.
  d->add_option("--name", dat.name, msg::trf("The DAT's name (default: \"%s\")", {dat.name}))
      ->type_name("TEXT");
  d->add_option("--description", dat.description, msg::tr("Its description (default: its name)"))
      ->type_name("TEXT");
  add_jobs(d, dat.jobs);

  ExtractOptions options;
  bool quiet = false, force_extract = false;
  std::string output;
  CLI::App* x = app.add_subcommand(
      "extract",
      msg::tr("Install a set into DIR by the installer's rules (upper-case names, split files "
              "joined), without the screen"));
  x->add_option("SET", sets, msg::tr("The set folder (or its three disks)"))
      ->required()
      ->type_name("PATH");
  x->add_option("-o,--output", output, msg::tr("Folder to install into"))
      ->required()
      ->type_name("DIR");
  x->add_flag("-L,--lowercase", options.lowercase, msg::tr("Write lower-case names"));
  x->add_flag("--overwrite", options.overwrite,
              msg::tr("Replace files already in DIR (otherwise they stop the extraction)"));
  x->add_flag("-q,--quiet", quiet, msg::tr("No progress line on a terminal"));
  bool no_dates = false;
  x->add_flag("--no-dates", no_dates,
              msg::tr("Give the files the time of the run, not their volume files' dates (image "
                      "entries' dates and times, folder files' modification times)"));
  x->add_flag("--force", force_extract,
              msg::tr("Extract a damaged set: every file that can be read correctly, nothing that "
                      "cannot"));

  try {
    // CLI11 throws for --help and --version as well. Both exceptions derive from ParseError, so
    // their handlers must stand before the one for ParseError, or asking for help would end with
    // kError.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The whole command line at the top, one command's at its own --help (under the
    // tool's name, so that its usage line can be typed as it stands).
    bool chosen = !app.get_subcommands().empty();
    std::fputs(app.help("", chosen ? CLI::AppFormatMode::Normal : CLI::AppFormatMode::All).c_str(),
               stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::puts("qdiskset " QUORVEX_VERSION);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "qdiskset: %s\n",
                 msg::trf("%s (see --help)", {shown_text::shown(e.what())}).c_str());
    return Statuses::kError;
  }
  options.output = output;
  // The switch on the command line is the negative one, so dates are kept unless --no-dates was
  // given.
  options.keep_dates = !no_dates;
  // Progress is shown by extract alone, and only when standard error (descriptor 2) is a terminal,
  // so a log file gets no progress text.
  options.progress = *x && !quiet && isatty(2);
  try {
    // check_sets serves both commands, and this flag is how it tells list from verify.
    check.list = l->parsed();
    if (*l || *v) return check_sets(sets, check);
    if (*d) return write_dat(sets, dat);
    // What build and extract write is whole or gone: a stop signal ends them at the next
    // file, and the unwinding removes the temporaries.
    host::catch_stop_signals();
    int status = *b ? build(game, out, images, layout, capacity, force_build)
                    : extract(sets, options, force_extract);
    // Takes care of a signal that came after the last check inside build or extract; otherwise the
    // run would end with its ordinary status as if nothing had happened.
    host::stop_if_signalled();
    return status;
  } catch (const pc::ProgramExit& e) {
    // With progress shown the cursor may still stand at the end of that line, so the message
    // starts on a new one.
    std::fprintf(stderr, "%s%s\n", options.progress ? "\nqdiskset: " : "qdiskset: ",
                 msg::trf("stopped by %s; files finished before it stay, no temporary is left",
                          {signal_name(host::stop_signal())})
                     .c_str());
    // As the help text lists them, these are 128 plus the signal's number: 130 for SIGINT (2), 143
    // for SIGTERM (15), 129 for SIGHUP (1).
    return e.status;
  } catch (const CLI::ValidationError& e) {
    // build and extract throw this after parsing is over, for rules that span several options or
    // arguments, such as --capacity together with --images. It is caught before std::exception so
    // that the message can point to --help.
    std::fprintf(stderr, "qdiskset: %s\n",
                 msg::trf("%s (see --help)", {shown_text::shown(e.what())}).c_str());
    return Statuses::kError;
  } catch (const std::exception& e) {
    // The text can contain host paths and names from a disk, so it passes through shown_text
    // before it reaches the terminal.
    std::fprintf(stderr, "qdiskset: %s\n", shown_text::shown(e.what()).c_str());
    return Statuses::kError;
  }
}
