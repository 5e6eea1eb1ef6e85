// SPDX-License-Identifier: GPL-2.0-or-later
// The voice take-over order.
#include "pc/sbk/fm/fm_voices.h"

namespace pc::sbk {

// Walks the range once, keeping the best voice so far, and changes nothing: the caller still has
// to hold() the voice it gets. An empty range gives -1 even without spare_only.
int FmVoiceAllocator::choose(int first, int last, bool spare_only) const {
  // Lower ranks are taken first; within a rank, the oldest.
  auto rank = [](const FmVoice& v) { return !v.used ? 0 : !v.keyed ? 1 : v.second ? 2 : 3; };
  int best = -1;
  for (int i = first; i < last; ++i) {
    const FmVoice& v = (*this)[i];
    if (spare_only && v.keyed) continue;
    if (best < 0) {
      best = i;
      continue;
    }
    const FmVoice& b = (*this)[best];
    // Two unused voices tie and the lower index stays; since decides only between voices of one
    // rank that have sounded.
    if (rank(v) < rank(b) || (rank(v) == rank(b) && v.used && v.since < b.since)) best = i;
  }
  return best;
}

void FmVoiceAllocator::hold(int v, int channel, int key, bool second) {
  FmVoice& voice = voices_[static_cast<std::size_t>(v)];
  voice.used = true;
  voice.keyed = true;
  voice.second = second;
  voice.channel = static_cast<std::uint8_t>(channel);
  voice.key = static_cast<std::uint8_t>(key);
  // Counting before storing gives each hold and release its own stamp, so ages do not tie.
  voice.since = ++clock_;
}

void FmVoiceAllocator::release(int v) {
  FmVoice& voice = voices_[static_cast<std::size_t>(v)];
  // A repeated release must not renew since, or the voice would pass for a recently released one.
  if (!voice.keyed) return;
  voice.keyed = false;
  voice.since = ++clock_;
}

void FmVoiceAllocator::clear() {
  for (auto& v : voices_) v = FmVoice{};
}

}  // namespace pc::sbk
