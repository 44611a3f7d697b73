#pragma once

#include <cstdint>

namespace pixora::server {

// The process's limit of open files, which bounds the connections it can
// hold (one descriptor each, on top of the database's own).
class DescriptorLimit {
public:
    // Raises the soft limit to the hard one and logs the figure; returns the
    // soft limit in force afterwards.
    static uint64_t RaiseToHard();
};

} // namespace pixora::server
