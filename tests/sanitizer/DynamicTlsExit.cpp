// The leak checker of the sanitizer build and a dlopen'ed module's thread-local storage.
// A thread's block of such a module comes from malloc when the thread first touches it;
// as the thread's first allocation of its size it opens a fresh run of the allocator's
// chunks, so it starts 16 bytes into a page, after the chunk's header. The runtime then
// takes the two words before it for a header that gives the block's extent, but they
// are the allocator's own, and the checker crashes on the range they give ("Tracer
// caught signal 11"). The test environment turns that guess off: the block is still
// reached through the C library's own table of blocks, so what it holds is not a leak,
// while a real leak is still found.
//   k4_dynamic_tls_exit MODULE   exits 0 when both hold
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

constexpr std::uintptr_t kScramble = 0x5a5a5a5a5a5a5a5a;

struct Module {
    bool (*hold)(std::size_t);
    void (*release)();
};

int Fail(const char* what) {
    std::fprintf(stderr, "k4_dynamic_tls_exit: %s\n", what);
    return 1;
}

// Whether the checker, run while a thread holds an allocation only through its block of
// the module, finds no leak (and does not crash).
bool NoLeakWhileAThreadHoldsThroughTheModule(const Module& module) {
    std::promise<bool> held;
    std::promise<void> release;
    std::thread holder([&] {
        held.set_value(module.hold(100));
        release.get_future().wait();
        module.release();
    });
    const bool holding = held.get_future().get();
    const bool clean = __lsan_do_recoverable_leak_check() == 0;
    release.set_value();
    holder.join();
    return holding && clean;
}

// Whether the checker finds a block that nothing points to, as far as it can see: it
// comes from a thread that has ended, whose stack and registers the checker no longer
// reads, and its address is kept scrambled, so that it is freed before the check at exit.
bool ALeakIsFound() {
    std::uintptr_t hidden = 0;
    std::thread([&hidden] {
        hidden = reinterpret_cast<std::uintptr_t>(std::malloc(64)) ^ kScramble;
    }).join();
    const bool found = __lsan_do_recoverable_leak_check() != 0;
    std::free(reinterpret_cast<void*>(hidden ^ kScramble));
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: k4_dynamic_tls_exit MODULE");
    void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!handle) return Fail(dlerror());
    const Module module{
        reinterpret_cast<bool (*)(std::size_t)>(dlsym(handle, "HoldInThreadStorage")),
        reinterpret_cast<void (*)()>(dlsym(handle, "ReleaseThreadStorage"))};
    if (!module.hold || !module.release) return Fail("the module lacks its functions");
    if (!NoLeakWhileAThreadHoldsThroughTheModule(module))
        return Fail("what a thread's storage in the module holds was taken for a leak");
    // The report of this leak is expected.
    if (!ALeakIsFound()) return Fail("a real leak went unnoticed");
    return 0;
}
