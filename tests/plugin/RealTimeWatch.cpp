// This file deliberately includes no system header that declares the functions it replaces,
// so that it can define them with plain C linkage.

#include "RealTimeWatch.h"

#include <cerrno>
#include <cstddef>
#include <dlfcn.h>

// Under AddressSanitizer or ThreadSanitizer the allocator and the mutex functions are the
// sanitizer's: replacing malloc would hand the sanitizer's blocks to the C library's free, and
// skipping its mutex interceptor would hide locks from it. There the watch counts allocations
// through the sanitizer's allocation hooks and passes locks on to its interceptor.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define REAL_TIME_WATCH_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define REAL_TIME_WATCH_UNDER_SANITIZER 1
#endif
#endif

namespace
{
thread_local bool watching = false;
thread_local RealTimeWatch::Counts counts;

inline void noteAllocatorCall() noexcept
{
    if (watching)
        ++counts.allocatorCalls;
}

inline void noteMutexLock() noexcept
{
    if (watching)
        ++counts.mutexLocks;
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

#ifdef REAL_TIME_WATCH_UNDER_SANITIZER

extern "C"
{
    int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, std::size_t),
                                                  void (*onRelease)(const volatile void*));
    int __interceptor_pthread_mutex_lock(void* mutex);
}

namespace
{
void onAllocation(const volatile void*, std::size_t) noexcept
{
    noteAllocatorCall();
}

void onRelease(const volatile void* pointer) noexcept
{
    if (pointer != nullptr)
        noteAllocatorCall();
}

// Before main, so that every allocation of the tests passes the hooks.
[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
} // namespace

extern "C" int pthread_mutex_lock(void* mutex)
{
    noteMutexLock();
    return __interceptor_pthread_mutex_lock(mutex);
}

#else

extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    void __libc_free(void*);
}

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

        noteMutexLock();
        return realLock(mutex);
    }
}

#endif
