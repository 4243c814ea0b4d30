/*
 * Counts the allocations, frees and mutex locks that a function makes on the calling thread.
 * Wrappers around the C and C++ calls raise a counter and pass each call on, and
 * countAllocationsAndLocks reads that counter.
 */
#include "RealTimeWatch.h"

#include <pthread.h>

namespace
{

// One per thread, so calls that other threads make meanwhile don't count, and no lock is needed to
// count.
thread_local int numCalls = 0;

} // namespace

int countAllocationsAndLocks (const std::function<void()>& function)
{
    // Reset only now, after the caller has built the std::function, which may itself allocate.
    numCalls = 0;
    function();
    return numCalls;
}

// The linker's --wrap sends calls here first. Unlike a replaced malloc, that works under the sanitizers too.
#define COUNT_CALLS(Result, name, parameters, arguments)                                                               \
    extern "C" Result __real_##name parameters;                                                                        \
    extern "C" Result __wrap_##name parameters                                                                         \
    {                                                                                                                  \
        ++numCalls;                                                                                                    \
        return __real_##name arguments;                                                                                \
    }

// Each name here needs its own --wrap option, without which its __real_ function doesn't exist and
// linking fails.
COUNT_CALLS (void*, malloc, (size_t size), (size))
COUNT_CALLS (void*, calloc, (size_t count, size_t size), (count, size))
COUNT_CALLS (void*, realloc, (void* block, size_t size), (block, size))
COUNT_CALLS (void, free, (void* block), (block))
COUNT_CALLS (void*, _Znwm, (size_t size), (size)) // operator new
COUNT_CALLS (void*, _Znam, (size_t size), (size)) // operator new[]
COUNT_CALLS (int, pthread_mutex_lock, (pthread_mutex_t * mutex), (mutex))
COUNT_CALLS (int, pthread_mutex_trylock, (pthread_mutex_t * mutex), (mutex))
