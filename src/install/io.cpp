// SPDX-License-Identifier: GPL-2.0-or-later
// The probes ask the BIOS and DOS directly; the signals are timed speaker tones.
#include "install/io.h"

#include <cstdint>

#include "pc/dos.h"

namespace {

// Answers questions about drives by asking the BIOS or DOS anew on each call, and sounds the two
// signals, which return only after their last delay. CheckA and GetHD fold a refused call into 0,
// so callers need no separate error test.
constexpr std::uint8_t kFixedDisk = 5;  // DOS device type

}  // namespace

int CheckA(int drive) {
  dos::Result r = dos::bios_get_drive_parameters(static_cast<std::uint8_t>(drive));
  if (r.carry) return 0;
  return r.ax & 0xFF;
}

int GetAllDisk() {
  std::uint16_t equipment = dos::biosequip();
  if ((equipment & 0x0001) == 0) return 0;
  // Bits 6-7 hold the count less one and mean something only when bit 0 is set: 0x0041 gives 1 + 1
  // = 2.
  return ((equipment >> 6) & 3) + 1;
}

int GetHD(int drive) {
  std::uint8_t block[40] = {};
  dos::Result r =
      dos::ioctl_get_device_parameters(static_cast<std::uint8_t>(drive), block, sizeof block);
  if (r.carry || block[1] != kFixedDisk) return 0;
  return drive;
}

int GetHdSize(int drive) {
  dos::DiskFree f = dos::get_disk_free(static_cast<std::uint8_t>(drive));
  std::uint32_t bytes =
      static_cast<std::uint32_t>(f.available_clusters) * f.sectors_per_cluster * f.bytes_per_sector;
  // The shift rounds down: 7,000,000 free bytes count as 6 MB.
  return static_cast<int>(bytes >> 20);
}

char GetLogicName(int n) {
  return static_cast<char>(n + 64);
}

void BeepFinish() {
  dos::sound(800);
  dos::delay(80);
  dos::sound(1000);
  dos::delay(80);
  dos::sound(1200);
  dos::delay(80);
  dos::nosound();
}

void BeepWait() {
  dos::sound(800);
  dos::delay(50);
  dos::nosound();
  dos::delay(50);
  dos::sound(800);
  dos::delay(50);
  dos::nosound();
}
