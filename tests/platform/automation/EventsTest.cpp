// Events and the stock Error event: order, sinks that change the connections or throw
// while an event is fired, re-entrant calls, cancel-display and the message box.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/ScriptedPrompts.h"
#include "tests/platform/automation/TestHelpers.h"
#include "tests/platform/automation/ToyControl.h"

namespace toy {
namespace {

using automation::Argument;
using automation::ConnectionCookie;
using automation::ErrorEvent;
using automation::InvokeKind;
using automation::StockEvents;
using automation::Variant;
using I2 = std::int16_t;
using I4 = std::int32_t;

// Logs "name:dispid" for each event and "name:error" for each error event, then runs
// the test's reaction.
class RecordingSink : public automation::EventSink {
public:
    // The log is held by reference and shared by the sinks of a test, so its entries show the
    // order of calls across sinks, not just within one. It must outlive them.
    RecordingSink(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}

    // The entry is written before the reaction runs, so it is there even if the reaction throws,
    // and it precedes the entries of events that the reaction fires.
    void OnEvent(DispId dispid) override {
        log_.push_back(name_ + ":" + std::to_string(dispid));
        // A sink without a reaction only logs; calling an empty std::function would throw.
        if (onEvent) onEvent(dispid);
    }
    void OnError(const ErrorEvent& error, bool& cancelDisplay) override {
        log_.push_back(name_ + ":error");
        errors.push_back(error);
        // Taken before the reaction can change the flag, so it shows what the control and the
        // earlier sinks handed over.
        cancelDisplayAtEntry.push_back(cancelDisplay);
        if (onError) onError(cancelDisplay);
    }

    std::function<void(DispId)> onEvent;
    std::function<void(bool& cancelDisplay)> onError;
    std::vector<ErrorEvent> errors;
    std::vector<bool> cancelDisplayAtEntry;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class EventsTest : public testing::Test {
protected:
    // Goes through Invoke as a host would, so the event fires while a dispatch call is still
    // running.
    void SetLevel(I2 value) { control.Invoke(dispid::kLevel, InvokeKind::kPropertyPut, {value}); }
    // Notify fires whichever event id it is given; a ping shows up in the log as ":3", a change of
    // level as ":1".
    void Ping() { control.Invoke(dispid::kNotify, InvokeKind::kMethod, {I4{event::kPinged}}); }
    // GetRange without its out-parameters fires the stock Error event.
    void FireErrorEvent() {
        control.Invoke(dispid::kGetRange, InvokeKind::kMethod,
                       {Argument::Missing(), Argument::Missing()});
    }

    automation::ScriptedPrompts prompts;
    ToyControl control{prompts};
    // Declared before the sinks, which keep a reference to it.
    std::vector<std::string> log;
    RecordingSink a{"a", log};
    RecordingSink b{"b", log};
    RecordingSink c{"c", log};
};

using Log = std::vector<std::string>;

// After b has left, a and c keep their order. The second Disconnect with the same cookie returns
// false: a cookie that is no longer connected is reported, not treated as an error.
TEST_F(EventsTest, EventsReachEverySinkInConnectionOrder) {
    control.Connect(a);
    const ConnectionCookie cookieB = control.Connect(b);
    control.Connect(c);
    SetLevel(1);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "c:1"}));

    EXPECT_TRUE(control.Disconnect(cookieB));
    EXPECT_FALSE(control.Disconnect(cookieB));
    Ping();
    EXPECT_EQ(log, (Log{"a:1", "b:1", "c:1", "a:3", "c:3"}));
}

// Removing a in the middle of the round must not make the round skip b. The first event therefore
// reaches both, and the second only b.
TEST_F(EventsTest, SinkMayDisconnectItselfDuringAnEvent) {
    const ConnectionCookie cookieA = control.Connect(a);
    control.Connect(b);
    a.onEvent = [&](DispId) { control.Disconnect(cookieA); };
    SetLevel(1);
    SetLevel(2);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "b:1"}));
}

// The sink that joins during the first event is left out of that round and gets "c:1" only from
// the second. The reaction clears itself, so c is connected just once.
TEST_F(EventsTest, SinkConnectedDuringAnEventGetsTheNextOne) {
    control.Connect(a);
    control.Connect(b);
    a.onEvent = [&](DispId) {
        control.Connect(c);
        a.onEvent = nullptr;
    };
    SetLevel(1);
    SetLevel(2);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "a:1", "b:1", "c:1"}));
}

// The doomed sink sits between a and c and is gone before its turn. The control must look at the
// current connections before each call: working from a plain copy made at the start would call a
// destroyed object.
TEST_F(EventsTest, SinkDisconnectedAndDestroyedByAnotherIsNotCalled) {
    auto doomed = std::make_unique<RecordingSink>("doomed", log);
    control.Connect(a);
    const ConnectionCookie doomedCookie = control.Connect(*doomed);
    control.Connect(c);
    a.onEvent = [&](DispId) {
        control.Disconnect(doomedCookie);
        doomed.reset();
    };
    SetLevel(1);
    EXPECT_EQ(log, (Log{"a:1", "c:1"}));
}

// One sink throws a standard exception and the other an int, so catching std::exception alone
// would not be enough.
TEST_F(EventsTest, ThrowingSinksNeitherStopTheOthersNorReachTheCaller) {
    control.Connect(a);
    control.Connect(b);
    control.Connect(c);
    a.onEvent = [](DispId) { throw std::runtime_error("host handler failed"); };
    b.onEvent = [](DispId) { throw 7; };
    EXPECT_NO_THROW(SetLevel(5));
    EXPECT_EQ(log, (Log{"a:1", "b:1", "c:1"}));
    // The setter ran past the event to its end.
    EXPECT_TRUE(control.IsModified());
}

// A nested event runs through all sinks before the outer one goes on, hence "b:3" ahead of "b:1".
// The sink reads 42 because SetLevel stores the value before it fires.
TEST_F(EventsTest, SinkMayCallBackIntoTheControlAndFireNestedEvents) {
    control.Connect(a);
    control.Connect(b);
    Variant levelSeen;
    a.onEvent = [&](DispId dispid) {
        // Without this return the nested ping would make the sink ping again, without end.
        if (dispid != event::kLevelChanged) return;
        levelSeen = control.Invoke("Level", InvokeKind::kPropertyGet);
        Ping();
    };
    SetLevel(42);
    EXPECT_EQ(levelSeen, Variant(I2{42}));
    EXPECT_EQ(log, (Log{"a:1", "a:3", "b:3", "b:1"}));
}

// The id of the stock Error event is not among the described events of the toy, so it cannot be
// fired as an ordinary one. The refusal is raised inside the Notify handler and reaches the caller
// as an exception of that handler.
TEST_F(EventsTest, UndescribedEventIsRefusedBeforeAnySinkIsCalled) {
    control.Connect(a);
    const auto error = ErrorOf([&] {
        control.Invoke(dispid::kNotify, InvokeKind::kMethod, {I4{automation::kDispidErrorEvent}});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), automation::kDispEException);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, ErrorEventCarriesNumberStatusSourceAndNoHelpFile) {
    control.Connect(a, StockEvents::kIncluded);
    FireErrorEvent();
    ASSERT_EQ(a.errors.size(), 1u);
    const ErrorEvent& error = a.errors[0];
    EXPECT_EQ(error.number, 380);
    EXPECT_EQ(error.description, "Invalid input parameter (NULL)");
    EXPECT_EQ(error.status, automation::kCtlEInvalidPropertyValue);
    EXPECT_EQ(error.source, kModuleName);
    EXPECT_EQ(error.helpFile, "");
    EXPECT_EQ(error.helpContext, 0u);
    EXPECT_FALSE(a.cancelDisplayAtEntry[0]);
}

// Connect leaves stock events out unless asked. The ordinary event still reaches both sinks, so a
// is connected and was passed over for the error alone.
TEST_F(EventsTest, OnlySinksThatAskedForStockEventsSeeTheErrorEvent) {
    control.Connect(a);
    control.Connect(b, StockEvents::kIncluded);
    FireErrorEvent();
    SetLevel(1);
    EXPECT_TRUE(a.errors.empty());
    EXPECT_EQ(log, (Log{"b:error", "a:1", "b:1"}));
}

// The message box is the fallback that follows the sinks: it appears unless the flag is true once
// they have been called.
TEST_F(EventsTest, MessageBoxShowsUnlessAStockSinkCancelsTheDisplay) {
    const auto cancel = [](bool& cancelDisplay) { cancelDisplay = true; };
    const auto fail = [](bool&) { throw std::runtime_error("sink failed"); };
    struct Case {
        const char* what;
        StockEvents stockA;
        std::function<void(bool&)> reactionA;
        StockEvents stockB;
        std::function<void(bool&)> reactionB;
        bool shown;
    };
    // In the first row both reactions would cancel, but sinks without stock events are never
    // asked, so the message shows. In the third the sink throws before it touches the flag, which
    // stays false and cancels nothing.
    const Case cases[] = {
        {"sinks without stock events", StockEvents::kExcluded, cancel, StockEvents::kExcluded,
         cancel, true},
        {"stock sinks that leave the flag", StockEvents::kIncluded, nullptr, StockEvents::kIncluded,
         nullptr, true},
        {"a stock sink that throws", StockEvents::kIncluded, fail, StockEvents::kIncluded, nullptr,
         true},
        {"the second stock sink cancels", StockEvents::kIncluded, nullptr, StockEvents::kIncluded,
         cancel, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // A new recorder, control and pair of sinks for each case, so that neither prompts nor
        // connections carry over from the case before.
        automation::ScriptedPrompts shown;
        ToyControl fresh(shown);
        RecordingSink first("first", log);
        RecordingSink second("second", log);
        first.onError = testCase.reactionA;
        second.onError = testCase.reactionB;
        fresh.Connect(first, testCase.stockA);
        fresh.Connect(second, testCase.stockB);
        fresh.Invoke(dispid::kGetRange, InvokeKind::kMethod,
                     {Argument::Missing(), Argument::Missing()});
        const std::vector<automation::PromptRecord> expected = {
            {automation::PromptKind::kMessage, "Invalid input parameter (NULL)",
             std::string(kModuleName), std::nullopt}};
        EXPECT_EQ(shown.prompts(),
                  testCase.shown ? expected : std::vector<automation::PromptRecord>{});
    }
}

// One flag is passed along the sinks: a sets it, b finds it true on entry and leaves it, so no
// message appears. A later sink could therefore also take a cancellation back.
TEST_F(EventsTest, LaterStockSinksSeeTheFlagAsEarlierOnesLeftIt) {
    control.Connect(a, StockEvents::kIncluded);
    control.Connect(b, StockEvents::kIncluded);
    a.onError = [](bool& cancelDisplay) { cancelDisplay = true; };
    FireErrorEvent();
    EXPECT_EQ(b.cancelDisplayAtEntry, std::vector<bool>{true});
    EXPECT_TRUE(prompts.prompts().empty());
}

}  // namespace
}  // namespace toy
