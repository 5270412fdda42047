#pragma once
// Test helper: how long a test may still wait for something outside it (a server starting, a
// window coming, a program ending) before it calls that a failure. CTest ends a test process at
// its time-out, Y_TEST_TIMEOUT seconds from its start (cmake/YLibrary.cmake; by hand, without it,
// a wait may last 600 s), so a wait may last until shortly before then: a loaded machine makes a test slow, never
// red, and what never comes still fails with its own reason, with time left to say so and clean
// up. The deadline only decides failure: every wait ends as soon as what it waits for is there.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

// When the process started, as near as it can tell: taken while the executable is loaded.
inline const std::chrono::steady_clock::time_point kYTestProcessStart =
    std::chrono::steady_clock::now();

inline std::chrono::steady_clock::time_point YTestDeadline()
{
    double seconds = 600;
    // Run by hand, no time-out ends the process: each wait may last that long from now.
    auto start = std::chrono::steady_clock::now();
    if (const char* text = std::getenv("Y_TEST_TIMEOUT")) {
        char* end = nullptr;
        const double given = std::strtod(text, &end);
        if (end != text && given > 0) {
            seconds = given;
            start = kYTestProcessStart;
        }
    }
    // Left over for the failure's report, stopping what the test started and the next shard
    // cases' reports.
    const double margin = std::min(30.0, seconds / 10);
    return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds - margin));
}

// Milliseconds until the deadline, 0 once it has passed.
inline int64_t YTestMillisecondsLeft()
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        YTestDeadline() - std::chrono::steady_clock::now());
    return std::max<int64_t>(left.count(), 0);
}

// Whole seconds until the deadline, at least 1: a bound for a program or script the test runs.
inline int YTestSecondsLeft()
{
    return int(std::max<int64_t>(YTestMillisecondsLeft() / 1000, 1));
}
