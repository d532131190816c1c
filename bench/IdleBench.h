#pragma once

// The idle cost: N prepared instances with no audio running, JUCE's message loop turning, as in
// a host with its transport stopped. Prints the process's CPU time and how often each instance's
// builder thread, and each thread the instances share, woke up. Run as
//   veltrane_bench --idle-instances [instances=100] [seconds=10] [warm-up seconds=8]
// The warm-up lets the parameter trees' timers back off to their idle rate first.
inline constexpr const char* idleInstancesOption = "--idle-instances";

int runIdleInstances (int argc, char** argv);
