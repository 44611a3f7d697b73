// pixora-bench: every benchmark of the project in one program. Google
// Benchmark reads its own options; --version and unknown options answer as
// the other programs do.
#include "engine/CommandLine.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    const std::string name = pixora::CommandLine::ProgramName(argc > 0 ? argv[0] : nullptr, "pixora-bench");
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::cout << name << ' ' << pixora::CommandLine::Version() << '\n';
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        std::cerr << name << ": unknown option " << argv[1] << "\nUsage: " << name
                  << " [--benchmark_filter=REGEX] [--benchmark_...]; see " << name << " --help\n";
        return pixora::CommandLine::usageError;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
