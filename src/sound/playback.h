// SPDX-License-Identifier: GPL-2.0-or-later
// The playback layer: the MIDI driver named in "CONFIG.INI", a tune held in memory, and the
// timer-tick hook that starts the tune again whenever it ends.
#pragma once

#include <cstdint>

#include "pc/clock.h"

inline constexpr int kMidiDrvBytes = 80;
inline constexpr int kBlasterEnvBytes = 100;
inline constexpr int kLineBytes = 80;
inline constexpr unsigned kLoadPieceBytes = 32768;

extern char MidiDrv[kMidiDrvBytes];         // driver file name, from "DRIVE="
extern char BlasterEnv[kBlasterEnvBytes];   // hardware settings, from "SOUND="
extern char* lpOrigin;                      // the block the driver image was loaded into
extern char* lpMidiBuf;                     // the loaded tune; null when none
extern std::uint8_t PlayFlag;               // 1 while a tune is meant to play and repeat
extern volatile std::uint16_t wMidiStatus;  // written by the driver: non-zero while it plays
extern volatile std::uint16_t wLoopBusy;    // 1 while the hook is restarting the tune
extern dos::interrupt_handler Old1C;

// 0 ready; 1 settings or driver unusable; 2 the driver did not start; 3 reset or status
// word refused.
int DriveInit();
int PrepareCTMIDIDrv();  // 0 or 1
// Loads a driver file into a new block (stored through origin); the image inside it, or null.
char* sbkLoadDriver(const char* name, std::uint16_t flag, char** origin);
int SetMidiOutParameters();  // 0 or 1
void InitLoop();
void CloseLoop();
void midiloopc();                                    // the timer-tick hook
int PlayMus(const char* name, std::uint16_t value);  // as LoadMidiFile for a ".MID" name
int LoadMidiFile(const char* name);                  // 0 loaded and started, 1 not loaded
char* LoadFile(const char* name);                    // the whole file in a new block, or null
void PlaySoung();
int PlayMidi();  // always 1
void StopSoung();
int QuitSoung();
