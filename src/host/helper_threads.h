// SPDX-License-Identifier: GPL-2.0-or-later
// A few threads kept for the whole run to share one piece of work with the caller: starting a
// thread costs tens of microseconds on a busy machine, more than the work it would take over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class HelperThreads {
 public:
  // Starts up to count threads (fewer when the system gives fewer).
  explicit HelperThreads(unsigned count);
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;
  // Kept to the process's end: the helpers wait for work until then.
  ~HelperThreads() = delete;

  unsigned count() const { return static_cast<unsigned>(threads_.size()); }
  // Runs job(1) .. job(count()) on the helpers while the caller runs job(0), and returns when
  // every one has returned. One run at a time.
  void run(const std::function<void(unsigned)>& job);

 private:
  void serve(unsigned index);

  std::mutex lock_;
  std::condition_variable wake_, finished_;
  const std::function<void(unsigned)>* job_ = nullptr;
  std::uint64_t round_ = 0;
  unsigned busy_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace host
