// SPDX-License-Identifier: GPL-2.0-or-later
// Checking many sets at once: the reports come back in the order of the sets, whatever order
// the workers finish them in.
#pragma once

#include <functional>
#include <vector>

#include "named_sets.h"

namespace qdiskset {

// Calls use(set, report) for each set in order, the reports made by up to jobs threads
// (1: on this thread, one at a time). At most a few reports a thread wait to be used, so an
// archive of thousands of sets is never held whole. An exception from a report (an input that
// cannot be read) is thrown here when its set's turn comes, after the sets before it were used.
void for_each_report(const std::vector<NamedSet>& sets, int jobs,
                     const std::function<void(const NamedSet&, SetReport&)>& use);

}  // namespace qdiskset
