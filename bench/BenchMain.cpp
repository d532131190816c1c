/*
 * Picks the mode from the first argument: the cold editor-open child (that option alone), the
 * idle-instances run (with its optional numbers), or otherwise Google Benchmark.
 */
#include "EditorBench.h"
#include "IdleBench.h"

#include <benchmark/benchmark.h>

#include <cstring>

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], coldEditorOpenOption) == 0)
        return runColdEditorOpen();
    if (argc >= 2 && std::strcmp (argv[1], idleInstancesOption) == 0)
        return runIdleInstances (argc, argv);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
