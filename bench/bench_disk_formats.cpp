// SPDX-License-Identifier: GPL-2.0-or-later
// A set as ImageDisk, TeleDisk and CopyQM images (made by dsktrans) and as a zip (python's
// zipfile) installs within 1.2 times the same set as raw images. Each iteration installs the
// raw set and the other form back to back, whole headless processes with a warm page cache;
// ratio is the form's time over the raw set's. Run: build/bench/bench_disk_formats
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_shell.h"

namespace fs = std::filesystem;
using bench::bytes_of;
using bench::kInstallKeys;
using bench::q;
using bench::Scratch;
using bench::seconds_of;
using bench::sh;
using bench::write;

namespace {

// Three full floppies of incompressible game files, as raw images and in each other form.
struct Forms {
  Scratch scratch{"formats"};
  bool made = false;
  Forms() {
    fs::path game = scratch.root / "game";
    fs::create_directories(game);
    write(game / "QEL1.EXE", bytes_of(20000, 1));
    for (int i = 0; i < 12; ++i)
      write(game / ("F" + std::to_string(i) + ".DAT"), bytes_of(330000, 2 + i));
    std::ofstream(scratch.root / "install.txt") << kInstallKeys;
    std::string qdiskset = std::string(QUORVEX_BINARY_DIR) + "/tools/qdiskset/qdiskset";
    std::string in = "cd " + q(scratch.root) + " && ";
    made = sh(q(qdiskset) + " build --images " + q(game) + " " + q(scratch.root / "raw")) == 0;
    for (const char* type : {"imd", "tele", "copyqm"}) {
      fs::create_directories(scratch.root / type);
      for (int k = 1; made && k <= 3; ++k) {
        std::string n = "disk" + std::to_string(k);
        made = sh(in + "dsktrans -itype raw -otype " + type + " raw/" + n + ".img " + type + "/" +
                  n + "." + type) == 0;
      }
    }
    made = made && sh(in +
                      "cd raw && python3 -c \"import zipfile\n"
                      "with zipfile.ZipFile('../set.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                      "  [z.write('disk%d.img' % k) for k in (1, 2, 3)]\"") == 0;
  }
  std::string disks(const std::string& form) const {
    if (form == "zip") return q(scratch.root / "set.zip");
    std::string ext = form == "raw" ? "img" : form, dir = form, a;
    for (int k = 1; k <= 3; ++k)
      a +=
          (a.empty() ? "" : ",") + q(scratch.root / dir / ("disk" + std::to_string(k) + "." + ext));
    return a;
  }
  // Seconds of one whole installation, or -1.
  double install(const std::string& form) const {
    fs::path hd = scratch.root / "hd";
    std::error_code ec;
    fs::remove_all(hd, ec);
    fs::create_directories(hd);
    double s = seconds_of(
        "cd " + q(scratch.root) + " && " + q(QUORVEX_EXE) + " --headless --start " +
        q(std::string(QUORVEX_BINARY_DIR) + "/demo/start") + " --floppy A=" + disks(form) +
        " --hd C=" + q(hd) + ",free=100M --launcher true --script install.txt");
    return fs::exists(hd / "QEL" / "QEL1.EXE") ? s : -1;
  }
};

const Forms& forms() {
  static auto f = std::make_unique<Forms>();
  return *f;
}

void BM_InstallForm(benchmark::State& state, const char* form) {
  const Forms& f = forms();
  if (!f.made) {
    state.SkipWithError("the sets cannot be made (dsktrans, python3)");
    return;
  }
  double raw_total = 0, form_total = 0;
  for (auto _ : state) {
    double raw = f.install("raw"), other = f.install(form);
    if (raw < 0 || other < 0) {
      state.SkipWithError("an installation failed");
      return;
    }
    raw_total += raw;
    form_total += other;
    state.SetIterationTime(other);
  }
  state.counters["raw_ms"] = 1000.0 * raw_total / static_cast<double>(state.iterations());
  state.counters["ratio"] = form_total / raw_total;
}

BENCHMARK_CAPTURE(BM_InstallForm, imd, "imd")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstallForm, teledisk, "tele")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstallForm, copyqm, "copyqm")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstallForm, zip, "zip")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
