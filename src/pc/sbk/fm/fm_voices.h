// SPDX-License-Identifier: GPL-2.0-or-later
// Which of the chip's voices a new note takes. A voice holds one note at a time; when every
// voice is busy the new note takes one over: the one released longest ago first, then the
// second layer held longest, then the note held longest.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::sbk {

struct FmVoice {
  bool used = false;    // has sounded since the chips were last silenced
  bool keyed = false;   // its note is held
  bool second = false;  // the second layer of its note's patch
  std::uint8_t channel = 0;
  std::uint8_t key = 0;
  std::uint64_t since = 0;  // when its note was struck (held) or released
};

class FmVoiceAllocator {
 public:
  explicit FmVoiceAllocator(int voices) : voices_(static_cast<std::size_t>(voices)) {}

  int size() const { return static_cast<int>(voices_.size()); }
  const FmVoice& operator[](int v) const { return voices_[static_cast<std::size_t>(v)]; }

  // The voice for a new note among [first, last): an unused one, else the one released
  // longest ago, else the second layer held longest, else the note held longest. With
  // spare_only no held voice is taken: -1 when all of them are held.
  int choose(int first, int last, bool spare_only) const;

  void hold(int v, int channel, int key, bool second);
  void release(int v);
  void clear();  // every voice unused and silent

 private:
  std::vector<FmVoice> voices_;
  std::uint64_t clock_ = 0;
};

}  // namespace pc::sbk
