// SPDX-License-Identifier: GPL-2.0-or-later
// The Sound Blaster developer library as the program calls it: the MIDI driver operations
// (ctmd*) and the library's file wrappers (sbkDos*). Results are 0 for success.
#pragma once

#include <cstdint>

namespace dos {

// The loaded driver image. Every MIDI operation reaches the driver through it: ctmdInit
// starts the driver in the image it points at then, and the later operations work only
// while it still points there (a driver entered at another address was never started).
extern char* CTmidiDrv;

// Non-zero results.
enum : std::uint16_t {
  kCtmdNoDriver = 1,     // CTmidiDrv is null, or not the image the driver was started in
  kCtmdBadSettings = 2,  // the settings text is malformed or the card does not answer to it
  kCtmdNotStarted = 3,   // ctmdInit has not succeeded
  kCtmdNoOutput = 4,     // no audio output, no soundfont, or the card cannot run the driver
  kCtmdBadMusic = 5,     // not a Standard MIDI File inside the program's memory
  kCtmdNoMusic = 6,      // nothing prepared to play
  kCtmdBadArgument = 7,  // a null address
};

std::uint16_t ctmdGetDrvVer();  // the driver's version, 0x0102 for 1.02; 0 without a driver
std::uint16_t ctmdGetEnvSettings(const char* blaster);  // "A220 I7 D1 "
std::uint16_t ctmdInit();
std::uint16_t ctmdResetMidiDriver();  // stops any music, releases every note
// From here on the driver keeps *status non-zero while a tune plays and 0 once it has ended.
std::uint16_t ctmdSetOutputStatusAddx(volatile std::uint16_t* status);
// The tune is the Standard MIDI File at midi, in a block of the program's far memory; its
// length is found by walking its chunks. The driver keeps its own copy of the events.
std::uint16_t ctmdPrepareMidiStart(const void* midi);
std::uint16_t ctmdPlayMidiMusic();  // the prepared tune from its beginning
std::uint16_t ctmdStopMidiMusic();  // silent at once
std::uint16_t ctmdTerminate();

// File wrappers over DOS handles.
int sbkDosOpen(const char* name);  // a handle for reading, or -1
// Reads up to count bytes; stores the number read and gives 0, or gives the DOS error and
// stores 0.
std::uint16_t sbkDosRead(int handle, void* buffer, std::uint16_t count, std::uint16_t* read);
void sbkDosClose(int handle);

}  // namespace dos
