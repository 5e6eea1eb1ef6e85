// SPDX-License-Identifier: GPL-2.0-or-later
// Host folders as drives: reading a folder once however many files pass through it, seeing
// changes made behind the program's back, shared sizes of open files, links inside and
// outside the drive, and a link swapped in while the program writes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install/copy.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/media/beneath.h"
#include "pc/media/host_directory.h"
#include "support/disk_sets.h"
#include "support/find_names.h"
#include "support/glyphs.h"
#include "support/key_presses.h"
#include "support/machine_test.h"
#include "support/step_host.h"
#include "support/temp_dir.h"
#include "text/chi.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

class HostFolder : public MachineTest {
 protected:
  void TearDown() override {
    pc::use_kernel_lookup(true);
    MachineTest::TearDown();
  }
  void use_c() {
    pc::MachineOptions o;
    o.hard_disks = {"C=" + c.str()};
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
    dos::select_disk(2);
  }
  std::string read_dos(const char* name) {
    auto r = dos::open_file(name, 0);
    if (r.carry) return "error " + std::to_string(r.ax);
    std::string out(64, '\0');
    auto n = dos::read_handle(r.ax, out.data(), static_cast<std::uint16_t>(out.size()));
    dos::close_handle(r.ax);
    out.resize(n.carry ? 0 : n.ax);
    return out;
  }
  bool write_dos(const char* name, const std::string& text) {
    auto r = dos::create_file(name, 0);
    if (r.carry) return false;
    auto w = dos::write_handle(r.ax, text.data(), static_cast<std::uint16_t>(text.size()));
    dos::close_handle(r.ax);
    return !w.carry && w.ax == text.size();
  }
  TempDir c, start;
};

// An install of N small files over three folder floppies: what the folders cost to read.
pc::HostDirectoryReads install_files(int n) {
  ScratchDir dir("reads");
  fs::create_directories(dir / "hd" / "QEL");
  int v = 0;
  for (int k = 0; k < 3; ++k) {
    fs::path d = dir / ("d" + std::to_string(k + 1));
    fs::create_directories(d);
    int count = n / 3 + (k < n % 3 ? 1 : 0);
    std::vector<CatalogueRow> rows;
    for (int i = 0; i < count; ++i, ++v) {
      char name[16];
      std::snprintf(name, sizeof name, "F%04d.%03d", v, v % 1000);
      write_file(d / name, pattern_bytes(100 + static_cast<std::size_t>(v), v));
      rows.push_back({"DAT", static_cast<std::uint32_t>(100 + v)});
    }
    write_file(d / ("DISK" + std::to_string(k) + ".INF"), catalogue(count, 0, rows));
  }
  pc::MachineOptions o;
  o.floppies = {"A=" + (dir / "d1").string() + "," + (dir / "d2").string() + "," +
                (dir / "d3").string()};
  o.hard_disks = {"C=" + (dir / "hd").string()};
  o.start_dir = dir.path().string();
  EXPECT_EQ(pc::configure_drives(o), "");
  StepHost host;
  pc::set_host(&host);
  auto next_disk = [](int k) {
    return [k] {
      if (k > 1) pc::insert_floppy('A', k);
      press({kEnterKey});
    };
  };
  host.steps = {next_disk(1), next_disk(2), next_disk(3), [] { press({kEnterKey}); }};
  char source[4] = {'A', 0}, target[4] = {'C', 0};
  hal2all(source);
  hal2all(target);
  pc::HostDirectoryReads before = pc::host_directory_reads();
  ReInstall(source, target, "\\QEL");
  pc::HostDirectoryReads after = pc::host_directory_reads();
  pc::set_host(nullptr);
  EXPECT_EQ(folder_files(dir / "hd" / "QEL").size(), static_cast<std::size_t>(n));
  return {after.listings - before.listings, after.entries - before.entries};
}

TEST_F(HostFolder, FolderReadsOfAnInstallGrowLinearlyWithItsFiles) {
  ASSERT_TRUE(load_glyph_files(demo_start_dir()));
  pc::HostDirectoryReads small = install_files(30), large = install_files(300);
  ASSERT_GT(small.listings, 0u);
  // Ten times the files: at most ten times the entries read (and a little slack), where a
  // folder read again for each file would cost a hundred times as much.
  EXPECT_LE(large.entries * 30, small.entries * 300 * 12 / 10)
      << small.entries << " entries for 30 files, " << large.entries << " for 300";
  EXPECT_LE(large.listings * 30, small.listings * 300 * 12 / 10)
      << small.listings << " listings for 30 files, " << large.listings << " for 300";
}

TEST_F(HostFolder, ChangesMadeBehindTheProgramsBackAreSeen) {
  c.write("OLD.TXT", "old");
  c.write("KEEP.TXT", "keep");
  use_c();
  EXPECT_EQ(find_names("*.TXT", 0), (std::set<std::string>{"KEEP.TXT", "OLD.TXT"}));
  c.write("new.txt", "new");
  fs::remove(c.path() / "OLD.TXT");
  fs::rename(c.path() / "KEEP.TXT", c.path() / "Moved.Txt");
  EXPECT_EQ(find_names("*.TXT", 0), (std::set<std::string>{"MOVED.TXT", "NEW.TXT"}));
  EXPECT_EQ(read_dos("NEW.TXT"), "new");
  EXPECT_EQ(read_dos("OLD.TXT"), "error 2");
  EXPECT_EQ(read_dos("KEEP.TXT"), "error 2");
  EXPECT_EQ(read_dos("MOVED.TXT"), "keep");
  // Written by the program, then replaced behind its back: the new bytes are read.
  ASSERT_TRUE(write_dos("MINE.DAT", "mine"));
  fs::remove(c.path() / "MINE.DAT");
  c.write("mine.dat", "theirs");
  EXPECT_EQ(read_dos("MINE.DAT"), "theirs");
  ASSERT_TRUE(write_dos("MINE.DAT", "again"));
  EXPECT_EQ(c.read("mine.dat"), "again");
  EXPECT_FALSE(c.exists("MINE.DAT"));
  // A folder made behind the program's back holds files the program can make.
  fs::create_directory(c.path() / "sub");
  EXPECT_TRUE(write_dos("SUB\\IN.TXT", "in"));
  EXPECT_EQ(c.read("sub/IN.TXT"), "in");
}

TEST_F(HostFolder, HandlesOfOneFileShareItsSizeAndTheBudgetStaysExact) {
  c.write("F.DAT", "12345");
  pc::MachineOptions o;
  o.hard_disks = {"C=" + c.str() + ",free=100B"};
  o.start_dir = start.str();
  ASSERT_EQ(pc::configure_drives(o), "");
  dos::select_disk(2);
  auto a = dos::open_file("F.DAT", 2), b = dos::open_file("F.DAT", 2);
  ASSERT_FALSE(a.carry);
  ASSERT_FALSE(b.carry);
  std::uint32_t end = 0;
  ASSERT_FALSE(dos::seek_handle(a.ax, 2, 0, &end).carry);
  std::string more(40, 'x');
  EXPECT_EQ(dos::write_handle(a.ax, more.data(), 40).ax, 40);
  ASSERT_FALSE(dos::seek_handle(b.ax, 2, 0, &end).carry);
  EXPECT_EQ(end, 45u);
  // 60 bytes of budget are left: a write of 80 at the end stores 60.
  std::string lots(80, 'y');
  EXPECT_EQ(dos::write_handle(b.ax, lots.data(), 80).ax, 60);
  EXPECT_EQ(dos::write_handle(a.ax, lots.data(), 80).ax, 60);  // over bytes already there
  ASSERT_FALSE(dos::seek_handle(a.ax, 0, 10, &end).carry);
  EXPECT_EQ(dos::write_handle(a.ax, lots.data(), 0).ax, 0);  // cut to 10 bytes: 95 back
  dos::close_handle(a.ax);
  dos::close_handle(b.ax);
  EXPECT_EQ(fs::file_size(c.path() / "F.DAT"), 10u);
  auto r = dos::create_file("G.DAT", 0);  // the 95 bytes given back, to the byte
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(dos::write_handle(r.ax, lots.data(), 80).ax, 80);
  EXPECT_EQ(dos::write_handle(r.ax, lots.data(), 80).ax, 15);
  dos::close_handle(r.ax);
}

TEST_F(HostFolder, FolderFloppiesAreWriteProtectedAndTheStartDirectoryIsReadOnly) {
  c.write("F.TXT", "floppy");
  start.write("S.TXT", "start");
  pc::MachineOptions o;
  o.floppies = {"A=" + c.str()};
  o.start_dir = start.str();
  ASSERT_EQ(pc::configure_drives(o), "");
  // No disk-error handler is installed: the critical answer comes back as it is.
  struct Case {
    const char* what;
    std::uint16_t floppy, start;
    std::function<dos::Result(const std::string&)> op;
  } cases[] = {
      {"create", dos::kWriteProtected, dos::kAccessDenied,
       [](const std::string& d) { return dos::create_file((d + "NEW.TXT").c_str(), 0); }},
      {"create new", dos::kWriteProtected, dos::kAccessDenied,
       [](const std::string& d) { return dos::create_new_file((d + "NEW.TXT").c_str(), 0); }},
      {"create new over a file", dos::kFileExists, dos::kFileExists,
       [](const std::string& d) { return dos::create_new_file((d + "F.TXT").c_str(), 0); }},
      {"empty a file", dos::kWriteProtected, dos::kAccessDenied,
       [](const std::string& d) { return dos::create_file((d + "F.TXT").c_str(), 0); }},
      {"delete", dos::kWriteProtected, dos::kAccessDenied,
       [](const std::string& d) { return dos::delete_file((d + "F.TXT").c_str()); }},
      {"attributes", dos::kWriteProtected, dos::kAccessDenied,
       [](const std::string& d) { return dos::set_attributes((d + "F.TXT").c_str(), 1); }},
  };
  c.write("S.TXT", "floppy");  // the same names on both drives
  start.write("F.TXT", "start");
  for (const auto& k : cases) {
    auto on_floppy = k.op("A:\\"), on_start = k.op("Z:\\");
    EXPECT_TRUE(on_floppy.carry && on_start.carry) << k.what;
    EXPECT_EQ(on_floppy.ax, k.floppy) << k.what;
    EXPECT_EQ(on_start.ax, k.start) << k.what;
  }
  EXPECT_NE(dos::mkdir("A:\\D"), 0);
  EXPECT_NE(dos::mkdir("Z:\\D"), 0);
  // A floppy's file opens for writing, as on a real disk; the write is refused.
  auto h = dos::open_file("A:\\F.TXT", 2);
  ASSERT_FALSE(h.carry);
  EXPECT_EQ(dos::write_handle(h.ax, "x", 1).ax, dos::kWriteProtected);
  EXPECT_EQ(dos::write_handle(h.ax, "x", 0).ax, dos::kWriteProtected);
  dos::close_handle(h.ax);
  EXPECT_EQ(dos::open_file("Z:\\F.TXT", 1).ax, dos::kAccessDenied);
  EXPECT_EQ(read_dos("Z:\\F.TXT"), "start");
  EXPECT_EQ(read_dos("A:\\F.TXT"), "floppy");
  EXPECT_EQ(folder_files(c.path()).size(), 2u);
  EXPECT_EQ(folder_files(start.path()).size(), 2u);
  EXPECT_EQ(c.read("F.TXT"), "floppy");
  EXPECT_FALSE(c.exists("D") || start.exists("D") || c.exists("NEW.TXT"));
  // Asked for, the floppy takes writes.
  o.writable_floppies = {"a"};
  ASSERT_EQ(pc::configure_drives(o), "");
  EXPECT_TRUE(write_dos("A:\\NEW.TXT", "new"));
  EXPECT_EQ(c.read("NEW.TXT"), "new");
  o.writable_floppies = {"Z"};
  EXPECT_EQ(pc::configure_drives(o), "--writable-floppy Z: the drive must be A or B");
}

TEST_F(HostFolder, DosNamesWithNoHostFormAreRefusedAndNothingIsMade) {
  c.mkdir("SUB");
  pc::HostDirectory disk(c.path(), std::nullopt);
  // Half a character, a user-defined code the converter lacks, a code Big5 holds twice (it
  // would come back as A451, another file), inside a folder too.
  const pc::DosPath cases[] = {{"A\xB3"}, {"\x81\x40.TXT"}, {"\xA2\xCC"}, {"SUB", "X.\xFA\x40"}};
  for (const auto& path : cases) {
    SCOPED_TRACE(path.back());
    std::unique_ptr<pc::MediumFile> file;
    EXPECT_EQ(disk.create(path, 0, false, &file), dos::kAccessDenied);
    EXPECT_EQ(disk.create(path, 0, true, &file), dos::kAccessDenied);
    EXPECT_EQ(disk.make_directory(path), dos::kAccessDenied);
    EXPECT_FALSE(file);
    pc::DirEntry entry;
    EXPECT_EQ(disk.stat(path, &entry), dos::kFileNotFound);
  }
  std::vector<std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(c.path()))
    tree.push_back(fs::relative(e.path(), c.path()).string());
  EXPECT_EQ(tree, std::vector<std::string>{"SUB"});
}

TEST_F(HostFolder, NamesThatDifferOnlyInCaseAreNeverTakenForOneAnother) {
  c.write("QEL/G.DAT", "upper");
  c.write("QEL/g.dat", "lower");
  c.write("QEL/Other.Dat", "other");
  c.write("TWIN/A.TXT", "a");
  c.write("twin/B.TXT", "b");
  use_c();
  // The name is shown once; every use of it answers a disk error (the dialogue, when the
  // program has one), so neither file is read, written or removed for the other.
  EXPECT_EQ(find_names("QEL\\*.*", 0x37), (std::set<std::string>{".", "..", "G.DAT", "OTHER.DAT"}));
  struct Case {
    const char* what;
    std::function<dos::Result()> op;
  } cases[] = {
      {"open", [] { return dos::open_file("QEL\\G.DAT", 0); }},
      {"open to write", [] { return dos::open_file("QEL\\g.dat", 2); }},
      {"create", [] { return dos::create_file("QEL\\G.DAT", 0); }},
      {"create new", [] { return dos::create_new_file("QEL\\G.DAT", 0); }},
      {"delete", [] { return dos::delete_file("QEL\\G.DAT"); }},
      {"get attributes", [] { return dos::get_attributes("QEL\\G.DAT"); }},
      {"set attributes", [] { return dos::set_attributes("QEL\\G.DAT", 0); }},
      {"a folder on the way", [] { return dos::create_file("TWIN\\C.TXT", 0); }},
  };
  for (const auto& k : cases) {
    auto r = k.op();
    EXPECT_TRUE(r.carry) << k.what;
    EXPECT_EQ(r.ax, dos::kGeneralFailure) << k.what;
  }
  EXPECT_NE(dos::mkdir("TWIN"), 0);
  EXPECT_EQ(c.read("QEL/G.DAT"), "upper");
  EXPECT_EQ(c.read("QEL/g.dat"), "lower");
  EXPECT_EQ(folder_files(c.path() / "QEL").size(), 3u);
  EXPECT_FALSE(c.exists("TWIN/C.TXT") || c.exists("twin/C.TXT"));
  // Once the user has put one aside, the other is the file of that name again.
  fs::rename(c.path() / "QEL" / "g.dat", c.path() / "g.old");
  EXPECT_EQ(read_dos("QEL\\G.DAT"), "upper");
  EXPECT_TRUE(write_dos("QEL\\g.dat", "new"));
  EXPECT_EQ(c.read("QEL/G.DAT"), "new");
}

// Another process that does step(0), step(1), ... as fast as it can until it is killed or the
// test has gone; returned once its first step is done, so the race is on from then.
pid_t keep_doing(const std::function<void(unsigned)>& step) {
  int started[2];
  if (::pipe(started) != 0) return -1;
  const pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child == 0) {
    for (unsigned i = 0;; ++i) {
      if (i % 256 == 0 && ::getppid() != parent) ::_exit(0);
      step(i);
      if (i == 0) (void)!::write(started[1], "s", 1);
    }
  }
  char byte = 0;
  if (child > 0 && ::read(started[0], &byte, 1) != 1) child = -1;
  ::close(started[0]);
  ::close(started[1]);
  return child;
}

void stop(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

// Both ways of looking a path up: the kernel's confined lookup and the walk.
class HostLinks : public HostFolder, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    HostFolder::SetUp();
    pc::use_kernel_lookup(GetParam());
  }
};

TEST_P(HostLinks, LinksInsideTheDriveWorkAndLinksOutOfItAreNotThere) {
  TempDir outside;
  outside.write("SECRET.TXT", "secret");
  c.write("SUB/IN.TXT", "in");
  c.write("TOP.TXT", "top");
  struct Link {
    const char* name;
    std::string target;
  } links[] = {
      {"REL.TXT", "SUB/IN.TXT"},
      {"SUB/UP.TXT", "../TOP.TXT"},
      {"ABS.TXT", (c.path() / "TOP.TXT").string()},
      {"DIRLINK", "SUB"},
      {"SUB/CHAIN.TXT", "../REL.TXT"},
      {"OUTREL.TXT", "../" + outside.path().filename().string() + "/SECRET.TXT"},
      {"OUTABS.TXT", (outside.path() / "SECRET.TXT").string()},
      {"OUTDIR", outside.str()},
      {"SUB/OUTUP.TXT", "../../" + outside.path().filename().string() + "/SECRET.TXT"},
      {"LOOP.TXT", "LOOP.TXT"},
  };
  for (const auto& l : links) fs::create_symlink(l.target, c.path() / l.name);
  use_c();
  struct Case {
    const char* dos_path;
    std::string read;
  } cases[] = {
      {"REL.TXT", "in"},
      {"SUB\\UP.TXT", "top"},
      {"ABS.TXT", "top"},
      {"DIRLINK\\IN.TXT", "in"},
      {"SUB\\CHAIN.TXT", "in"},
      {"OUTREL.TXT", "error 2"},
      {"OUTABS.TXT", "error 2"},
      {"OUTDIR\\SECRET.TXT", "error 3"},
      {"SUB\\OUTUP.TXT", "error 2"},
      {"LOOP.TXT", "error 2"},
  };
  for (const auto& k : cases) EXPECT_EQ(read_dos(k.dos_path), k.read) << k.dos_path;
  EXPECT_EQ(find_names("*.*", 0x37),
            (std::set<std::string>{"ABS.TXT", "DIRLINK", "REL.TXT", "SUB", "TOP.TXT"}));
  // Writing through a link inside changes its target; through one that leaves, nothing.
  EXPECT_TRUE(write_dos("REL.TXT", "new in"));
  EXPECT_EQ(c.read("SUB/IN.TXT"), "new in");
  EXPECT_FALSE(write_dos("OUTABS.TXT", "x"));
  EXPECT_FALSE(write_dos("SUB\\OUTUP.TXT", "x"));
  EXPECT_FALSE(write_dos("OUTDIR\\SECRET.TXT", "x"));
  EXPECT_NE(dos::set_attributes("OUTREL.TXT", dos::FA_RDONLY).ax, 0);
  EXPECT_EQ(outside.read("SECRET.TXT"), "secret");
  EXPECT_EQ(fs::status(outside.path() / "SECRET.TXT").permissions() & fs::perms::owner_write,
            fs::perms::owner_write);
}

// Another process flips a file of the drive between a plain file and a link to a file
// outside, as fast as it can, while the program writes it over and over.
TEST_P(HostLinks, ALinkSwappedInWhileTheProgramWritesNeverReachesOutside) {
  TempDir outside;
  outside.write("VICTIM.INI", "untouched");
  c.write("QEL/CONFIG.INI", "config");
  use_c();
  const std::string target = c.file("QEL/CONFIG.INI");
  const std::string link_tmp = c.file("QEL/link.tmp"), file_tmp = c.file("QEL/file.tmp");
  const std::string victims[] = {(outside.path() / "VICTIM.INI").string(),
                                 "../../" + outside.path().filename().string() + "/VICTIM.INI"};
  pid_t child = keep_doing([&](unsigned i) {
    ::unlink(link_tmp.c_str());
    if (::symlink(victims[i % 2].c_str(), link_tmp.c_str()) == 0)
      ::rename(link_tmp.c_str(), target.c_str());
    FILE* f = std::fopen(file_tmp.c_str(), "w");
    if (f) {
      std::fputs("file", f);
      std::fclose(f);
      ::rename(file_tmp.c_str(), target.c_str());
    }
  });
  ASSERT_GT(child, 0);
  int writes = 0;
  for (int i = 0; i < 3000; ++i) {
    writes += write_dos("QEL\\CONFIG.INI", "written") ? 1 : 0;
    auto r = dos::open_file("QEL\\CONFIG.INI", 2);
    if (!r.carry) {
      dos::write_handle(r.ax, "over", 4);
      dos::close_handle(r.ax);
    }
    dos::set_attributes("QEL\\CONFIG.INI", 0);
  }
  stop(child);
  EXPECT_GT(writes, 0);  // the race was run, not refused from the start
  EXPECT_EQ(outside.read("VICTIM.INI"), "untouched");
  EXPECT_EQ(fs::status(outside.path() / "VICTIM.INI").permissions() & fs::perms::owner_write,
            fs::perms::owner_write);
}

// Another process swaps the folder a run of new files goes into for a link to a folder outside,
// over and over, while the program creates file after file in it (the installer's copy, which
// looks the folder up once): not one of them lands outside.
TEST_P(HostLinks, AFolderSwappedForALinkDuringARunOfNewFilesNeverLeadsOutside) {
  TempDir outside;
  fs::create_directories(c.path() / "QEL");
  use_c();
  const std::string folder = c.file("QEL"), away = c.file("QEL.away"), link = c.file("link.tmp");
  const std::string victims[] = {outside.str(), "../" + outside.path().filename().string()};
  pid_t child = keep_doing([&](unsigned i) {
    ::unlink(link.c_str());
    if (::symlink(victims[i % 2].c_str(), link.c_str()) != 0) return;
    if (::rename(folder.c_str(), away.c_str()) == 0) {
      ::rename(link.c_str(), folder.c_str());
      ::unlink(folder.c_str());
      ::rename(away.c_str(), folder.c_str());
    }
  });
  ASSERT_GT(child, 0);
  int made = 0;
  // A swapper descheduled mid-swap (a loaded machine) leaves the folder away for a while: a
  // failed write yields to it, and the run goes on until some writes have met the race.
  for (int i = 0; i < 3000 || (made == 0 && i < 30000); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "QEL\\F%05d.DAT", i);
    if (write_dos(name, "data"))
      ++made;
    else
      ::usleep(20);
  }
  stop(child);
  if (fs::is_symlink(folder)) fs::remove(folder);
  if (!fs::exists(folder)) fs::rename(away, folder);
  EXPECT_GT(made, 0);  // the race was run, not refused from the start
  EXPECT_TRUE(fs::is_empty(outside.path()));
  EXPECT_EQ(folder_files(folder).size(), static_cast<std::size_t>(made));
}

// New files one after another in a folder skip its look-up, yet what another process does to
// the folder meanwhile is seen: a name it made is created over, not beside, and a listing
// afterwards shows every file.
TEST_F(HostFolder, ARunOfNewFilesStillSeesWhatAnotherProcessDid) {
  fs::create_directories(c.path() / "QEL");
  use_c();
  ASSERT_TRUE(write_dos("QEL\\A.DAT", "a"));
  ASSERT_TRUE(write_dos("QEL\\B.DAT", "b"));
  c.write("QEL/C.DAT", "theirs");
  c.write("QEL/other.txt", "other");
  ASSERT_TRUE(write_dos("QEL\\C.DAT", "mine"));
  EXPECT_EQ(c.read("QEL/C.DAT"), "mine");
  ASSERT_TRUE(write_dos("QEL\\D.DAT", "d"));
  EXPECT_EQ(find_names("QEL\\*.*", 0),
            (std::set<std::string>{"A.DAT", "B.DAT", "C.DAT", "D.DAT", "OTHER.TXT"}));
  EXPECT_EQ(dos::create_new_file("QEL\\OTHER.TXT", 0).ax, dos::kFileExists);
}

INSTANTIATE_TEST_SUITE_P(Lookups, HostLinks, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Kernel" : "Walk";
                         });

}  // namespace
