// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding through libdsk, which reads only named files: the bytes are handed to it in an
// anonymous memory file, so the user's file is never opened for writing and nothing is
// written beside it. libdsk is old C reading outside input, so the program runs it in a
// child process: a fault in it ends the child, never the program.
#include "images/floppy_decoder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "fat/boot_sector.h"
#include "images/set_limits.h"
#include "messages/messages.h"

extern "C" {
#include <libdsk.h>
}

namespace images {
namespace {

const char* driver_of(Format f) {
  switch (f) {
    case Format::kImageDisk:
      return "imd";
    case Format::kTeleDisk:
      return "tele";
    case Format::kCopyQm:
      return "copyqm";
    case Format::kApriDisk:
      return "apridisk";
    case Format::kCpcDsk:
      return "dsk";
    case Format::kCpcExtendedDsk:
      return "edsk";
    default:
      return nullptr;
  }
}

// libdsk reports progress through a callback; a decoder says nothing.
void quiet(const char*) {}
void quiet_end() {}

class MemoryFile {
 public:
  explicit MemoryFile(const std::vector<std::uint8_t>& bytes)
      : fd_(::memfd_create("quorvex-disk", MFD_CLOEXEC)) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool ok() const { return fd_ >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

struct Closer {
  DSK_PDRIVER d = nullptr;
  ~Closer() {
    if (d) dsk_close(&d);
  }
};

std::string reason(dsk_err_t e) {
  switch (e) {
    case DSK_ERR_SYSERR:
      return msg::tr("it ends too soon");  // a short read, with no errno of its own
    case DSK_ERR_NOTME:
    case DSK_ERR_CORRUPT:
    case DSK_ERR_BADFMT:
      return "damaged";
    case DSK_ERR_NOMEM:
      return msg::tr("too large");
    default:
      break;
  }
  std::string text = dsk_strerror(e) ? dsk_strerror(e) : "unreadable";
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// libdsk's work, in the child.
bool decode_floppy_here(const std::vector<std::uint8_t>& file, Format format,
                        std::vector<std::uint8_t>* raw, std::string* error) {
  raw->clear();
  const char* driver = driver_of(format);
  if (!driver) {
    *error = msg::tr("not an image format libdsk reads");
    return false;
  }
  if (file.size() > kMaxFileBytes) {
    *error = msg::tr("larger than any floppy image");
    return false;
  }
  MemoryFile memory(file);
  if (!memory.ok()) {
    *error = msg::tr("no memory to decode it in");
    return false;
  }
  dsk_reportfunc_set(quiet, quiet_end);
  Closer disk;
  // libdsk looks for a compression of its own in the first bytes, and would unpack one into
  // a temporary file; these bytes start with the format's own signature instead.
  std::string path = memory.path();
  if (dsk_err_t e = dsk_open(&disk.d, path.c_str(), driver, nullptr); e != DSK_ERR_OK) {
    disk.d = nullptr;
    *error = std::string("not a readable ") + format_name(format) + " image (" + reason(e) + ")";
    return false;
  }
  dsk_set_retry(disk.d, 1);
  DSK_GEOMETRY g{};
  if (dsk_err_t e = dsk_getgeom(disk.d, &g); e != DSK_ERR_OK) {
    *error = msg::trf("no PC floppy inside (%s)", {reason(e)});
    return false;
  }
  const std::uint64_t sectors = std::uint64_t{g.dg_cylinders} * g.dg_heads * g.dg_sectors;
  if (g.dg_secsize == 0 || sectors == 0 || sectors * g.dg_secsize > kMaxEntryBytes) {
    *error = msg::tr("its geometry is no floppy's");
    return false;
  }
  raw->resize(static_cast<std::size_t>(sectors * g.dg_secsize));
  for (std::uint64_t s = 0; s < sectors; ++s) {
    dsk_err_t e =
        dsk_lread(disk.d, &g, raw->data() + s * g.dg_secsize, static_cast<dsk_lsect_t>(s));
    if (e != DSK_ERR_OK) {
      dsk_pcyl_t c = 0;
      dsk_phead_t h = 0;
      dsk_psect_t p = 0;
      dg_ls2ps(&g, static_cast<dsk_lsect_t>(s), &c, &h, &p);
      *error = msg::trf("cylinder %s head %s sector %s cannot be read (%s)",
                        {std::to_string(c), std::to_string(h), std::to_string(p), reason(e)});
      raw->clear();
      return false;
    }
  }
  fat::Layout layout;
  if (std::string why = fat::read_layout(raw->data(), raw->size(), &layout); !why.empty()) {
    *error = msg::trf("decodes to no FAT floppy (%s)", {why});
    raw->clear();
    return false;
  }
  return true;
}

// A decoding child: its pipe, and the answer read so far.
struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::vector<std::uint8_t> answer;
  bool whole = true;
};

// The child answers with one byte (1: decoded), then the raw sectors or the reason.
Child start(const FloppyJob& job) {
  Child c;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return c;
  c.pid = ::fork();
  if (c.pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return c;
  }
  if (c.pid == 0) {
    ::close(pipe_fds[0]);
    // libdsk prints some of its complaints itself; the reason comes back as one line.
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    std::vector<std::uint8_t> decoded;
    std::string why;
    bool ok = decode_floppy_here(*job.file, job.format, &decoded, &why);
    std::uint8_t status = ok ? 1 : 0;
    bool sent = write_all(pipe_fds[1], &status, 1) &&
                (ok ? write_all(pipe_fds[1], decoded.data(), decoded.size())
                    : write_all(pipe_fds[1], reinterpret_cast<const std::uint8_t*>(why.data()),
                                why.size()));
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  c.fd = pipe_fds[0];
  return c;
}

}  // namespace

void decode_floppies(std::vector<FloppyJob>* jobs) {
  std::vector<Child> children;
  for (const FloppyJob& job : *jobs) children.push_back(start(job));
  // Every child's answer, read as it comes, so that none waits on a full pipe.
  for (;;) {
    std::vector<pollfd> open;
    for (const Child& c : children)
      if (c.fd >= 0) open.push_back({c.fd, POLLIN, 0});
    if (open.empty()) break;
    if (::poll(open.data(), open.size(), -1) < 0) {
      if (errno == EINTR) continue;
      for (Child& c : children)
        if (c.fd >= 0) {
          ::close(c.fd);
          c.fd = -1;
          c.whole = false;
        }
      break;
    }
    for (const pollfd& p : open) {
      if (!p.revents) continue;
      for (Child& c : children) {
        if (c.fd != p.fd) continue;
        std::uint8_t block[65536];
        ssize_t n = ::read(c.fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && c.answer.size() + static_cast<std::size_t>(n) <= kMaxEntryBytes + 1) {
          c.answer.insert(c.answer.end(), block, block + n);
          continue;
        }
        c.whole = n == 0;
        ::close(c.fd);
        c.fd = -1;
      }
    }
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    Child& c = children[i];
    FloppyJob& job = (*jobs)[i];
    job.ok = false;
    job.raw.clear();
    if (c.pid < 0) {
      job.error = msg::trf("cannot decode it (%s)", {std::strerror(errno)});
      continue;
    }
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!c.whole || c.answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      job.error = WIFSIGNALED(status)
                      ? msg::trf("not a readable %s image (its decoder failed on it)",
                                 {format_name(job.format)})
                      : msg::trf("not a readable %s image (its decoder gave no answer)",
                                 {format_name(job.format)});
      continue;
    }
    if (c.answer[0] != 1) {
      job.error.assign(c.answer.begin() + 1, c.answer.end());
      continue;
    }
    job.raw.assign(c.answer.begin() + 1, c.answer.end());
    job.ok = true;
  }
}

bool decode_floppy(const std::vector<std::uint8_t>& file, Format format,
                   std::vector<std::uint8_t>* raw, std::string* error) {
  std::vector<FloppyJob> jobs{{&file, format, {}, {}, false}};
  decode_floppies(&jobs);
  *raw = std::move(jobs[0].raw);
  *error = std::move(jobs[0].error);
  return jobs[0].ok;
}

}  // namespace images
