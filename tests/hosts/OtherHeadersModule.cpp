// A control module built from other headers than the host's: its class factory has
// another layout, so a host that used it would crash. Built twice, with an interface
// version of its own (K4_OTHER_INTERFACE_VERSION) and without any, as modules before
// the version existed were.
#include <cstdlib>

extern "C" {

// Whatever a host would do with its class factory, it must never get here.
__attribute__((visibility("default"))) long DllGetClassObject(const void*, const void*, void**) {
    std::abort();
}

#ifdef K4_OTHER_INTERFACE_VERSION
__attribute__((visibility("default"))) const char* XVekK4GetInterfaceVersion() {
    return K4_OTHER_INTERFACE_VERSION;
}
#endif
}
