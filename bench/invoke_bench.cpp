// The cost of one automation call through Invoke, without camera traffic: a property
// get and a method with two out-parameters. Prints nanoseconds per call; the Python
// benchmark (python_invoke_bench.py) compares its own figures with these.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "module/XVekK4Module.h"
#include "platform/automation/ConsolePrompts.h"

namespace {

using namespace automation;

double NanosecondsPerCall(int calls, const std::function<void()>& call) {
    for (int i = 0; i < calls / 10; ++i)
        call();  // warm up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call();
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 200000;
    ConsolePrompts prompts([](const PromptRecord&) {}, Answer::kNo);
    const auto control = xvekk4::CreateControl(prompts);
    const DispId blackLevel = control->GetIdOfName("BlackLevel");
    const DispId getMinMax = control->GetIdOfName("GetMinMaxBlackLevel");

    const double get =
        NanosecondsPerCall(calls, [&] { control->Invoke(blackLevel, InvokeKind::kPropertyGet); });
    const double method = NanosecondsPerCall(calls, [&] {
        Variant low = std::int16_t{0};
        Variant high = std::int16_t{0};
        control->Invoke(getMinMax, InvokeKind::kMethod,
                        {Argument::ByRef(low), Argument::ByRef(high)});
    });
    std::printf("property_get_ns %.1f\nmethod_call_ns %.1f\n", get, method);
}
