// SPDX-License-Identifier: GPL-2.0-or-later
// Buffered streams over DOS handles, in binary and text modes, and printf to the console.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/dos.h"
#include "pc/stdio.h"

namespace dos {

// Gives C-style streams on top of the numbered DOS handles. Reads by character go through a
// 512-byte read-ahead buffer, while writes go straight to the handle, so the handle can stand len
// - pos bytes beyond the place the program has reached. Writing and telling the position both
// correct for that gap, and seeking drops the buffer. Text mode translates line ends on the way
// through. fopen allocates the stream and fclose frees it; printf uses none of this and prints to
// the host's standard output.
struct FILE {
  std::uint16_t handle = 0;
  bool text = true;
  bool readable = false, writable = false, append = false;
  bool eof = false;
  // Bytes read ahead from the handle; the handle's position is past them.
  std::uint8_t buffer[512];
  std::size_t pos = 0, len = 0;
};

namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;  // the end of a text file

// Drops what was read ahead, moving the handle back to the stream's position.
void unread_ahead(FILE* f) {
  // With 512 bytes buffered and 100 consumed, the handle goes back 412. Without this a write would
  // land after the bytes read ahead.
  if (f->len > f->pos) {
    std::uint32_t p = 0;
    seek_handle(f->handle, kSeekCur, -static_cast<std::int32_t>(f->len - f->pos), &p);
  }
  f->pos = f->len = 0;
}

// A failed read counts as the end of the file. After a byte is returned pos is at least 1, even
// when the buffer was just refilled, which lets stream_getc step back by one.
int raw_getc(FILE* f) {
  if (f->pos == f->len) {
    Result r = read_handle(f->handle, f->buffer, sizeof f->buffer);
    f->pos = 0;
    f->len = r.carry ? 0 : r.ax;
    if (f->len == 0) {
      f->eof = true;
      return kEof;
    }
  }
  return f->buffer[f->pos++];
}

// Text mode reads CR LF as LF and stops at Ctrl+Z.
int stream_getc(FILE* f) {
  if (!f->readable || f->eof) return kEof;
  int c = raw_getc(f);
  if (!f->text || c == kEof) return c;
  if (c == kCtrlZ) {
    // The Ctrl+Z is put back, so the stream's position stays on it; eof then holds until fseek
    // clears it.
    --f->pos;
    f->eof = true;
    return kEof;
  }
  if (c == '\r') {
    int next = raw_getc(f);
    if (next == '\n') return '\n';
    if (next != kEof) --f->pos;
    // A CR as the very last byte made the look-ahead set eof. It is cleared so that this CR is
    // returned first, and the next call meets the end again.
    f->eof = false;
  }
  return c;
}

std::size_t raw_write(FILE* f, const std::uint8_t* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // A handle write takes a 16-bit count, so larger data goes out in pieces of 32768 bytes.
    std::size_t chunk = std::min<std::size_t>(n - done, 32768);
    Result r = write_handle(f->handle, data + done, static_cast<std::uint16_t>(chunk));
    if (r.carry) break;
    done += r.ax;
    if (r.ax < chunk) break;  // the disk is full
  }
  return done;
}

// Writes n bytes of the caller's data; text mode writes CR LF for LF. Returns the caller's
// bytes that went out.
std::size_t stream_write(FILE* f, const void* data, std::size_t n) {
  if (!f->writable || n == 0) return 0;
  unread_ahead(f);
  // Every write moves to the end first, so an earlier fseek does not change where appended data
  // goes.
  if (f->append) {
    std::uint32_t p = 0;
    seek_handle(f->handle, kSeekEnd, 0, &p);
  }
  const auto* in = static_cast<const std::uint8_t*>(data);
  if (!f->text) return raw_write(f, in, n);
  std::size_t done = 0;
  std::vector<std::uint8_t> out;
  while (done < n) {
    out.clear();
    // If all 16384 bytes were LF they would double to 32768, still one piece for raw_write.
    std::size_t take = std::min<std::size_t>(n - done, 16384);
    for (std::size_t i = 0; i < take; ++i) {
      if (in[done + i] == '\n') out.push_back('\r');
      out.push_back(in[done + i]);
    }
    if (raw_write(f, out.data(), out.size()) < out.size()) return done;  // a full disk
    done += take;
  }
  return done;
}

}  // namespace

FILE* fopen(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  char kind = mode[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
  bool plus = std::strchr(mode, '+') != nullptr;
  bool binary = std::strchr(mode, 'b') != nullptr;
  Result r{true, 0};
  if (kind == 'r') {
    r = open_file(name, plus ? 2 : 0);
  } else if (kind == 'w') {
    r = create_file(name, 0);
  } else {
    r = open_file(name, plus ? 2 : 1);
    // Only a missing file is created; any other error makes fopen fail, so an existing file is not
    // replaced.
    if (r.carry && r.ax == kFileNotFound) r = create_file(name, 0);
  }
  if (r.carry) return nullptr;
  auto* f = new FILE;
  f->handle = r.ax;
  f->text = !binary;
  f->readable = kind == 'r' || plus;
  f->writable = kind != 'r' || plus;
  f->append = kind == 'a';
  return f;
}

int fclose(FILE* stream) {
  if (stream == nullptr) return kEof;
  // Nothing needs flushing, as writes are not buffered. The stream is freed even when closing the
  // handle fails.
  Result r = close_handle(stream->handle);
  delete stream;
  return r.carry ? kEof : 0;
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream) {
  if (stream == nullptr || size == 0 || count == 0 || !stream->readable) return 0;
  std::size_t want = size * count, got = 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (stream->text) {
    while (got < want) {
      int c = stream_getc(stream);
      if (c == kEof) break;
      out[got++] = static_cast<std::uint8_t>(c);
    }
    return got / size;
  }
  // Binary reads first use up the buffer, then go directly into the caller's memory. Only whole
  // items are counted: 10 bytes at size 4 answer 2, though all 10 were consumed.
  std::size_t ahead = std::min(want, stream->len - stream->pos);
  std::memcpy(out, stream->buffer + stream->pos, ahead);
  stream->pos += ahead;
  got = ahead;
  while (got < want && !stream->eof) {
    std::size_t chunk = std::min<std::size_t>(want - got, 32768);
    Result r = read_handle(stream->handle, out + got, static_cast<std::uint16_t>(chunk));
    if (r.carry || r.ax == 0) {
      stream->eof = true;
      break;
    }
    got += r.ax;
  }
  return got / size;
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, FILE* stream) {
  if (stream == nullptr || size == 0) return 0;
  return stream_write(stream, buffer, size * count) / size;
}

int fgetc(FILE* stream) {
  return stream ? stream_getc(stream) : kEof;
}

char* fgets(char* buffer, int size, FILE* stream) {
  if (stream == nullptr || buffer == nullptr || size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = stream_getc(stream);
    if (c == kEof) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = 0;
  // With size 1 there is room only for the terminator, so the answer is an empty string and not
  // the null that marks the end.
  return n == 0 && size > 1 ? nullptr : buffer;
}

int fputs(const char* text, FILE* stream) {
  if (stream == nullptr || text == nullptr) return kEof;
  std::size_t n = std::strlen(text);
  return stream_write(stream, text, n) == n ? 0 : kEof;
}

int fseek(FILE* stream, long offset, int whence) {
  if (stream == nullptr) return -1;
  if (whence == kSeekCur) {
    // The offset is made absolute while the buffer still exists, because the handle is ahead of
    // the stream. With the handle at 512 and 412 bytes unread, a relative 10 becomes 110.
    offset += ftell(stream);
    whence = kSeekSet;
  }
  stream->pos = stream->len = 0;
  stream->eof = false;
  std::uint32_t p = 0;
  Result r = seek_handle(stream->handle, static_cast<std::uint8_t>(whence),
                         static_cast<std::int32_t>(offset), &p);
  return r.carry ? -1 : 0;
}

long ftell(FILE* stream) {
  if (stream == nullptr) return -1;
  std::uint32_t p = 0;
  if (seek_handle(stream->handle, kSeekCur, 0, &p).carry) return -1;
  return static_cast<long>(p) - static_cast<long>(stream->len - stream->pos);
}

int feof(FILE* stream) {
  return stream && stream->eof ? 1 : 0;
}

int printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  // Flushing shows text at once even when it has no newline.
  std::fflush(stdout);
  return n;
}

}  // namespace dos
