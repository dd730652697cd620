// The simulated camera on a pseudo-terminal: a host opens DevicePath() as it would
// open the camera's serial port, and one serving thread answers every line the host
// writes through the CameraModel, with the echo, delay, pacing and faults asked for.
//
// The slave side is left as the kernel made it (cooked mode, echo on): a host must
// apply the raw line discipline itself, as it must on a real port, and a host that
// does not sees its own lines and our answers come back garbled.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/CameraModel.h"
#include "sim/Fault.h"

namespace k4sim {

// Which received lines the camera sends back before its answer.
enum class EchoMode { kNone, kQueries, kSets, kBoth };

// At 9600 baud with 8N1 a byte takes 10 bit times.
inline constexpr std::chrono::nanoseconds kByteTimeAt9600Baud{1'000'000'000LL * 10 / 9600};

struct SimulatorOptions {
    // Settings, areas, identity and user ID the camera starts with; a state file that
    // exists replaces the stored part and the camera powers up from it.
    CameraModel model;
    EchoMode echo = EchoMode::kNone;
    std::chrono::milliseconds replyDelay{0};  // between receiving a line and answering
    bool paceAt9600Baud = false;  // send one byte per kByteTimeAt9600Baud, not all at once
    // Where the stored state lives; empty: nothing outlives the camera. Created when
    // missing, rewritten whenever a set changes it.
    std::filesystem::path stateFile;
    bool recordReceivedLines = true;  // a long-running program turns the log off
};

struct ReceivedLine {
    std::string bytes;                              // as the host sent them, CR LF included
    std::chrono::steady_clock::time_point arrival;  // when the line's LF came in
};

class SimulatedCamera {
public:
    // Opens the pseudo-terminal and starts serving. Throws std::system_error when no
    // pseudo-terminal can be had, StateFileError for a state file that cannot be
    // read, parsed or created.
    explicit SimulatedCamera(SimulatorOptions options = {});
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    // The slave device, e.g. /dev/pts/7.
    const std::filesystem::path& DevicePath() const;

    // A copy of the model, taken under the camera's lock.
    CameraModel Model() const;
    // Runs `change` on the model under the camera's lock, between two lines; a changed
    // stored state is saved to the state file (StateFileError undoes the change).
    void UpdateModel(const std::function<void(CameraModel&)>& change);

    // Every line the host has sent since the start or the last ClearReceived.
    std::vector<ReceivedLine> ReceivedLines() const;
    void ClearReceived();
    // Waits until at least `count` lines have arrived; false on time-out.
    bool WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const;

    // Applies `fault` to the next `times` lines that `match` selects (see FaultRule);
    // rules are tried in the order they were given.
    void InjectFault(std::string match, Fault fault, int times = 1);
    // Adds `rule` as it stands, with its count of lines let through first.
    void InjectFault(FaultRule rule);
    void ClearFaults();

    // Sends `bytes` on its own `delay` from now, as a camera that chatters would.
    void SendAfter(std::chrono::milliseconds delay, std::string bytes);
    // Sends `byte` every `interval` until StopTrickle: a line that never ends.
    void StartTrickle(std::chrono::milliseconds interval, char byte = '.');
    void StopTrickle();

    // Closes the line at once (the master side and our slave descriptor): the host's
    // reads fail from then on. Returns when it is done.
    void HangUp();
    // Whether the line is closed: by HangUp, a hang-up fault or a broken terminal.
    bool LineClosed() const;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace k4sim
