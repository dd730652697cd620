// A CCamIf that records every hook call, in order, with its argument, and lets a
// test act from inside a hook (as a host's event handler does).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "camif/CCamIf.h"

namespace k4test {

// The overrides write to `calls` in the order in which CCamIf fires its hooks, so a test can
// compare a whole sequence at once. The using-declarations further down make the parameter set
// public without copying it, so the tests see the values the object itself works with.
class RecordingCamIf : public CCamIf {
public:
    // Hook calls as "OnOnlineStatusChanged(1)", "OnComPortChanged", ...
    std::vector<std::string> calls;
    // The texts handed to OnControlToolMessage, in order.
    std::vector<std::string> messages;
    // Called after each hook has been recorded, with the hook's name.
    std::function<void(const std::string& hook)> onHook;

    // The parameter set, readable by the tests.
    using CCamIf::AGCLevel;
    using CCamIf::BinningIndex;
    using CCamIf::BinningStr;
    using CCamIf::BlackLevel;
    using CCamIf::CameraID;
    using CCamIf::ComPort;
    using CCamIf::EENWEN;
    using CCamIf::EEPROMCurrentArea;
    using CCamIf::FirmwareVersion;
    using CCamIf::GainControl;
    using CCamIf::Gamma;
    using CCamIf::HDSynchronous;
    using CCamIf::ManualGainLevel;
    using CCamIf::ModelName;
    using CCamIf::NoNumber;
    using CCamIf::Online;
    using CCamIf::PartialScanIndex;
    using CCamIf::PartialScanStr;
    using CCamIf::PixelClockOut;
    using CCamIf::ProgrammableExposure;
    using CCamIf::RearPotSelect;
    using CCamIf::Receiving;
    using CCamIf::Sending;
    using CCamIf::ShutterMode;
    using CCamIf::ShutterSpeedIndex;
    using CCamIf::ShutterSpeedStr;
    using CCamIf::Synchronized;
    using CCamIf::SyncSignalOutput;
    using CCamIf::TriggerPolarity;
    using CCamIf::TriggerTypeIndex;
    using CCamIf::TriggerTypeStr;
    using CCamIf::UserID;
    using CCamIf::WENPolarity;
    using CCamIf::WhiteClip;

    // Forgets what was recorded so far.
    void Clear() {
        // Only the recordings go: `onHook` stays installed and the parameter values keep what
        // earlier calls stored.
        calls.clear();
        messages.clear();
    }
    // The recorded calls without the log messages.
    std::vector<std::string> HookCalls() const {
        std::vector<std::string> hooks;
        for (const auto& call : calls) {
            // An exact comparison is enough, because log messages are recorded by name alone.
            // Status hooks keep their argument: of "OnControlToolMessage",
            // "OnOnlineStatusChanged(0)" only the second is returned.
            if (call != "OnControlToolMessage") hooks.push_back(call);
        }
        return hooks;
    }
    std::string AllMessages() const {
        // Joins the texts without a separator, so the line breaks in the result are those the
        // messages bring along.
        std::string all;
        for (const auto& message : messages)
            all += message;
        return all;
    }

    // Records without calling the base class, unlike the three status hooks that follow.
    void OnOnlineStatusChanged(int v) override { Record("OnOnlineStatusChanged", v); }
    void OnSynchronizedStatusChanged(int v) override {
        // The base class goes first, so that a test acting from `onHook` finds its handling
        // already done.
        CCamIf::OnSynchronizedStatusChanged(v);
        Record("OnSynchronizedStatusChanged", v);
    }
    void OnSendingToCamStatusChanged(int v) override {
        CCamIf::OnSendingToCamStatusChanged(v);
        Record("OnSendingToCamStatusChanged", v);
    }
    void OnReceiveFromCamStatusChanged(int v) override {
        CCamIf::OnReceiveFromCamStatusChanged(v);
        Record("OnReceiveFromCamStatusChanged", v);
    }
    void OnControlToolMessage(std::string text) override {
        // The text is stored before Record runs, so a callback for this hook can already read it
        // as the last entry of `messages`.
        messages.push_back(text);
        Record("OnControlToolMessage");
    }

// Defines the override for a hook without arguments. `#hook` turns the name into the recorded
// string, so the two cannot drift apart; the base class version is not called. A hook with a
// parameter needs an override written out by hand.
#define K4TEST_RECORD_HOOK(hook) \
    void hook() override {       \
        Record(#hook);           \
    }
    K4TEST_RECORD_HOOK(OnComPortChanged)
    K4TEST_RECORD_HOOK(OnShutterSpeedChanged)
    K4TEST_RECORD_HOOK(OnTriggerTypeChanged)
    K4TEST_RECORD_HOOK(OnTriggerPolarityChanged)
    K4TEST_RECORD_HOOK(OnWENPolarityChanged)
    K4TEST_RECORD_HOOK(OnEENWENChanged)
    K4TEST_RECORD_HOOK(OnShutterModeChanged)
    K4TEST_RECORD_HOOK(OnProgrammableExposureChanged)
    K4TEST_RECORD_HOOK(OnGainControlChanged)
    K4TEST_RECORD_HOOK(OnHDSynchronousChanged)
    K4TEST_RECORD_HOOK(OnSyncSignalOutputChanged)
    K4TEST_RECORD_HOOK(OnPixelClockOutChanged)
    K4TEST_RECORD_HOOK(OnPartialScanChanged)
    K4TEST_RECORD_HOOK(OnBinningChanged)
    K4TEST_RECORD_HOOK(OnWhiteClipChanged)
    K4TEST_RECORD_HOOK(OnBlackLevelChanged)
    K4TEST_RECORD_HOOK(OnManualGainLevelChanged)
    K4TEST_RECORD_HOOK(OnRearPotSelectChanged)
    K4TEST_RECORD_HOOK(OnGammaChanged)
    K4TEST_RECORD_HOOK(OnAGCLevelChanged)
    K4TEST_RECORD_HOOK(OnUserIDChanged)
    K4TEST_RECORD_HOOK(OnCameraIDChanged)
    K4TEST_RECORD_HOOK(OnModelNameChanged)
    K4TEST_RECORD_HOOK(OnEEPROMCurrentAreaChanged)
#undef K4TEST_RECORD_HOOK

private:
    // The entry is made before the callback runs. If the callback makes the object fire further
    // hooks, their entries therefore follow the one that caused them, and `calls` keeps the true
    // order.
    void Record(const std::string& hook) {
        calls.push_back(hook);
        if (onHook) onHook(hook);
    }
    void Record(const std::string& hook, int argument) {
        calls.push_back(hook + "(" + std::to_string(argument) + ")");
        // The callback gets the bare name, while `calls` holds the argument too: for
        // OnOnlineStatusChanged with 1 it sees "OnOnlineStatusChanged" and the list
        // "OnOnlineStatusChanged(1)". A test that needs the value reads the last entry of `calls`.
        if (onHook) onHook(hook);
    }
};

}  // namespace k4test
