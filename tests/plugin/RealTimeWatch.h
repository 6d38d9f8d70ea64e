#pragma once

/** Counts what the calling thread does between begin() and end() that real-time code must not:
    calls into the memory allocator (malloc and friends, which operator new and every framework
    allocation go through) and mutex locks. The counting replaces the C library's entry points
    (under a sanitizer: hooks into the sanitizer's allocator, and its mutex interceptor) for the
    whole test program, but only the watched thread's calls between the two are counted. */
namespace RealTimeWatch
{
struct Counts
{
    long allocatorCalls = 0;
    long mutexLocks = 0;
};

void begin() noexcept;
Counts end() noexcept;
} // namespace RealTimeWatch
