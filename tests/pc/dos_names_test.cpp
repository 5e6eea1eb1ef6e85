// SPDX-License-Identifier: GPL-2.0-or-later
// Names through the DOS services: Big5 names on host folders (as UTF-8) and on images (as
// stored), device names and the root's parent refused as DOS refuses them, stored names DOS
// could not have made hidden.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "support/fat_images.h"
#include "support/find_names.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qtest::find_names;
using S = std::set<std::string>;

// Big5 bytes of the characters the tests use, and their UTF-8 host forms.
#define YOUXI "\xB9\x43\xC0\xB8"  // two characters, U+904A U+6232
#define XU "\xB3\x5C"             // U+8A31, whose trail byte is '\'
#define GONG "\xA5\x5C"           // U+529F, the same
#define WEN "\xA4\xE5"            // U+6587
constexpr const char* kYouxiHost = "\u904A\u6232";
constexpr const char* kXuGongHost = "\u8A31\u529F";

class DosNames : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::set_host(nullptr);
    pc::reset_machine();
  }
  void use(const std::vector<std::string>& floppies = {}) {
    pc::MachineOptions o;
    o.hard_disks = {"C=" + c.str()};
    o.floppies = floppies;
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
    dos::select_disk(2);
  }
  // The host folder's entries, recursively, as relative paths.
  S host_tree() const {
    S names;
    for (const auto& e : fs::recursive_directory_iterator(c.path()))
      names.insert(fs::relative(e.path(), c.path()).string());
    return names;
  }
  static std::string read_all(const char* path) {
    auto h = dos::open_file(path, 0);
    if (h.carry) return "error " + std::to_string(h.ax);
    std::string buf(64, 0);
    auto r = dos::read_handle(h.ax, buf.data(), 64);
    dos::close_handle(h.ax);
    return buf.substr(0, r.ax);
  }
  qtest::TempDir c, start;
};

TEST_F(DosNames, DevicesAndTheRootsParentAreRefusedAsDosRefusesThem) {
  c.mkdir("QEL");
  use();
  struct Case {
    const char* path;
    std::uint16_t error;  // of open, create, create-new, delete and the attribute calls
  } cases[] = {
      {"NUL", dos::kAccessDenied},
      {"nul.txt", dos::kAccessDenied},
      {"C:\\QEL\\CLOCK$", dos::kAccessDenied},
      {"LPT1.DOC", dos::kAccessDenied},
      {"\\QEL\\COM4", dos::kAccessDenied},
      {"\\CON\\X", dos::kPathNotFound},
      {"AUX.TXT\\QEL", dos::kPathNotFound},
      {"\\..", dos::kPathNotFound},
      {"..\\X.TXT", dos::kPathNotFound},
      {"\\QEL\\..\\..\\X", dos::kPathNotFound},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(dos::open_file(k.path, 0).ax, k.error) << k.path;
    EXPECT_EQ(dos::create_file(k.path, 0).ax, k.error) << k.path;
    EXPECT_EQ(dos::create_new_file(k.path, 0).ax, k.error) << k.path;
    EXPECT_EQ(dos::delete_file(k.path).ax, k.error) << k.path;
    EXPECT_EQ(dos::get_attributes(k.path).ax, k.error) << k.path;
    EXPECT_EQ(dos::set_attributes(k.path, 0).ax, k.error) << k.path;
    EXPECT_EQ(dos::mkdir(k.path), -1) << k.path;
    EXPECT_EQ(dos::chdir(k.path), -1) << k.path;
    dos::ffblk b;
    EXPECT_EQ(dos::findfirst(k.path, &b, 0x37), -1) << k.path;
  }
  EXPECT_EQ(host_tree(), S{"QEL"});
  // Names that only look like devices are names.
  for (const char* name : {"COM5", "NULL.TXT", "\\QEL\\CONX"}) {
    auto h = dos::create_new_file(name, 0);
    EXPECT_FALSE(h.carry) << name;
    dos::close_handle(h.ax);
  }
  EXPECT_EQ(dos::chdir("\\QEL\\.."), 0);
  EXPECT_EQ(host_tree(), (S{"QEL", "COM5", "NULL.TXT", "QEL/CONX"}));
}

// A separator at the end makes the path a folder's: the file calls find no name in it and
// create none (never the folder's own name with the separator dropped).
TEST_F(DosNames, APathEndingInASeparatorNamesNoFile) {
  c.mkdir("QEL");
  c.write("A", "kept");
  use();
  for (const char* path : {"A.\\", "A\\", "\\QEL\\", "QEL/", "\\QEL\\B.\\", "C:\\QEL\\B./"}) {
    EXPECT_EQ(dos::open_file(path, 0).ax, dos::kPathNotFound) << path;
    EXPECT_EQ(dos::create_file(path, 0).ax, dos::kPathNotFound) << path;
    EXPECT_EQ(dos::create_new_file(path, 0).ax, dos::kPathNotFound) << path;
    EXPECT_EQ(dos::delete_file(path).ax, dos::kPathNotFound) << path;
    EXPECT_EQ(dos::get_attributes(path).ax, dos::kPathNotFound) << path;
    EXPECT_EQ(dos::set_attributes(path, 0).ax, dos::kPathNotFound) << path;
  }
  EXPECT_EQ(host_tree(), (S{"QEL", "A"}));
  EXPECT_EQ(c.read("A"), "kept");
  EXPECT_EQ(dos::chdir("\\QEL\\"), 0);  // a folder may be named so
}

TEST_F(DosNames, HostFilesNamedLikeDevicesAreNotSeen) {
  for (const char* name : {"nul", "Con.txt", "clock$", "COM5", "AUX.DIR/IN.TXT"})
    c.write(name, "x");
  use();
  EXPECT_EQ(find_names("*.*", 0x37), S{"COM5"});
}

TEST_F(DosNames, Big5NamesOnAHostFolderAreItsUtf8Names) {
  c.write(std::string(kYouxiHost) + "/\u8A31.txt", "inside");
  use();
  EXPECT_EQ(find_names("*.*", 0x37), S{YOUXI});
  // The trail byte 5Ch of the file's name is not a separator.
  EXPECT_EQ(read_all("\\" YOUXI "\\" XU ".TXT"), "inside");
  EXPECT_EQ(dos::chdir(YOUXI), 0);
  EXPECT_EQ(find_names(XU ".*", 0x27), S{XU ".TXT"});
  EXPECT_EQ(dos::chdir("\\"), 0);

  EXPECT_EQ(dos::mkdir("\\" XU GONG), 0);
  auto h = dos::create_new_file("\\" XU GONG "\\game." WEN, 0);
  ASSERT_FALSE(h.carry) << h.ax;
  dos::close_handle(h.ax);
  // A trail byte 'a' (A461, U+5140) is not a letter: A441 is another character.
  EXPECT_EQ(dos::mkdir("\xA4\x61"), 0);
  EXPECT_EQ(dos::chdir("\xA4\x41"), -1);
  EXPECT_EQ(dos::chdir("\xA4\x61"), 0);
  EXPECT_EQ(dos::chdir("\\"), 0);

  // No host form: half a character, a duplicate code. Refused as names this disk cannot hold
  // (access denied, not "not found", which would call the name free); nothing is made.
  for (const char* name : {"A\xB3", "\xA2\xCC"}) {
    EXPECT_EQ(dos::mkdir(name), -1) << name;
    auto made = dos::create_new_file(name, 0);
    EXPECT_TRUE(made.carry && made.ax == dos::kAccessDenied) << name << " " << made.ax;
  }
  EXPECT_EQ(host_tree(), (S{kYouxiHost, std::string(kYouxiHost) + "/\u8A31.txt", kXuGongHost,
                            std::string(kXuGongHost) + "/GAME.\u6587", "\u5140"}));
}

TEST_F(DosNames, NamesOnAnImageAreItsStoredBytesAndBadOnesAreHidden) {
  fs::path image = qtest::make_image(start.path() / "a.img", {{"GAME.000", "game"},
                                                              {"SUB/"},
                                                              {"SUB/IN.TXT", "in"},
                                                              {"BACK.000", "back"},
                                                              {"DEV.TXT", "dev"},
                                                              {"LOW.TXT", "low"}});
  qtest::rename_stored_entry(image, "GAME    000", XU "\xA4\x61    000");
  qtest::rename_stored_entry(image, "SUB        ", YOUXI "    " WEN " ");
  qtest::rename_stored_entry(image, "BACK    000", "..\\QEL1 000");
  qtest::rename_stored_entry(image, "DEV     TXT", "NUL     TXT");
  qtest::rename_stored_entry(image, "LOW     TXT", "low     txt");
  use({"A=" + image.string()});
  dos::select_disk(0);
  EXPECT_EQ(find_names("*.*", 0x37), (S{XU "\xA4\x61.000", YOUXI "." WEN, "LOW.TXT"}));
  EXPECT_EQ(read_all(XU "\xA4\x61.000"), "game");
  EXPECT_EQ(read_all(XU "\xA4\x41.000"), "error 2");  // the trail byte is not upper-cased
  EXPECT_EQ(read_all("A:\\" YOUXI "." WEN "\\IN.TXT"), "in");
  EXPECT_EQ(read_all("low.txt"), "low");
  EXPECT_EQ(read_all("NUL.TXT"), "error 5");
  EXPECT_EQ(find_names("*.000", 0x27), S{XU "\xA4\x61.000"});
}

}  // namespace
