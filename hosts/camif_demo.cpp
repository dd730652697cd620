// A small program that uses the camera interface CCamIf directly: it connects on a
// port, reads all settings, writes a few single settings and all of them back, and
// prints the command log as the Communication page shows it: newest exchange first.
//
//   camif_demo [port]      (default: COM1)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "camif/CCamIf.h"
#include "platform/process/ProgramStart.h"

namespace {

// Keeps the command log as the Communication page does: each text goes in front,
// and the log is emptied first when it holds more than 10000 characters.
class LoggingCamIf : public CCamIf {
public:
    const std::string& log() const { return log_; }

    void OnControlToolMessage(std::string text) override {
        constexpr std::size_t kLogLimit = 10000;
        if (log_.size() > kLogLimit) log_.clear();
        log_.insert(0, text);
    }

private:
    std::string log_;
};

void Step(const char* what, int result) {
    std::printf("%-34s -> %d\n", what, result);
}

}  // namespace

int main(int argc, char** argv) {
    platform::PrepareProgram();
    const int port = argc > 1 ? std::atoi(argv[1]) : 1;
    LoggingCamIf cam;
    if (cam.Connect(port) != 0) {
        std::fprintf(stderr, "no camera answers on COM%d\n", port);
        return 1;
    }
    Step("ReadAll", cam.ReadAll());
    Step("WriteShutterSpeed(5)  1/500", cam.WriteShutterSpeed(5));
    Step("WriteBlackLevel(100)", cam.WriteBlackLevel(100));
    Step("WriteWhiteClip(300)  out of range", cam.WriteWhiteClip(300));
    Step("WriteWhiteClip(180)", cam.WriteWhiteClip(180));
    Step("WriteUserID(\"Line 3\")", cam.WriteUserID("Line 3"));
    Step("WriteAll", cam.WriteAll());
    std::printf("\nCommand log, newest first:\n%s", cam.log().c_str());
    return 0;
}
