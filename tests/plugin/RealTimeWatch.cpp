// This file deliberately includes no system header that declares the functions it replaces,
// so that it can define them with plain C linkage.

#include "RealTimeWatch.h"

#include <cerrno>
#include <cstddef>
#include <dlfcn.h>

extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    void __libc_free(void*);
}

namespace
{
thread_local bool watching = false;
thread_local RealTimeWatch::Counts counts;

inline void noteAllocatorCall() noexcept
{
    if (watching)
        ++counts.allocatorCalls;
}
} // namespace

namespace RealTimeWatch
{
void begin() noexcept
{
    counts = {};
    watching = true;
}

Counts end() noexcept
{
    watching = false;
    return counts;
}
} // namespace RealTimeWatch

extern "C"
{
    void* malloc(std::size_t size)
    {
        noteAllocatorCall();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        noteAllocatorCall();
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, std::size_t size)
    {
        noteAllocatorCall();
        return __libc_realloc(pointer, size);
    }

    void free(void* pointer)
    {
        if (pointer != nullptr)
            noteAllocatorCall();
        __libc_free(pointer);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        noteAllocatorCall();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteAllocatorCall();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocatorCall();
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        *result = __libc_memalign(alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    int pthread_mutex_lock(void* mutex)
    {
        // Looked up on first use, without a guarded static: the guard itself may take a mutex.
        using Lock = int (*)(void*);
        static Lock realLock = nullptr;
        if (realLock == nullptr)
            realLock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));

        if (watching)
            ++counts.mutexLocks;
        return realLock(mutex);
    }
}
