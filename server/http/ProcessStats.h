#pragma once

#include <cstdint>
#include <optional>

namespace pixora::server {

// This process as the kernel counts it (Linux /proc), for the metrics.
struct ProcessStats {
    double cpuSeconds = 0;
    uint64_t residentBytes = 0;
    uint64_t openDescriptors = 0;
    uint64_t maxDescriptors = 0;
    double startTimeSeconds = 0;

    // Empty when /proc cannot be read.
    static std::optional<ProcessStats> Read();
};

} // namespace pixora::server
