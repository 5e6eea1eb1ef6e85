// SPDX-License-Identifier: GPL-2.0-or-later
// The window's volume keys turn the knobs by tens, within 0-100, and no other key does.
#include "host/volume_keys.h"

#include <gtest/gtest.h>

#include "pc/volume.h"

namespace {

TEST(VolumeKeys, F7ToF10TurnTheMusicAndTheSpeakerWithinTheirRange) {
  pc::volumes() = {};
  EXPECT_EQ(host::turn_volume_for_key(7), "music volume 90");
  EXPECT_EQ(host::turn_volume_for_key(8), "music volume 100");
  EXPECT_EQ(host::turn_volume_for_key(8), "music volume 100");  // no higher
  pc::volumes().speaker = 5;
  EXPECT_EQ(host::turn_volume_for_key(9), "speaker volume 0");  // no lower
  EXPECT_EQ(host::turn_volume_for_key(10), "speaker volume 10");
  for (int other : {1, 6, 11, 12}) EXPECT_EQ(host::turn_volume_for_key(other), "") << other;
  EXPECT_EQ(pc::volumes().music, 100);
  EXPECT_EQ(pc::volumes().speaker, 10);
  pc::volumes() = {};
}

}  // namespace
