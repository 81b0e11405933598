// The status model fed by the simulated controller over a pseudo-terminal.
#include "link/OMachineCoordinates.h"
#include "link/OTinyGState.h"

#include "SimulatedController.h"
#include "link_test_support.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Hands a received object to the readers in the order the driver does.
void dispatch(OTinyGState& state, const QJsonObject& object) {
  const QJsonObject response = object.value("r").toObject();
  state.parseResponse(response);
  state.parseStatusReport(response.value("sr").toObject());
  state.parseStatusReport(object.value("sr").toObject());
  state.parseProbeReport(object.value("prb").toObject());
  state.parseExceptionReport(object.value("er").toObject());
}

// Reads lines into the model until done() holds; false when time runs out.
bool feedUntil(SimClient& port, OTinyGState& state, const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 5000)
      return false;
    if (const auto line = port.readLine(500))
      dispatch(state, parseObject(*line));
  }
  return true;
}

TEST(StatusEndToEndTest, StatusModelAndCoordinatesFollowAMove) {
  SimulatedController::Options options;
  options.type = 5;
  options.instant = true;
  SimulatedController controller(options);
  ASSERT_TRUE(controller.start()) << controller.errorString().toStdString();
  SimClient port(controller.primaryPort());

  OTinyGState state;
  OMachineCoordinates machinePosition(qvd::MachineCoordinates::unspecified());
  QObject::connect(&state, &OTinyGState::mposChanged, &machinePosition,
                   &OMachineCoordinates::setReported);

  port.send(R"({"sr":{"mpox":true,"mpoy":true,"mpoz":true,"ofsx":true,"ofsy":true,"ofsz":true,)"
            R"("stat":true,"line":true,"coor":true}})"
            "\n");
  ASSERT_TRUE(feedUntil(port, state, [&] { return state.state() >= 0 && state.mpos().hasXyz(); }));
  EXPECT_EQ(state.pos(), state.mpos() - state.ofs());

  port.send("N7 G0 X10 Y5\n");
  ASSERT_TRUE(feedUntil(port, state, [&] {
    return state.mpos().x() == 10 && state.mpos().y() == 5 && state.state() <= 4;
  }));
  EXPECT_EQ(state.lineNumber(), 7);
  EXPECT_EQ(machinePosition.x(), 10.0);
  EXPECT_EQ(machinePosition.y(), 5.0);
  // The work position is derived from the machine position and the offset.
  EXPECT_EQ(state.pos(), state.mpos() - state.ofs());
}

}  // namespace
