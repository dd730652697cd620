/*
 * Runs a camera model behind a pseudo-terminal, with one thread doing the terminal's reading and
 * writing. Received bytes are gathered into lines; each line may pick up a fault, goes to the
 * model if the fault lets it, and leaves an echo and an answer in a queue ordered by due time,
 * which the thread writes out when due. Calls from other threads change the shared state under one
 * mutex and, where the thread must act sooner than planned, wake it through an eventfd. The public
 * class only forwards to the engine.
 */
#include "sim/SimulatedCamera.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "sim/StateFile.h"
#include "sim/UniqueFd.h"

namespace k4sim {
namespace {

using Clock = std::chrono::steady_clock;

// A host that never ends its line must not make us buffer without bound: this much
// is taken as one (overlong) line.
constexpr std::size_t kMaxReceivedLineBytes = 4096;

// Reads errno, so call it directly after the call that failed.
[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Removes the pair only: "SH?\r\n" becomes "SH?", but "SH?\n" keeps its LF, and a line cut at the
// length limit may have no ending at all.
std::string_view WithoutCrLf(std::string_view line) {
    if (line.ends_with("\r\n")) line.remove_suffix(2);
    return line;
}

bool Echoes(EchoMode mode, LineKind kind) {
    switch (mode) {
        case EchoMode::kNone:
            return false;
        case EchoMode::kQueries:
            return kind == LineKind::kQuery;
        case EchoMode::kSets:
            return kind == LineKind::kSet;
        case EchoMode::kBoth:
            return kind != LineKind::kOther;
    }
    return false;
}

// A due time already past gives zero, so that ppoll returns at once; a negative timeout would make
// it fail. 1.5 s becomes 1 s and 500,000,000 ns.
timespec ToTimespec(Clock::duration duration) {
    const auto nanoseconds = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count());
    return timespec{static_cast<time_t>(nanoseconds / 1'000'000'000),
                    static_cast<long>(nanoseconds % 1'000'000'000)};
}

}  // namespace

// The mutex guards the fields from model_ to stopping_. The private methods that touch them expect
// it to be held, except the two setup methods, which run before the thread exists, and Serve,
// which takes it. After construction only the serving thread uses or closes the terminal's
// descriptors.
class SimulatedCamera::Engine {
public:
    explicit Engine(SimulatorOptions options)
        : echo_(options.echo),
          replyDelay_(options.replyDelay),
          paced_(options.paceAt9600Baud),
          recordReceived_(options.recordReceivedLines),
          stateFile_(std::move(options.stateFile)),
          model_(std::move(options.model)) {
        // The state comes first, so a bad state file throws before a terminal is opened. The
        // eventfd must exist before the thread, which polls it from its first round.
        LoadOrCreateState();
        OpenPseudoTerminal();
        wake_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake_) ThrowErrno("eventfd");
        thread_ = std::thread(&Engine::Serve, this);
    }

    ~Engine() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // The flag is set before the wake, so the thread either sees it before it sleeps or finds
        // the eventfd readable. The join must end before the members it uses are destroyed.
        Wake();
        thread_.join();
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Needs no lock: the path is set before the thread starts and does not change, even when the
    // line closes.
    const std::filesystem::path& DevicePath() const { return device_; }

    CameraModel Model() const {
        const std::lock_guard lock(mutex_);
        return model_;
    }

    // An exception from `change` or from saving puts the old model back and reaches the caller.
    // `change` runs with the mutex held, so it must not call methods of this camera that lock it.
    void UpdateModel(const std::function<void(CameraModel&)>& change) {
        const std::lock_guard lock(mutex_);
        CameraModel before = model_;
        try {
            change(model_);
            SaveIfStoredChanged(before);
        } catch (...) {
            model_ = std::move(before);
            throw;
        }
    }

    std::vector<ReceivedLine> ReceivedLines() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }

    void ClearReceived() {
        const std::lock_guard lock(mutex_);
        received_.clear();
    }

    bool WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        // Counts the lines in the log, so clearing it starts the count again. With recording off
        // the log stays empty, and a count above 0 ends in a time-out.
        return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
    }

    void InjectFault(FaultRule rule) {
        // Zero and negative counts are rejected except -1, which is kUntilCleared.
        if (rule.times < 1 && rule.times != FaultRule::kUntilCleared) {
            throw std::invalid_argument("a fault applies once or more, or until cleared");
        }
        if (rule.after < 0) throw std::invalid_argument("a negative count of lines let through");
        const std::lock_guard lock(mutex_);
        faults_.push_back(std::move(rule));
    }

    bool LineClosed() const {
        const std::lock_guard lock(mutex_);
        return lineClosed_;
    }

    void ClearFaults() {
        const std::lock_guard lock(mutex_);
        faults_.clear();
    }

    void SendAfter(std::chrono::milliseconds delay, std::string bytes) {
        const std::lock_guard lock(mutex_);
        Schedule(Clock::now() + delay, Output{std::move(bytes)});
        // The thread may be asleep until a later output or without limit; waking it makes it work
        // out its timeout again.
        Wake();
    }

    void StartTrickle(std::chrono::milliseconds interval, char byte) {
        // With a zero interval the next byte would be due at once every time, and the serving loop
        // would spin.
        if (interval <= std::chrono::milliseconds::zero()) {
            throw std::invalid_argument("a trickle needs a positive interval");
        }
        const std::lock_guard lock(mutex_);
        if (lineClosed_) return;
        trickle_ = Trickle{byte, interval, Clock::now()};
        Wake();
    }

    void StopTrickle() {
        const std::lock_guard lock(mutex_);
        // Bytes already queued still go out. No wake is needed: at worst the thread wakes once
        // with nothing to send.
        trickle_.reset();
    }

    // Only asks for the hang-up, since the serving thread may be polling the descriptor, and waits
    // until that thread has closed it. On a line already closed the wait ends at once.
    void HangUp() {
        std::unique_lock lock(mutex_);
        hangUpRequested_ = true;
        Wake();
        changed_.wait(lock, [&] { return lineClosed_; });
    }

private:
    // Bytes waiting for the line, or the moment to hang up.
    struct Output {
        std::string bytes;
        bool hangUp = false;
    };

    struct Trickle {
        char byte;
        Clock::duration interval;
        Clock::time_point next;
    };

    void LoadOrCreateState() {
        if (stateFile_.empty()) return;
        if (auto stored = LoadStateFile(stateFile_, model_.Stored())) {
            model_.RestoreStored(std::move(*stored));
            // Powers up only after the stored part is restored, so the camera starts from the file
            // and not from the options.
            model_.PowerUp();
        } else {
            SaveStateFile(stateFile_, model_.Stored());
        }
    }

    void OpenPseudoTerminal() {
        int master = -1;
        int slave = -1;
        // No termios given: the slave keeps the kernel's defaults (see the header).
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ThrowErrno("openpty");
        // Handed to their owners before the fcntl calls, so that a throw below leaks neither.
        master_.Reset(master);
        slave_.Reset(slave);
        // The master must not block: the serving thread reads and writes it with the mutex held,
        // and a stalled host would otherwise hold up every locking call.
        const int flags = fcntl(master, F_GETFL);
        if (fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || fcntl(slave, F_SETFD, FD_CLOEXEC) != 0 ||
            flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
            ThrowErrno("fcntl on the pseudo-terminal");
        }
        char name[PATH_MAX] = {};
        if (ptsname_r(master, name, sizeof name) != 0) ThrowErrno("ptsname_r");
        device_ = name;
    }

    // Holds the mutex except while asleep in ppoll. The trickle is fed before transmitting, so a
    // byte that has just come due goes out in the same round.
    void Serve() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (hangUpRequested_) CloseLine();
            const Clock::time_point now = Clock::now();
            FeedTrickle(now);
            Transmit(now);
            WaitForEvents(lock);
        }
    }

    // Sleeps in ppoll until the host writes, the line takes bytes again, the next
    // output is due or an API call wakes us; never spins while idle.
    void WaitForEvents(std::unique_lock<std::mutex>& lock) {
        pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {master_.get(), POLLIN, 0}};
        // Once the line is closed only the eventfd is polled, so that the destructor can still
        // wake the thread.
        const nfds_t count = lineClosed_ ? 1 : 2;
        if (awaitingWritable_) fds[1].events |= POLLOUT;
        timespec timeout{};
        const timespec* timeoutOrForever = nullptr;
        if (const auto wake = NextWake()) {
            timeout = ToTimespec(*wake - Clock::now());
            timeoutOrForever = &timeout;
        }
        lock.unlock();
        const int ready = ppoll(fds, count, timeoutOrForever, nullptr);
        lock.lock();
        // A time-out or an interrupting signal needs no handling here; the next round of Serve
        // looks at the queue again.
        if (ready <= 0) return;
        if (fds[0].revents & POLLIN) {
            std::uint64_t wakeups = 0;
            // Reading resets the counter, however many wakes it gathered. Left unread, it would
            // make every later ppoll return at once.
            [[maybe_unused]] const ssize_t ignored = read(wake_.get(), &wakeups, sizeof wakeups);
        }
        if (count < 2 || lineClosed_) return;
        if (fds[1].revents & POLLOUT) awaitingWritable_ = false;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput(fds[1].revents);
    }

    std::optional<Clock::time_point> NextWake() const {
        std::optional<Clock::time_point> wake;
        // An output waiting for room is already past its due time, so counting it would give a
        // zero timeout and a busy loop. POLLOUT ends that wait instead.
        if (!outputs_.empty() && !awaitingWritable_) wake = SendTime(outputs_.begin()->first);
        if (trickle_) wake = wake ? std::min(*wake, trickle_->next) : trickle_->next;
        return wake;
    }

    // Paced, a byte reaches the host when its last bit is on the line: one byte time
    // after it was due, or after the previous byte, whichever is later.
    Clock::time_point SendTime(Clock::time_point due) const {
        // One byte time is 1,041,666 ns. Two bytes both due at t on an idle line go out at t +
        // 1,041,666 ns and t + 2,083,332 ns.
        return paced_ ? std::max(due, lineFreeAt_) + kByteTimeAt9600Baud : due;
    }

    void ReadInput(short revents) {
        char buffer[4096];
        const ssize_t count = read(master_.get(), buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN) && !(revents & (POLLHUP | POLLERR))) {
            return;
        }
        if (count <= 0) {
            // The pseudo-terminal broke (we hold a slave descriptor, so this is no
            // host closing its port); polling it further would spin.
            CloseLine();
            return;
        }
        const Clock::time_point arrival = Clock::now();
        for (const char byte : std::string_view(buffer, static_cast<std::size_t>(count))) {
            // The partial line outlives this call, so a line split over two reads is joined, and
            // one read may complete several lines.
            partialLine_.push_back(byte);
            if (byte == '\n' || partialLine_.size() >= kMaxReceivedLineBytes) {
                OnLine(std::exchange(partialLine_, {}), arrival);
                if (lineClosed_) return;
            }
        }
    }

    void OnLine(const std::string& raw, Clock::time_point arrival) {
        if (recordReceived_) received_.push_back(ReceivedLine{raw, arrival});
        changed_.notify_all();

        const std::string_view line = WithoutCrLf(raw);
        const Fault fault = TakeFault(line).value_or(Fault{});
        // A fault's count overrides the echo mode both ways: 0 silences an echo the mode asks for,
        // 3 sends three even with EchoMode::kNone.
        const int echoes = fault.echoCount.value_or(Echoes(echo_, ClassifyLine(line)) ? 1 : 0);
        std::string echo;
        for (int i = 0; i < echoes; ++i)
            echo += raw;
        Schedule(arrival, Output{std::move(echo)});

        if (fault.answer == Fault::Answer::kHangUp) {
            // Has the same due time as the echo but is queued after it, so the echo is written
            // first. Output due later is dropped when the line closes.
            Schedule(arrival, Output{{}, true});
            return;
        }
        // Answer may change the model, so it is called only when the fault lets the camera act on
        // the line.
        const auto answer =
            fault.ShapeAnswer(fault.ActsOnLine() ? Answer(line) : std::optional<std::string>());
        // Due times count from each line's own arrival, so answers can overtake one another: with
        // no reply delay, a line made 1000 ms late is answered after a normal line that arrives
        // 100 ms behind it.
        Schedule(arrival + replyDelay_ + fault.lateBy, Output{fault.prefix + answer.value_or("")});
    }

    // The fault of the first rule that matches and lets no more lines through; every
    // matching rule still letting lines through counts this one.
    std::optional<Fault> TakeFault(std::string_view line) {
        auto chosen = faults_.end();
        for (auto rule = faults_.begin(); rule != faults_.end(); ++rule) {
            if (!rule->Matches(line)) continue;
            if (rule->after > 0) {
                // The loop goes on after a rule is chosen so that later rules still count this
                // line. With `after` 2, the first two matching lines take it to 0 and the third
                // gets the fault.
                --rule->after;
            } else if (chosen == faults_.end()) {
                chosen = rule;
            }
        }
        if (chosen == faults_.end()) return std::nullopt;
        // Copied first, because erasing the used-up rule destroys the original.
        Fault fault = chosen->fault;
        if (chosen->times != FaultRule::kUntilCleared && --chosen->times == 0) {
            faults_.erase(chosen);
        }
        return fault;
    }

    // The model's answer. A change that cannot be saved to the state file is undone
    // and refused: the camera did not keep it, so it must not say "COMPLETE".
    std::optional<std::string> Answer(std::string_view line) {
        CameraModel before = model_;
        auto answer = model_.Handle(line);
        try {
            SaveIfStoredChanged(before);
        } catch (const StateFileError& fault) {
            model_ = std::move(before);
            std::fprintf(stderr, "k4sim: %s\n", fault.what());
            return std::string(kRefusalReply);
        }
        return answer;
    }

    void SaveIfStoredChanged(const CameraModel& before) {
        // Compares the stored parts, so a line that leaves them as they were causes no write to
        // the file.
        if (!stateFile_.empty() && model_.Stored() != before.Stored()) {
            SaveStateFile(stateFile_, model_.Stored());
        }
    }

    // Does not wake the thread; callers on other threads must. Empty output is dropped because
    // Transmit would take a write of zero bytes for a full terminal.
    void Schedule(Clock::time_point due, Output output) {
        if (lineClosed_ || (output.bytes.empty() && !output.hangUp)) return;
        outputs_.emplace(due, std::move(output));
    }

    void FeedTrickle(Clock::time_point now) {
        if (!trickle_ || now < trickle_->next) return;
        Schedule(trickle_->next, Output{std::string(1, trickle_->byte)});
        trickle_->next += trickle_->interval;
        // With a 10 ms interval, a byte due at 100 ms and handled at 135 ms moves `next` to 110,
        // which is past, so it becomes 145 and the missed bytes are skipped.
        if (trickle_->next <= now) trickle_->next = now + trickle_->interval;  // no bursts
    }

    // Writes what is due, in order: entries by due time, each one whole before the
    // next, as one transmitter would.
    void Transmit(Clock::time_point now) {
        // A partly written entry stays at the front with its remaining bytes. NextWake uses the
        // same SendTime, so the thread sleeps until the moment this loop stopped for.
        while (!outputs_.empty() && !awaitingWritable_) {
            const auto front = outputs_.begin();
            const Clock::time_point sendTime = SendTime(front->first);
            if (sendTime > now) return;
            Output& output = front->second;
            if (output.hangUp) {
                CloseLine();
                return;
            }
            const ssize_t written =
                write(master_.get(), output.bytes.data(), paced_ ? 1 : output.bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written == 0 || (written < 0 && errno == EAGAIN)) {
                awaitingWritable_ = true;  // the host does not read: wait for room
                return;
            }
            if (written < 0) {
                CloseLine();
                return;
            }
            output.bytes.erase(0, static_cast<std::size_t>(written));
            // Takes the planned time, not the actual one, so that late wake-ups do not add up and
            // slow the line.
            if (paced_) lineFreeAt_ = sendTime;
            if (output.bytes.empty()) outputs_.erase(front);
        }
    }

    // Runs on the serving thread only, with the mutex held, so no descriptor is closed while it is
    // being polled. Nothing reopens the line: lineClosed_ stays true and Schedule drops later
    // output.
    void CloseLine() {
        master_.Reset();
        slave_.Reset();
        outputs_.clear();
        trickle_.reset();
        partialLine_.clear();
        awaitingWritable_ = false;
        hangUpRequested_ = false;
        lineClosed_ = true;
        changed_.notify_all();
    }

    void Wake() const {
        const std::uint64_t one = 1;
        // The eventfd keeps its count, so a wake sent before the thread reaches ppoll is not lost.
        [[maybe_unused]] const ssize_t ignored = write(wake_.get(), &one, sizeof one);
    }

    const EchoMode echo_;
    const std::chrono::milliseconds replyDelay_;
    const bool paced_;
    const bool recordReceived_;
    const std::filesystem::path stateFile_;

    UniqueFd master_;
    UniqueFd slave_;  // held so that a host closing its port is no hang-up for us
    UniqueFd wake_;
    std::filesystem::path device_;

    mutable std::mutex mutex_;
    // Signals both new lines and the closing of the line. WaitForLines and HangUp wait on it for
    // different things, hence notify_all.
    mutable std::condition_variable changed_;
    CameraModel model_;
    std::vector<FaultRule> faults_;
    std::vector<ReceivedLine> received_;
    std::string partialLine_;
    std::multimap<Clock::time_point, Output> outputs_;  // equal times keep their order
    std::optional<Trickle> trickle_;
    // When the last paced byte left the line; the initial epoch value lets the first byte go
    // without extra waiting.
    Clock::time_point lineFreeAt_{};
    bool awaitingWritable_ = false;
    bool hangUpRequested_ = false;
    bool lineClosed_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

SimulatedCamera::SimulatedCamera(SimulatorOptions options)
    : engine_(std::make_unique<Engine>(std::move(options))) {}

// Defined here because unique_ptr needs the complete Engine to destroy it.
SimulatedCamera::~SimulatedCamera() = default;

const std::filesystem::path& SimulatedCamera::DevicePath() const {
    return engine_->DevicePath();
}

CameraModel SimulatedCamera::Model() const {
    return engine_->Model();
}

void SimulatedCamera::UpdateModel(const std::function<void(CameraModel&)>& change) {
    engine_->UpdateModel(change);
}

std::vector<ReceivedLine> SimulatedCamera::ReceivedLines() const {
    return engine_->ReceivedLines();
}

void SimulatedCamera::ClearReceived() {
    engine_->ClearReceived();
}

bool SimulatedCamera::WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
    return engine_->WaitForLines(count, timeout);
}

void SimulatedCamera::InjectFault(std::string match, Fault fault, int times) {
    // The final 0 is `after`: the fault applies from the first matching line.
    engine_->InjectFault(FaultRule{std::move(match), std::move(fault), times, 0});
}

void SimulatedCamera::InjectFault(FaultRule rule) {
    engine_->InjectFault(std::move(rule));
}

bool SimulatedCamera::LineClosed() const {
    return engine_->LineClosed();
}

void SimulatedCamera::ClearFaults() {
    engine_->ClearFaults();
}

void SimulatedCamera::SendAfter(std::chrono::milliseconds delay, std::string bytes) {
    engine_->SendAfter(delay, std::move(bytes));
}

void SimulatedCamera::StartTrickle(std::chrono::milliseconds interval, char byte) {
    engine_->StartTrickle(interval, byte);
}

void SimulatedCamera::StopTrickle() {
    engine_->StopTrickle();
}

void SimulatedCamera::HangUp() {
    engine_->HangUp();
}

}  // namespace k4sim
