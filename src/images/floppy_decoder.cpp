// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding through libdsk, which reads only named files: the bytes are handed to it in an
// anonymous memory file, so the user's file is never opened for writing and nothing is
// written beside it. libdsk is old C reading outside input, so the program runs it in a
// child process: a fault in it ends the child, never the program.
#include "images/floppy_decoder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "fat/boot_sector.h"
#include "images/fresh_pages.h"
#include "images/set_limits.h"
#include "messages/messages.h"

extern "C" {
#include <libdsk.h>
}

// Under a sanitizer (tests, fuzzing) the child's fault is its own: the program's death
// callback, such as a fuzzer's record of a crashing input, is not run for it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEX_SANITIZED 1
#endif
#ifdef QUORVEX_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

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

// libdsk's work, in the child: the raw sectors into out (room for kMaxEntryBytes).
bool decode_floppy_here(const std::vector<std::uint8_t>& file, Format format, std::uint8_t* out,
                        std::size_t* size, std::string* error) {
  *size = 0;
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
  const auto bytes = static_cast<std::size_t>(sectors * g.dg_secsize);
  prefault(out, bytes);
  for (std::uint64_t s = 0; s < sectors; ++s) {
    dsk_err_t e = dsk_lread(disk.d, &g, out + s * g.dg_secsize, static_cast<dsk_lsect_t>(s));
    if (e != DSK_ERR_OK) {
      dsk_pcyl_t c = 0;
      dsk_phead_t h = 0;
      dsk_psect_t p = 0;
      dg_ls2ps(&g, static_cast<dsk_lsect_t>(s), &c, &h, &p);
      *error = msg::trf("cylinder %s head %s sector %s cannot be read (%s)",
                        {std::to_string(c), std::to_string(h), std::to_string(p), reason(e)});
      return false;
    }
  }
  fat::Layout layout;
  if (std::string why = fat::read_layout(out, bytes, &layout); !why.empty()) {
    *error = msg::trf("decodes to no FAT floppy (%s)", {why});
    return false;
  }
  *size = bytes;
  return true;
}

// What a child leaves for the program, at the start of memory the two share: the raw
// sectors follow at kDataAt. Shared memory instead of a pipe: the child writes the image
// once where the program reads it, and the program waits for its exit alone, not for a
// wake-up at every pipe's worth on a busy machine.
struct Answer {
  std::uint32_t decoded;  // 1: the sectors are there; else the reason is
  std::uint64_t size;
  char reason[1024];
};
constexpr std::size_t kDataAt = 4096;
static_assert(sizeof(Answer) <= kDataAt);
constexpr std::size_t kSharedBytes = kDataAt + kMaxEntryBytes;

// A decoding child and the memory it answers in.
struct Child {
  pid_t pid = -1;
  void* shared = MAP_FAILED;
  int failure = 0;  // errno when there is no child
};

Child start(const FloppyJob& job) {
  Child c;
  // Only the pages the child writes are ever allocated.
  c.shared = ::mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE,
                    MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (c.shared == MAP_FAILED) {
    c.failure = errno;
    return c;
  }
  c.pid = ::fork();
  if (c.pid < 0) c.failure = errno;
  if (c.pid == 0) {
    // The child is only a decoder: a fault in libdsk ends it by the signal, and a stop
    // signal ends it at once, with none of the program's (or a sanitizer's) handlers run.
    for (int sig :
         {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGINT, SIGTERM, SIGHUP, SIGPIPE})
      ::signal(sig, SIG_DFL);
#ifdef QUORVEX_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    // libdsk prints some of its complaints itself; the reason comes back as one line.
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    auto* answer = static_cast<Answer*>(c.shared);
    std::string why;
    std::size_t size = 0;
    bool ok = decode_floppy_here(*job.file, job.format,
                                 static_cast<std::uint8_t*>(c.shared) + kDataAt, &size, &why);
    answer->size = size;
    std::size_t n = std::min(why.size(), sizeof answer->reason - 1);
    std::memcpy(answer->reason, why.data(), n);
    answer->reason[n] = 0;
    answer->decoded = ok ? 1 : 0;
    ::_exit(0);
  }
  return c;
}

// The child's answer, read as untrusted: it ran libdsk on the user's bytes.
void finish(Child& c, FloppyJob* job) {
  job->ok = false;
  job->raw.clear();
  if (c.pid < 0) {
    job->error = msg::trf("cannot decode it (%s)", {std::strerror(c.failure)});
    if (c.shared != MAP_FAILED) ::munmap(c.shared, kSharedBytes);
    return;
  }
  int status = 0;
  while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
  }
  const auto* answer = static_cast<const Answer*>(c.shared);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    job->error = WIFSIGNALED(status)
                     ? msg::trf("not a readable %s image (its decoder failed on it)",
                                {format_name(job->format)})
                     : msg::trf("not a readable %s image (its decoder gave no answer)",
                                {format_name(job->format)});
  } else if (answer->decoded != 1) {
    job->error.assign(answer->reason, strnlen(answer->reason, sizeof answer->reason));
    for (char& ch : job->error)  // one line, whatever the child left
      if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
    if (job->error.empty())
      job->error = msg::trf("not a readable %s image", {format_name(job->format)});
  } else if (answer->size == 0 || answer->size > kMaxEntryBytes) {
    job->error = msg::trf("not a readable %s image (its decoder gave no answer)",
                          {format_name(job->format)});
  } else {
    const auto* data = static_cast<const std::uint8_t*>(c.shared) + kDataAt;
    const auto size = static_cast<std::size_t>(answer->size);
    prefault_read(data, size);
    job->raw = fresh_bytes(size);
    std::memcpy(job->raw.data(), data, size);
    job->ok = true;
  }
  ::munmap(c.shared, kSharedBytes);
}

}  // namespace

void decode_floppies(std::vector<FloppyJob>* jobs) {
  std::vector<Child> children;
  for (const FloppyJob& job : *jobs) children.push_back(start(job));
  for (std::size_t i = 0; i < children.size(); ++i) finish(children[i], &(*jobs)[i]);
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
