// A resource held by another process: a forked child runs `acquire` (open a port,
// say) and keeps what it acquired until this object is destroyed.
#pragma once

#include <functional>

#include <sys/types.h>

namespace k4test {

class HeldByChild {
public:
    explicit HeldByChild(const std::function<bool()>& acquire);
    ~HeldByChild();
    HeldByChild(const HeldByChild&) = delete;
    HeldByChild& operator=(const HeldByChild&) = delete;

    // Whether the child's `acquire` succeeded.
    bool acquired() const { return acquired_; }
    // Lets the child go and waits for it.
    void Release();

private:
    pid_t child_ = -1;
    int releaseFd_ = -1;
    bool acquired_ = false;
};

}  // namespace k4test
