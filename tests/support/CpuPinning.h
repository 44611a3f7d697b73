#pragma once

#include <string>
#include <vector>

namespace pixora {

// Core budgets for processes that a benchmark starts, as if each had a
// machine of its own: cpus [first, first + count) of this one.

// Pins every thread of process `pid`; with `children`, also those of the
// processes it started (which pass the budget on to the ones they start
// later). False when a thread could not be pinned or the process is gone.
bool PinProcess(int pid, int first, int count, bool children = false);
// Pins the calling thread; threads it starts later inherit the budget.
bool PinThisThread(int first, int count);
// The ids of the running processes whose parent is `pid`.
std::vector<int> ChildrenOf(int pid);
// The fields of /proc/PID/stat after the process's name: state (field 3),
// parent (4), ..., user time (14), system time (15). Empty when gone.
std::vector<std::string> ProcessStat(int pid);

} // namespace pixora
