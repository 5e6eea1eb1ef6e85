// SPDX-License-Identifier: GPL-2.0-or-later
// Host output files: written beside the target and renamed into place, never through a device,
// fifo, directory or socket, never into a symbolic link's target or another hard link's bytes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "outfile/output_file.h"
#include "support/device_node.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Makes a socket file at path; returns false where the host does not allow it.
bool make_socket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  // copy adds no terminator; the zeroed addr and the length check above leave at least one zero
  // byte after the path.
  path.copy(addr.sun_path, path.size());
  // bind creates the socket file, and closing the descriptor does not remove it, so it is still
  // there for the test.
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// The names in a folder, so a test can see that no temporary is left behind.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory is read in no particular order, so the names are sorted to make lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// check_target and write_file must give the same message for each target, and PendingFile must
// refuse to open it. The folder listing before and after shows that a refusal leaves no temporary.
TEST(OutputFile, TargetsThatAreNotPlainFilesAreRefusedAndLeftAlone) {
  qtest::TempDir dir;
  dir.mkdir("folder");
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  bool have_socket = make_socket(dir.file("sock"));
  dir.write("locked", "old");
  // The folder stays writable, so a rename could replace this file in spite of its mode. The
  // refusal therefore has to come from looking at the file itself.
  fs::permissions(dir.file("locked"), fs::perms::owner_read);
  std::string device = qtest::device_node(dir);
  struct Case {
    std::string path, says;
  };
  std::vector<Case> cases = {
      {dir.file("folder"), dir.file("folder") + ": is a directory, not a file"},
      {dir.file("pipe"), dir.file("pipe") + ": is a named pipe, not a file"},
      {dir.file("sock"), dir.file("sock") + ": is a socket, not a file"},
      {dir.file("locked"), dir.file("locked") + ": is read-only"},
      {dir.file("none/x.png"),
       dir.file("none/x.png") + ": the directory " + dir.file("none") + " does not exist"},
      {dir.file("folder/"), dir.file("folder/") + ": names a directory, not a file"},
      {"", "an empty file name"},
  };
  // device_node gives an empty string where no device could be had, and the case is then left out.
  if (!device.empty()) cases.push_back({device, device + ": is a device, not a file"});
  // Taken after all the fixtures are made, so any difference later comes from the refused writes.
  auto before = names_in(dir.path());
  for (const auto& c : cases) {
    // Without a socket file the path would simply be a new name, and writing to it would succeed.
    if (c.path == dir.file("sock") && !have_socket) continue;
    EXPECT_EQ(host_output::check_target(c.path), c.says);
    EXPECT_EQ(host_output::write_file(c.path, "new"), c.says);
    host_output::PendingFile f;
    std::string why = f.open(c.path);
    EXPECT_FALSE(why.empty()) << c.path;
    EXPECT_FALSE(f.is_open()) << c.path;
  }
  EXPECT_EQ(names_in(dir.path()), before);
  // Opening a pipe for writing waits for a reader, so the loop finishing at all also shows that it
  // was not opened.
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
  EXPECT_TRUE(fs::is_directory(dir.file("folder")));
  EXPECT_EQ(dir.read("locked"), "old");
}

// The temporary is made beside the target, so an unwritable folder rules out replacing an old file
// as well as making a new one.
TEST(OutputFile, FolderThatCannotBeWrittenInIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder";
  qtest::TempDir dir;
  dir.write("ro/old.png", "old");
  // Read and execute only: names can be looked up but not added. old.png keeps its own write
  // permission, so its refusal is due to the folder.
  fs::permissions(dir.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  for (const char* name : {"ro/old.png", "ro/new.png"})
    EXPECT_EQ(host_output::write_file(dir.file(name), "new"),
              dir.file(name) + ": cannot be written (the directory is not writable)");
  EXPECT_EQ(dir.read("ro/old.png"), "old");
}

// Renaming over a symbolic link replaces the link and does not follow it. The three links lead to
// a file, a device and nothing, and each name must end up as a plain file.
TEST(OutputFile, SymbolicLinkIsReplacedItselfAndItsTargetKeepsItsBytes) {
  qtest::TempDir dir;
  dir.write("outside/kept", "outside");
  dir.mkdir("out");
  fs::create_symlink(dir.file("outside/kept"), dir.file("out/shot.png"));
  fs::create_symlink("/dev/null", dir.file("out/to-device.png"));
  fs::create_symlink(dir.file("outside/none"), dir.file("out/dangling.png"));
  for (const char* name : {"out/shot.png", "out/to-device.png", "out/dangling.png"}) {
    ASSERT_EQ(host_output::write_file(dir.file(name), "new"), "") << name;
    EXPECT_FALSE(fs::is_symlink(dir.file(name))) << name;
    EXPECT_EQ(dir.read(name), "new") << name;
  }
  EXPECT_EQ(dir.read("outside/kept"), "outside");
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(dir.exists("outside/none"));
  EXPECT_EQ(names_in(dir.file("out")).size(), 3u);
}

// The rename gives a.png a new file, while b.png keeps the old one, whose link count drops from 2
// to 1.
TEST(OutputFile, HardLinkedFileIsReplacedByNameAndTheOtherLinkKeepsItsBytes) {
  qtest::TempDir dir;
  dir.write("a.png", "shared");
  fs::create_hard_link(dir.file("a.png"), dir.file("b.png"));
  ASSERT_EQ(host_output::write_file(dir.file("a.png"), "new"), "");
  EXPECT_EQ(dir.read("a.png"), "new");
  EXPECT_EQ(dir.read("b.png"), "shared");
  EXPECT_EQ(fs::hard_link_count(dir.file("b.png")), 1u);
}

// Goes through the three ways a PendingFile can end: discard, destruction without commit, and
// commit. Only the last may change a.wav, and none may leave a temporary.
TEST(OutputFile, FileIsInPlaceOnlyAfterCommitAndADiscardKeepsTheOldOne) {
  qtest::TempDir dir;
  dir.write("a.wav", "old");
  {
    host_output::PendingFile f;
    ASSERT_EQ(f.open(dir.file("a.wav")), "");
    std::fputs("new", f.stream());
    // Without the flush the bytes might still be in the stream's buffer, and an unchanged a.wav
    // would prove nothing.
    std::fflush(f.stream());
    // Being in the same folder keeps the temporary on the same file system, which rename needs.
    EXPECT_EQ(fs::path(f.temp_path()).parent_path(), dir.path());
    EXPECT_FALSE(fs::is_symlink(f.temp_path()));
    EXPECT_EQ(dir.read("a.wav"), "old");
    f.discard();
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.wav"});
  {
    host_output::PendingFile f;  // dropped without commit, as when a run fails
    ASSERT_EQ(f.open(dir.file("a.wav")), "");
    std::fputs("new", f.stream());
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.wav"});
  EXPECT_EQ(dir.read("a.wav"), "old");
  host_output::PendingFile f;
  ASSERT_EQ(f.open(dir.file("a.wav")), "");
  std::fputs("new", f.stream());
  ASSERT_EQ(f.commit(), "");
  EXPECT_EQ(dir.read("a.wav"), "new");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.wav"});
}

// commit_unflushed puts the file in place but holds its descriptor until flush_committed. Counting
// the process's open descriptors shows both the holding and the letting go.
TEST(OutputFile, AnUnflushedFileIsInPlaceAtOnceAndItsFlushLetsGoOfIt) {
  qtest::TempDir dir;
  auto open_files = [] {
    // The iterator's own descriptor is in the count each time, so it cancels out when two counts
    // are compared.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  auto before = open_files();
  for (const char* name : {"1.png", "2.png", "refused.png"}) {
    host_output::PendingFile f;
    ASSERT_EQ(f.open(dir.file(name)), "");
    std::fputs(name, f.stream());
    if (std::string(name) == "refused.png") {
      // A folder appears at the target after open, so this commit is refused and its descriptor
      // must not be kept for the flush.
      dir.mkdir(name);
      EXPECT_EQ(f.commit_unflushed(), "is a directory, not a file");
    } else {
      ASSERT_EQ(f.commit_unflushed(), "");
      EXPECT_EQ(dir.read(name), name);
    }
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"1.png", "2.png", "refused.png"}));
  EXPECT_EQ(open_files(), before + 2);  // the two in place, held for their flush
  EXPECT_EQ(host_output::flush_committed(), "");
  EXPECT_EQ(open_files(), before);
}

// open accepted the name while it was free, so commit has to look at the target again before
// renaming.
TEST(OutputFile, SomethingPutAtTheTargetMeanwhileIsNotReplaced) {
  qtest::TempDir dir;
  host_output::PendingFile f;
  ASSERT_EQ(f.open(dir.file("shot.png")), "");
  std::fputs("new", f.stream());
  dir.mkdir("shot.png");
  // Errors from commit leave out the path, unlike those from write_file.
  EXPECT_EQ(f.commit(), "is a directory, not a file");
  EXPECT_TRUE(fs::is_directory(dir.file("shot.png")));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"shot.png"});
}

// Two pending files for one target must each have their own temporary, or they would write into
// each other. Both commits succeed, and the later one replaces the earlier.
TEST(OutputFile, TemporariesOfTheSameTargetNeverShareAName) {
  qtest::TempDir dir;
  // The temporary's name cannot simply be the target's with something added: 250 characters leave
  // only 5 before the limit.
  std::string long_name(250, 'n');  // no room for a suffix after it in a 255-byte name
  for (const std::string& name : {std::string("a.png"), long_name}) {
    host_output::PendingFile one, two;
    ASSERT_EQ(one.open(dir.file(name)), "") << name.size();
    ASSERT_EQ(two.open(dir.file(name)), "") << name.size();
    EXPECT_NE(one.temp_path(), two.temp_path());
    ASSERT_EQ(two.commit(), "");
    EXPECT_EQ(one.commit(), "");
    EXPECT_TRUE(dir.exists(name));
  }
}

TEST(OutputFile, WriteThatFailsKeepsTheOldFile) {
  qtest::TempDir dir;
  dir.write("big.bin", "old");
  std::string err;
  {
    // The write of 100000 bytes fails past 4096. The limit is kept to this block so that it does
    // not affect the checks after it.
    qtest::FileSizeLimit limit(4096);
    err = host_output::write_file(dir.file("big.bin"), std::string(100000, 'x'));
  }
  // Only the start of the message is compared, since the reason after the path depends on the
  // system.
  EXPECT_EQ(err.rfind(dir.file("big.bin") + ": ", 0), 0u) << err;
  EXPECT_EQ(dir.read("big.bin"), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"big.bin"});
}

// No bit for group or others may be set. A umask can only take bits away, so the result does not
// depend on the one in force.
TEST(OutputFile, ModeOfANewFileIsTheOneAskedFor) {
  qtest::TempDir dir;
  ASSERT_EQ(host_output::replace_file(dir.file("private"), "x", 0600), "");
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(OutputFile, ALinkReplacesALinkOrAFileAndNothingElse) {
  qtest::TempDir dir;
  fs::create_symlink("/elsewhere", dir.path() / "old-link");
  dir.write("file", "x");
  dir.mkdir("folder");
  struct Case {
    const char* name;
    std::string error;
  } cases[] = {{"new", ""},
               {"old-link", ""},
               {"file", ""},
               {"folder", dir.file("folder") + ": is a directory, not a file"}};
  for (const auto& c : cases) {
    // The first argument is the name to replace and the second is what the link will say. That
    // path need not exist.
    EXPECT_EQ(host_output::replace_link(dir.file(c.name), "/games/c"), c.error) << c.name;
    // A link must stand at the name exactly when no error was given; the folder case stays a
    // folder.
    EXPECT_EQ(fs::is_symlink(dir.path() / c.name), c.error.empty()) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(fs::read_symlink(dir.path() / c.name), "/games/c");
    }
  }
  // The four are new, old-link, file and folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4) << "no temporary left";
}

// Missing parents are made on the way, a trailing slash is accepted and a folder already there is
// no error.
TEST(OutputFile, FoldersAreMadeWhereNothingElseStands) {
  qtest::TempDir dir;
  ASSERT_EQ(host_output::make_folders(dir.file("a/b/c/")), "");
  EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
  EXPECT_EQ(host_output::make_folders(dir.file("a/b")), "");  // already there
  dir.write("plain", "kept");
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  // The message names the part of the path that is in the way, plain, and not the whole path asked
  // for.
  EXPECT_EQ(host_output::make_folders(dir.file("plain/x")),
            dir.file("plain") + ": is not a directory");
  EXPECT_EQ(host_output::make_folders(dir.file("pipe")), dir.file("pipe") + ": is not a directory");
  EXPECT_EQ(dir.read("plain"), "kept");
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
  // A folder the user names may be reached through a link.
  fs::create_symlink(dir.file("a"), dir.file("to-a"));
  EXPECT_EQ(host_output::make_folders(dir.file("to-a/b/d")), "");
  EXPECT_TRUE(fs::is_directory(dir.file("a/b/d")));
}

// A finished folder is moved to its final name as a whole. An old folder there is replaced and not
// merged, and a link is replaced without touching the folder it leads to.
TEST(OutputFile, FolderIsPutInPlaceOverALinkOrAnOldFolderButNothingElse) {
  qtest::TempDir dir;
  dir.write("outside/kept", "outside");
  dir.mkdir("out");
  dir.write("out/old/stale", "stale");
  fs::create_symlink(dir.file("outside"), dir.file("out/link"));
  ASSERT_EQ(::mkfifo(dir.file("out/pipe").c_str(), 0600), 0);
  dir.write("out/plain", "kept");
  // Makes a temporary folder inside out, holding an empty file called new by which it can be
  // recognised after the move. The checks are EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  auto fresh = [&](const std::string& stem) {
    std::string made;
    EXPECT_EQ(host_output::make_temp_folder(dir.file("out"), stem, &made), "");
    EXPECT_EQ(fs::path(made).parent_path(), dir.file("out"));
    EXPECT_TRUE(fs::is_directory(made) && !fs::is_symlink(made));
    std::FILE* f = std::fopen((made + "/new").c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    return made;
  };
  // These three differ for the host: a plain rename cannot put a folder over one that has files in
  // it or over a symbolic link, while a free name needs no clearing.
  for (const char* name : {"old", "link", "absent"}) {
    std::string temp = fresh(name);
    ASSERT_EQ(host_output::put_folder_in_place(temp, dir.file(std::string("out/") + name)), "")
        << name;
    EXPECT_FALSE(fs::is_symlink(dir.file(std::string("out/") + name))) << name;
    EXPECT_TRUE(dir.exists(std::string("out/") + name + "/new")) << name;
    EXPECT_FALSE(fs::exists(temp)) << name;
  }
  // Had the folders been merged, stale would still be here beside new.
  EXPECT_FALSE(dir.exists("out/old/stale"));
  EXPECT_EQ(dir.read("outside/kept"), "outside");
  // If the link had been followed, new would have landed in this folder.
  EXPECT_EQ(names_in(dir.file("outside")), std::vector<std::string>{"kept"});
  struct Case {
    std::string name, says;
  } refused[] = {
      {"pipe", dir.file("out/pipe") + ": is a named pipe, not a folder"},
      {"plain", dir.file("out/plain") + ": is a file, not a folder"},
  };
  for (const auto& c : refused) {
    std::string temp = fresh(c.name);
    EXPECT_EQ(host_output::put_folder_in_place(temp, dir.file("out/" + c.name)), c.says);
    EXPECT_TRUE(fs::is_directory(temp)) << c.name;  // left for its maker to drop
  }
  EXPECT_TRUE(fs::is_fifo(dir.file("out/pipe")));
  EXPECT_EQ(dir.read("out/plain"), "kept");
}

}  // namespace
