// SPDX-License-Identifier: GPL-2.0-or-later
// Our folder gains a DOSBox configuration and a short link for each installation played:
// past the newest few they are removed, so the folder does not grow for ever.
#pragma once

#include <cstddef>
#include <string>

namespace host::game {

// A DOSBox of an earlier game may still run through its link, so a few are kept.
constexpr std::size_t kKeptHandOvers = 8;

// Removes all but the newest `keep` (by modification time) configurations
// ("dosbox-<16 hex digits>.conf", plain files) and links ("c-<16 hex digits>") in folder.
// Nothing of another name or kind is touched; what cannot be removed is left.
void forget_old_hand_overs(const std::string& folder, std::size_t keep = kKeptHandOvers);

}  // namespace host::game
