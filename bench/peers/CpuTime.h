#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

namespace tessaryl::bench
{

/** CPU time used so far by the calling thread, in nanoseconds: time spent in other threads and
    processes, and time the thread waits, are not counted. */
inline double threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1.0e9 * (double)now.tv_sec + (double)now.tv_nsec;
}

struct Spread
{
    double median, lowest, highest;
};

/** The median and the range of some measurements; there must be at least one. */
inline Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    const auto median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    return {median, values.front(), values.back()};
}

} // namespace tessaryl::bench
