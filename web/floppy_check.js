// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a file chosen as a floppy image starts with a FAT boot sector the emulated drive can
// read: the same parameters it checks, so a text file or a photo is refused when it is chosen
// rather than as a disk error in the middle of an installation.
"use strict";

(() => {
  const kBootSectorBytes = 512;
  const kMaxImageBytes = 512 * 1024 * 1024;
  const kEntryBytes = 32;
  const kMaxFat16Clusters = 65524;

  const N_ = (msgid) => msgid; // a message the page shows through its catalogue

  const u16 = (b, at) => b[at] | (b[at + 1] << 8);
  const u32 = (b, at) => (u16(b, at) | (u16(b, at + 2) << 16)) >>> 0;

  // An empty string when bytes look like a FAT12/FAT16 disk, else why not (English; tr shows it).
  function floppyProblem(bytes) {
    if (bytes.length < kBootSectorBytes) return N_("too short for a disk image");
    if (bytes.length > kMaxImageBytes) return N_("larger than 512 MB");
    const bps = u16(bytes, 11), spc = bytes[13], reserved = u16(bytes, 14), fats = bytes[16];
    const rootEntries = u16(bytes, 17), spf = u16(bytes, 22);
    let total = u16(bytes, 19);
    if (total === 0) total = u32(bytes, 32);
    const broken = ![512, 1024, 2048, 4096].includes(bps) || spc === 0 || (spc & (spc - 1)) !== 0 ||
      reserved === 0 || fats === 0 || fats > 4 || rootEntries === 0 || spf === 0;
    if (broken) return N_("no FAT boot sector: not a floppy disk image");
    const meta = reserved + fats * spf + Math.ceil((rootEntries * kEntryBytes) / bps);
    const clusters = total > meta ? Math.floor((total - meta) / spc) : 0;
    if (clusters === 0 || clusters > kMaxFat16Clusters) return N_("its boot sector describes no FAT12 or FAT16 disk");
    return "";
  }

  globalThis.QuorvexFloppy = { floppyProblem };
})();
