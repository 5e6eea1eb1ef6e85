// SPDX-License-Identifier: GPL-2.0-or-later
/* The floor of any engine that moves 32 KB blocks through its own buffer: copies every
 * regular file of SRC into DST (which must exist) with read and write of 32768 bytes.
 * Usage: copy_loop SRC DST. Exit status 0, or 1 with a line on standard error. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char buffer[32768];

static int copy_file(const char* from, const char* to) {
  int in = open(from, O_RDONLY);
  if (in < 0) return -1;
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (out < 0) {
    close(in);
    return -1;
  }
  ssize_t got;
  int status = 0;
  while ((got = read(in, buffer, sizeof buffer)) > 0)
    if (write(out, buffer, (size_t)got) != got) {
      status = -1;
      break;
    }
  if (got < 0) status = -1;
  close(in);
  if (close(out) != 0) status = -1;
  return status;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: copy_loop SRC DST\n");
    return 1;
  }
  DIR* dir = opendir(argv[1]);
  if (!dir) {
    fprintf(stderr, "copy_loop: %s: cannot be read\n", argv[1]);
    return 1;
  }
  struct dirent* e;
  char from[4096], to[4096];
  while ((e = readdir(dir)) != NULL) {
    struct stat st;
    snprintf(from, sizeof from, "%s/%s", argv[1], e->d_name);
    if (stat(from, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    snprintf(to, sizeof to, "%s/%s", argv[2], e->d_name);
    if (copy_file(from, to) != 0) {
      fprintf(stderr, "copy_loop: %s: cannot be copied\n", from);
      closedir(dir);
      return 1;
    }
  }
  closedir(dir);
  return 0;
}
