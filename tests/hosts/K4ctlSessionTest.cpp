// A whole k4ctl session on k4sim, as the README shows it: connect, read the camera,
// set values. ReadAllFromCamera alone takes some twenty exchanges.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QJsonValue>

#include "tests/hosts/EndToEnd.h"

namespace {

using k4hosttest::CallLine;
using k4hosttest::EndLine;
using k4hosttest::K4ctlRun;
using k4hosttest::RunK4ctlJson;
using K4ctlSession = k4hosttest::K4ctlOnK4sim;

TEST_F(K4ctlSession, ConnectsReadsTheCameraAndSetsValuesThatReachIt) {
    const K4ctlRun run = RunK4ctlJson({"ComPort=1", "ReadAllFromCamera", "BlackLevel=100",
                                       "UserID=Cell 7", "UserID", "BlackLevel"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), EndLine(6, 0, 0));

    // The link comes up during the first call and is told before that call's line.
    const QJsonObject online{{"in", 0}, {"event", "OnlineStatusChanged"}, {"dispid", 1}};
    const auto onlineAt = std::find(run.lines.begin(), run.lines.end(), online);
    const auto firstCallAt =
        std::find_if(run.lines.begin(), run.lines.end(),
                     [](const QJsonObject& line) { return line.contains("call"); });
    EXPECT_LT(onlineAt, firstCallAt);

    EXPECT_EQ(CallLine(run, 0),
              (QJsonObject{{"i", 0}, {"call", "ComPort=1"}, {"kind", "put"}, {"ok", true}}));
    EXPECT_EQ(CallLine(run, 1), (QJsonObject{{"i", 1},
                                             {"call", "ReadAllFromCamera"},
                                             {"kind", "method"},
                                             {"vt", "VT_I2"},
                                             {"result", 0}}));
    // The UserID getter asks the camera, so the set went over the wire.
    EXPECT_EQ(CallLine(run, 4).value_or(QJsonObject()).value("result"), QJsonValue("Cell 7"));
    EXPECT_EQ(CallLine(run, 5).value_or(QJsonObject()).value("result"), QJsonValue(100));
}

}  // namespace
