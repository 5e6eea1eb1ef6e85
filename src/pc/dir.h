// SPDX-License-Identifier: GPL-2.0-or-later
// Directory services of the DOS compiler's run time: find first/next, chdir, mkdir.
#pragma once

namespace dos {

struct ffblk {
  char ff_reserved[21];  // the search state, as DOS keeps it in the DTA
  char ff_attrib;
  unsigned short ff_ftime;
  unsigned short ff_fdate;
  long ff_fsize;
  char ff_name[13];
};

// 0 when an entry was found, -1 when none (the DOS error is then kept for the caller).
int findfirst(const char* pattern, ffblk* block, int attributes);
int findnext(ffblk* block);

// On the current drive unless the path names one; 0 on success, -1 on failure.
int chdir(const char* path);
int mkdir(const char* path);

int getdisk();           // 0 = A
int setdisk(int drive);  // returns the number of drives

}  // namespace dos
