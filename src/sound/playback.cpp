// SPDX-License-Identifier: GPL-2.0-or-later
// The playback layer over the Sound Blaster MIDI library. Only midiloopc runs on the timer
// tick; the main flow keeps to the orders that keep it from touching a tune being released.
#include "sound/playback.h"

#include <cstdint>
#include <cstring>

#include "pc/alloc.h"
#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/sbk/ctmidi.h"
#include "pc/stdio.h"
#include "texts/sound_playback.h"

char MidiDrv[kMidiDrvBytes];
char BlasterEnv[kBlasterEnvBytes];
char* lpOrigin = nullptr;
char* lpMidiBuf = nullptr;
std::uint8_t PlayFlag = 0;
volatile std::uint16_t wMidiStatus = 0;
volatile std::uint16_t wLoopBusy = 0;
dos::interrupt_handler Old1C = nullptr;

namespace {

constexpr int kTimerTick = 0x1C;
constexpr std::uint16_t kLowestDriverVersion = 0x0100;
constexpr unsigned long kLargestDriver = 65535;  // one 16-bit read takes it

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The first n characters of s equal key (upper case) regardless of case.
bool SameIgnoringCase(const char* s, const char* key, int n) {
  for (int i = 0; i < n; ++i)
    if (UpperCase(s[i]) != key[i]) return false;
  return true;
}

void CopyValue(char* to, int room, const char* from) {
  std::strncpy(to, from, static_cast<std::size_t>(room - 1));
  to[room - 1] = 0;
}

}  // namespace

int PrepareCTMIDIDrv() {
  BlasterEnv[0] = 0;  // MidiDrv keeps the name of an earlier start
  dos::FILE* fp = dos::fopen(kPlaybackConfig, "r");
  if (fp == nullptr) return 1;
  char line[kLineBytes];
  for (;;) {
    if (dos::fgets(line, kLineBytes, fp) == nullptr) break;
    if (dos::feof(fp)) break;  // a last line without its line end is not used
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 127) c = 0;
    if (SameIgnoringCase(line, kSoundKey, 6)) CopyValue(BlasterEnv, kBlasterEnvBytes, line + 6);
    if (SameIgnoringCase(line, kDriveKey, 6)) CopyValue(MidiDrv, kMidiDrvBytes, line + 6);
  }
  dos::fclose(fp);

  // The image left by a start that failed is of no more use: the driver starts afresh.
  if (lpOrigin != nullptr) {
    dos::farfree(lpOrigin);
    lpOrigin = nullptr;
  }
  dos::CTmidiDrv = sbkLoadDriver(MidiDrv, 0, &lpOrigin);
  if (dos::CTmidiDrv == nullptr) return 1;
  if (dos::ctmdGetDrvVer() < kLowestDriverVersion) return 1;
  if (dos::ctmdGetEnvSettings(BlasterEnv) != 0) return 1;
  return 0;
}

char* sbkLoadDriver(const char* name, std::uint16_t flag, char** origin) {
  (void)flag;
  dos::ffblk found;
  if (dos::findfirst(name, &found, 0) != 0) return nullptr;  // ordinary files only
  // The one 16-bit read cannot take a larger file: refused rather than loaded cut short.
  if (found.ff_fsize < 0 || static_cast<unsigned long>(found.ff_fsize) > kLargestDriver)
    return nullptr;
  int handle = dos::sbkDosOpen(name);
  if (handle == -1) return nullptr;
  const auto length = static_cast<std::uint16_t>(found.ff_fsize);
  char* block = static_cast<char*>(dos::farmalloc(static_cast<unsigned long>(length) + 15));
  if (block == nullptr) {
    dos::sbkDosClose(handle);
    return nullptr;
  }
  *origin = block;
  // The image starts on a paragraph boundary, so the driver is entered at offset 0.
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  char* image = block + ((16 - address % 16) % 16);
  std::uint16_t got = 0;
  if (dos::sbkDosRead(handle, image, length, &got) != 0 || got != length) {
    // A failed or short read leaves no half-loaded image behind.
    dos::sbkDosClose(handle);
    dos::farfree(block);
    *origin = nullptr;
    return nullptr;
  }
  dos::sbkDosClose(handle);
  return image;
}

int SetMidiOutParameters() {
  if (dos::ctmdResetMidiDriver() != 0) return 1;
  if (dos::ctmdSetOutputStatusAddx(&wMidiStatus) != 0) return 1;
  return 0;
}

int DriveInit() {
  if (PrepareCTMIDIDrv() != 0) return 1;
  if (dos::ctmdInit() != 0) return 2;
  if (SetMidiOutParameters() != 0) return 3;
  InitLoop();
  return 0;
}

void InitLoop() {
  Old1C = dos::getvect(kTimerTick);
  dos::setvect(kTimerTick, midiloopc);
}

void CloseLoop() {
  dos::setvect(kTimerTick, Old1C);
}

void midiloopc() {
  if (wLoopBusy == 0 && PlayFlag == 1) {
    wLoopBusy = 1;
    if (wMidiStatus == 0) PlayMidi();
    wLoopBusy = 0;
  }
  if (Old1C != nullptr) Old1C();
}

int PlayMus(const char* name, std::uint16_t value) {
  (void)value;
  std::size_t n = std::strlen(name);
  if (n < 3 || !SameIgnoringCase(name + n - 3, kMidiType, 3)) return 1;
  return LoadMidiFile(name);
}

int LoadMidiFile(const char* name) {
  if (lpMidiBuf != nullptr) StopSoung();
  lpMidiBuf = LoadFile(name);
  if (lpMidiBuf == nullptr) return 1;
  PlaySoung();
  return 0;
}

char* LoadFile(const char* name) {
  int handle = dos::sbkDosOpen(name);
  if (handle == -1) return nullptr;
  const auto h = static_cast<std::uint16_t>(handle);
  std::uint32_t size = 0;
  dos::Result end = dos::seek_handle(h, 2, 0, &size);
  std::uint32_t start = 0;
  dos::seek_handle(h, 0, 0, &start);
  char* block = end.carry ? nullptr : static_cast<char*>(dos::farmalloc(size));
  if (block == nullptr) {
    dos::sbkDosClose(handle);
    return nullptr;
  }
  // Pieces of 32768 bytes until one comes back short; no read asks for more than the block
  // has room for, so a file that grew since it was measured cannot overrun it.
  std::uint32_t loaded = 0;
  for (;;) {
    std::uint32_t room = size - loaded;
    auto want = static_cast<std::uint16_t>(room < kLoadPieceBytes ? room : kLoadPieceBytes);
    if (want == 0) break;
    std::uint16_t got = 0;
    if (dos::sbkDosRead(handle, block + loaded, want, &got) != 0) {
      dos::farfree(block);
      dos::sbkDosClose(handle);
      return nullptr;
    }
    loaded += got;
    if (got < kLoadPieceBytes) break;
  }
  dos::sbkDosClose(handle);
  return block;
}

void PlaySoung() {
  if (lpMidiBuf == nullptr) return;
  // The hook keeps out while the main flow starts the tune, so the two never start it at once.
  wLoopBusy = 1;
  PlayFlag = 1;
  PlayMidi();
  wLoopBusy = 0;
}

int PlayMidi() {
  if (dos::ctmdResetMidiDriver() == 0) {
    dos::ctmdPrepareMidiStart(lpMidiBuf);
    dos::ctmdPlayMidiMusic();
  }
  return 1;
}

void StopSoung() {
  PlayFlag = 0;
  dos::ctmdStopMidiMusic();
  if (lpMidiBuf != nullptr) dos::farfree(lpMidiBuf);
  lpMidiBuf = nullptr;
}

int QuitSoung() {
  CloseLoop();
  if (PlayFlag == 1) StopSoung();
  int result = dos::ctmdTerminate();
  // The driver is no longer in use: its image goes with it.
  if (lpOrigin != nullptr) dos::farfree(lpOrigin);
  lpOrigin = nullptr;
  dos::CTmidiDrv = nullptr;
  return result;
}
