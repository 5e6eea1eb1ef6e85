// SPDX-License-Identifier: GPL-2.0-or-later
// Helper threads that wait for a job, run it, and say so.
#include "host/helper_threads.h"

#include <pthread.h>

#include <csignal>
#include <system_error>

namespace host {

HelperThreads::HelperThreads(unsigned count) {
#ifndef __EMSCRIPTEN__
  // The helpers take no signal: Ctrl+C must reach the thread that waits for it.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
#endif
  for (unsigned i = 1; i <= count; ++i) {
    try {
      threads_.emplace_back([this, i] { serve(i); });
    } catch (const std::system_error&) {
      break;  // the caller does the share of the threads it could not have
    }
  }
#ifndef __EMSCRIPTEN__
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}

void HelperThreads::run(const std::function<void(unsigned)>& job) {
  std::unique_lock<std::mutex> hold(lock_);
  job_ = &job;
  ++round_;
  busy_ = count();
  hold.unlock();
  wake_.notify_all();
  job(0);
  hold.lock();
  finished_.wait(hold, [this] { return busy_ == 0; });
  job_ = nullptr;
}

void HelperThreads::serve(unsigned index) {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [&] { return round_ != seen; });
    seen = round_;
    const std::function<void(unsigned)>* job = job_;
    hold.unlock();
    (*job)(index);
    hold.lock();
    if (--busy_ == 0) finished_.notify_one();
  }
}

}  // namespace host
