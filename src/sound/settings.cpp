// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file: two CR LF lines, the driver file and a BLASTER settings line.
#include "sound/settings.h"

#include <cstring>

#include "texts/sound_settings.h"

std::int16_t CardNum = 2;
std::int16_t PortNum = 1;
std::int16_t PortNum16 = 2;
std::int16_t IntNum = 3;
std::int16_t DMANum = 2;

namespace {

char SoundValue[kValueBytes];
char DriveValue[kValueBytes];

// The first row from 1 to last whose text occurs in value, or keep when none does.
std::int16_t FindRow(const char (*table)[30], int last, const char* value, std::int16_t keep) {
  for (int row = 1; row <= last; ++row)
    if (std::strstr(value, table[row]) != nullptr) return static_cast<std::int16_t>(row);
  return keep;
}

}  // namespace

int WriteSet() {
  dos::FILE* fp = dos::fopen(kConfigFile, "wt");
  if (fp == nullptr) return -1;
  dos::fputs(DRIVED, fp);
  dos::fputs(Str1[CardNum], fp);
  dos::fputs("\n", fp);
  dos::fputs(SOUNDD, fp);
  bool fields = true;
  if (CardNum >= 2 && CardNum <= 4)
    dos::fputs(Str3[PortNum], fp);
  else if (CardNum == 5)
    dos::fputs(Str4[PortNum16], fp);
  else
    fields = false;
  if (fields) {
    dos::fputs(Str5[IntNum], fp);
    dos::fputs(Str6[DMANum], fp);
  }
  if (CardNum == 5) dos::fputs(kSb16Extra, fp);
  dos::fputs("\n", fp);
  dos::fclose(fp);
  return 0;
}

int check1(const char* text, int length, const char* key, char* value) {
  const int key_length = static_cast<int>(std::strlen(key));
  int found = -1;
  int i = 0;
  while (i + key_length <= length) {
    if (std::memcmp(text + i, key, static_cast<std::size_t>(key_length)) != 0) {
      ++i;
      continue;
    }
    // The value ends at the carriage return, or where the bytes read end; a longer value
    // than the buffer holds is cut, never written past it (kept safe on purpose).
    int n = 0;
    for (int j = i + key_length; j < length && text[j] != '\r' && n < kValueBytes - 1; ++j)
      value[n++] = text[j];
    value[n] = 0;
    found = 0;
    i += key_length + 1;
  }
  return found;
}

int ReadSet(dos::FILE* stream) {
  char text[kSettingsBytes];
  int length = static_cast<int>(dos::fread(text, 1, kSettingsBytes, stream));
  if (check1(text, length, SOUNDD, SoundValue) == -1) return -1;
  if (check1(text, length, DRIVED, DriveValue) == -1) return -1;
  CardNum = FindRow(Str1, 5, DriveValue, CardNum);
  if (CardNum >= 2 && CardNum <= 4)
    PortNum = FindRow(Str3, 2, SoundValue, PortNum);
  else if (CardNum == 5)
    PortNum16 = FindRow(Str4, 4, SoundValue, PortNum16);
  else
    return 0;
  IntNum = FindRow(Str5, 5, SoundValue, IntNum);
  DMANum = FindRow(Str6, 3, SoundValue, DMANum);
  return 0;
}
