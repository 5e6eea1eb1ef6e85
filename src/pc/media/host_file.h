// SPDX-License-Identifier: GPL-2.0-or-later
// An open file of a host folder, with the folder's free-space budget.
#pragma once

#include <ctime>

#include "pc/media/host_directory.h"

namespace pc {

class HostFile final : public MediumFile {
 public:
  // refusal: 0 for a file that may be written, else the answer to every write.
  HostFile(int fd, std::shared_ptr<HostDirectory::OpenSize> size,
           std::shared_ptr<HostDirectory::State> state, std::uint16_t refusal)
      : fd_(fd), size_(std::move(size)), state_(std::move(state)), refusal_(refusal) {}
  ~HostFile() override;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::uint32_t size() const override;
  std::uint16_t read(std::uint32_t offset, void* buffer, std::uint32_t count,
                     std::uint32_t* done) override;
  std::uint16_t write(std::uint32_t offset, const void* buffer, std::uint32_t count,
                      std::uint32_t* done) override;
  std::uint16_t truncate(std::uint32_t size) override;

 private:
  int fd_;
  std::shared_ptr<HostDirectory::OpenSize> size_;
  std::shared_ptr<HostDirectory::State> state_;
  std::uint16_t refusal_;
};

// DOS packed date and time of a host time stamp (local time; before 1980 is 1 Jan 1980).
void dos_time_stamp(std::time_t t, std::uint16_t* time, std::uint16_t* date);

}  // namespace pc
