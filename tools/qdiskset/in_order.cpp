// SPDX-License-Identifier: GPL-2.0-or-later
// Reports made by a few workers, handed on in the order of the sets.
#include "in_order.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace qdiskset {
namespace {

// Worker threads claim set indexes from a shared counter, make each report outside the lock and
// leave it, or the exception it threw, in the slot of the same index. The calling thread takes the
// slots in index order, so the order of finishing never shows. The mutex m guards the counters,
// the stop flag and the slots; ready wakes the caller, room wakes the workers.
struct Slot {
  std::optional<SetReport> report;
  std::exception_ptr error;
  bool done = false;
};

}  // namespace

void for_each_report(const std::vector<NamedSet>& sets, int jobs,
                     const std::function<void(const NamedSet&, SetReport&)>& use) {
  if (jobs <= 1 || sets.size() <= 1) {
    for (const NamedSet& s : sets) {
      SetReport r = report_of(s);
      use(s, r);
    }
    return;
  }
  const std::size_t ahead = 4 * static_cast<std::size_t>(jobs);  // reports waiting at most
  std::vector<Slot> slots(sets.size());
  std::mutex m;
  std::condition_variable ready, room;
  std::size_t next = 0, used = 0;
  bool stop = false;

  auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(m);
        // With 4 jobs ahead is 16: while used is 0, indexes 0 to 15 can be claimed, and index 16
        // waits until the caller has taken slot 0.
        room.wait(lock, [&] { return stop || next < used + ahead; });
        if (stop || next >= sets.size()) return;
        i = next++;
      }
      Slot done;
      try {
        done.report = report_of(sets[i]);
      } catch (...) {
        done.error = std::current_exception();
      }
      std::lock_guard lock(m);
      slots[i] = std::move(done);
      slots[i].done = true;
      ready.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (int k = 0; k < jobs && static_cast<std::size_t>(k) < sets.size(); ++k)
    workers.emplace_back(work);
  auto finish = [&] {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    room.notify_all();
    for (std::thread& t : workers) t.join();
  };
  try {
    for (std::size_t i = 0; i < sets.size(); ++i) {
      Slot slot;
      {
        std::unique_lock lock(m);
        ready.wait(lock, [&] { return slots[i].done; });
        slot = std::move(slots[i]);
        slots[i] = Slot{};
        used = i + 1;
      }
      room.notify_all();
      if (slot.error) std::rethrow_exception(slot.error);
      use(sets[i], *slot.report);
    }
  } catch (...) {
    // The workers use this function's locals by reference, so they must be joined before the
    // exception leaves it.
    finish();
    throw;
  }
  finish();
}

}  // namespace qdiskset
