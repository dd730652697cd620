// A module with thread-local storage of its own: loaded with dlopen, its block of each
// thread comes from malloc when the thread first touches it, as the control's windows'
// does.
#include <cstdlib>

namespace {
thread_local void* held = nullptr;
}  // namespace

// Keeps a fresh allocation reachable only through the calling thread's block.
extern "C" __attribute__((visibility("default"))) bool HoldInThreadStorage(std::size_t size) {
    held = std::malloc(size);
    return held != nullptr;
}

// Frees what the calling thread's block holds.
extern "C" __attribute__((visibility("default"))) void ReleaseThreadStorage() {
    std::free(held);
    held = nullptr;
}
