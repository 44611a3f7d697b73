/*
 * Restricts threads to a range of cpus through sched_setaffinity and finds what to restrict by
 * reading /proc. PinProcess walks a process's task directory and, on request, those of its
 * children, which ChildrenOf finds by comparing the parent id that ProcessStat parses.
 */
#include "tests/support/CpuPinning.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sstream>
#include <string>

namespace pixora {
namespace {

cpu_set_t CpusOf(int first, int count) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    for (int cpu = first; cpu < first + count; ++cpu)
        CPU_SET(cpu, &cpus);
    return cpus;
}

// Gives up at the first thread that is refused; threads handled before it keep the new mask. A
// process that is gone lists no tasks, so pinned stays false.
bool PinTasks(int pid, const cpu_set_t& cpus) {
    std::error_code ec;
    bool pinned = false;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const pid_t tid = std::atoi(task.path().filename().c_str());
        if (sched_setaffinity(tid, sizeof cpus, &cpus) != 0)
            return false;
        pinned = true;
    }
    return pinned;
}

} // namespace

std::vector<std::string> ProcessStat(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // A process that ends between the open and the read fails the read
    // (libstdc++ throws from it whatever the stream's exception mask): it has
    // no figures left.
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
    // The name in parentheses may itself hold spaces or ')', so the split starts after the last
    // one: "42 (a) b) S 7" gives fields[0] "S" and fields[1] "7". Field N of the file is at index
    // N - 3.
    const size_t end = text.rfind(')');
    std::vector<std::string> fields;
    if (end == std::string::npos)
        return fields;
    std::istringstream words(text.substr(end + 1));
    for (std::string word; words >> word;)
        fields.push_back(word);
    return fields;
}

bool PinProcess(int pid, int first, int count, bool children) {
    if (pid <= 0)
        return false;
    const cpu_set_t cpus = CpusOf(first, count);
    // The parent comes before its children are listed: a child that a pinned thread starts
    // afterwards inherits the mask.
    if (!PinTasks(pid, cpus))
        return false;
    if (children) {
        // A child that ended meanwhile needs no budget.
        for (int child : ChildrenOf(pid))
            PinTasks(child, cpus);
    }
    return true;
}

bool PinThisThread(int first, int count) {
    const cpu_set_t cpus = CpusOf(first, count);
    // Pid 0 means the calling thread.
    return sched_setaffinity(0, sizeof cpus, &cpus) == 0;
}

std::vector<int> ChildrenOf(int pid) {
    std::vector<int> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        const int child = std::atoi(name.c_str());
        const std::vector<std::string> fields = ProcessStat(child);
        // A process that ended after it was listed has no fields and is skipped.
        if (fields.size() > 1 && std::atoi(fields[1].c_str()) == pid)
            children.push_back(child);
    }
    return children;
}

} // namespace pixora
