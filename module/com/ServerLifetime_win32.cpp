/*
 * Keeps two atomic counts, live objects and server locks, and allows unloading when both are zero.
 */
#include "module/com/ServerLifetime_win32.h"

#include <atomic>

namespace xvekk4::com {
namespace {

std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};
HINSTANCE moduleInstance = nullptr;

}  // namespace

void ObjectCreated() noexcept {
    ++liveObjects;
}

void ObjectDestroyed() noexcept {
    --liveObjects;
}

void LockServer(bool lock) noexcept {
    if (lock) {
        ++serverLocks;
        return;
    }
    long locks = serverLocks.load();
    // A failed exchange reloads `locks`, so the test repeats: of two racing unlocks at count 1,
    // one stores 0 and the other stops.
    while (locks > 0 && !serverLocks.compare_exchange_weak(locks, locks - 1)) {
    }
}

bool CanUnloadNow() noexcept {
    return liveObjects.load() == 0 && serverLocks.load() == 0;
}

HINSTANCE ModuleInstance() noexcept {
    return moduleInstance;
}

void SetModuleInstance(HINSTANCE instance) noexcept {
    moduleInstance = instance;
}

}  // namespace xvekk4::com
