import QtQuick 2.11
import QtTest 1.2
import QtQuick.Window 2.11
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "MachineSteps.js" as Steps

// Continuous jogs held on a jog button, against a simulator whose moves take
// their time: release, the minimum time, the shared wait, a controller that
// does not answer, and the emergency stop, the safety cover or the cable
// mid-jog.
TestCase {
    id: testCase
    name: "ContinuousJogs"
    when: buttons.visible

    OTheme { id: theme }
    OStateMachine { id: sm }
    OJogAction { id: jogRight; stateMachine: sm; axis: "x"; direction: 1 }
    OJogAction { id: jogLeft; stateMachine: sm; axis: "x"; direction: -1 }
    Window {
        id: buttons
        width: 400
        height: 200
        visible: true
        OJogButton {
            id: rightButton
            x: 0; width: 80; height: 80
            longMode: true
            jogAction: jogRight
            sharedDisable: jogRight.explicitDisable || jogLeft.explicitDisable
        }
        OJogButton {
            id: leftButton
            x: 100; width: 80; height: 80
            longMode: true
            jogAction: jogLeft
            sharedDisable: jogRight.explicitDisable || jogLeft.explicitDisable
        }
    }
    SignalSpy { id: canceled; target: Mill; signalName: "canceled" }
    OMachineWarning {
        id: banner
        y: 100
        width: 400
        disconnected: !sm.connected
        initializing: sm.initializing
        windowOut: sm.windowOut
        estop: sm.estop
        stateError: sm.error
        unhomed: !sm.homed || sm.unhomed
    }

    function init() {
        // Homing goes fast, the jogs at the real pace.
        Steps.startMachine(testCase, sm, { speed: 1000 })
        verify(Sim.command("speed 1"))
        tryCompare(jogRight, "enabled", true)
    }
    function cleanup() {
        Sim.stop()
        tryCompare(jogRight, "explicitDisable", false, 5000)
    }

    function jogLines(from) {
        return Sim.linesSince(from).filter(function(l) { return l.indexOf("{\"jog") === 0 })
    }
    function hold(button) {
        var from = Sim.mark()
        mousePress(button)
        tryCompare(sm, "jogging", true)
        tryVerify(function() { return jogLines(from).length === 1 }, Steps.waitLimit)
        compare(jogLines(from), ["{\"jogx\":" + Mill.posLimits.max.x + "}"])
        // Moving: the position follows.
        var x = Mill.gcodeState.mpos.x
        tryVerify(function() { return Mill.gcodeState.mpos.x > x + 0.5 }, Steps.waitLimit)
        return from
    }

    // The machine position once everything sent so far was answered.
    function settledX() {
        var from = Sim.mark()
        Mill.refreshStatus()
        tryVerify(function() { return Sim.linesSince(from).indexOf("{\"sr\":\"\"}") >= 0 }, Steps.waitLimit)
        return Mill.gcodeState.mpos.x
    }

    function test_releaseCancelsAndTheGroupWaits() {
        hold(rightButton)
        mouseRelease(rightButton)
        compare(jogRight.explicitDisable, true)
        verify(!jogLeft.enabled)
        tryCompare(sm, "idle", true, Steps.waitLimit)
        // Both buttons wait together, then come back.
        verify(!leftButton.enabled)
        tryCompare(jogLeft, "enabled", true, 5000)
        compare(jogRight.enabled, true)
        // Stopped short of the limit, and stays there.
        var x = settledX()
        verify(x < Mill.posLimits.max.x - 1)
        compare(settledX(), x)
    }

    function test_quickPressStillStartsAndCancelsAfterTheMinimumTime() {
        var from = Sim.mark()
        canceled.clear()
        mousePress(rightButton)
        mouseRelease(rightButton)
        compare(jogRight.explicitDisable, true)
        compare(rightButton.isHeld, true)
        tryCompare(sm, "jogging", true)
        tryCompare(rightButton, "isHeld", false)
        tryCompare(sm, "idle", true, Steps.waitLimit)
        compare(jogLines(from).length, 1)
        // Cancelled once the minimum time ended, not run on to the limit:
        // stopped short of it, and stays there.
        compare(canceled.count, 1)
        var x = settledX()
        verify(x < Mill.posLimits.max.x - 1, "ran on to " + x)
        compare(settledX(), x)
        tryCompare(jogRight, "explicitDisable", false, 5000)
    }

    function test_noAnswerCancelsAfterTwoSeconds() {
        compare(sm.millUnresponsiveTimeout, 2000)
        verify(Sim.command("stall"))
        canceled.clear()
        var start = Date.now()
        jogRight.hold()
        tryCompare(sm, "jogging", true)
        // The machine is told to stop although nothing answered: once the
        // timeout has passed (its ticks are coarse timers, which may come up
        // to 5 % early), and not long after it (the margin is for a loaded
        // machine, whose turns of the event loop come late).
        tryCompare(canceled, "count", 1, sm.millUnresponsiveTimeout + 5000)
        var waited = Date.now() - start
        verify(waited >= 0.9 * sm.millUnresponsiveTimeout, "cancelled after " + waited + " ms")
        tryCompare(sm, "idle", true, Steps.waitLimit)
        compare(canceled.count, 1)
    }

    function test_interruptionsMidJog_data() {
        return [
            { tag: "emergency stop", command: "estop pressed", text: "Emergency Stop Button Pressed" },
            { tag: "safety cover", command: "cover open", text: "Safety Cover is Open" },
            { tag: "unplugged", command: "unplug", text: "Machine Disconnected" }
        ]
    }
    function test_interruptionsMidJog(data) {
        hold(rightButton)
        verify(Sim.command(data.command))
        tryCompare(banner, "text", data.text, Steps.waitLimit)
        // The motion has stopped: the position stays where it is.
        var unplugged = data.command === "unplug"
        var x = unplugged ? Mill.gcodeState.mpos.x : settledX()
        var from = Sim.mark()
        mouseRelease(rightButton)
        compare(unplugged ? Mill.gcodeState.mpos.x : settledX(), x)
        compare(jogLines(from), [])
    }

    // The controller moves at once but answers the jog only after the
    // button was let go: the release still stops the motion.
    function test_releaseBeforeTheControllerAnswersStopsTheJog() {
        var line = "{\"jogx\":" + Mill.posLimits.max.x + "}"
        verify(Sim.command("hold reply to " + line))
        var from = Sim.mark()
        mousePress(rightButton)
        tryVerify(function() { return jogLines(from).length === 1 }, Steps.waitLimit)
        var x = Mill.gcodeState.mpos.x
        tryVerify(function() { return Mill.gcodeState.mpos.x > x + 0.5 }, Steps.waitLimit)
        canceled.clear()
        mouseRelease(rightButton)
        // The minimum time ends the jog; only then does the answer come.
        tryCompare(rightButton, "isHeld", false)
        verify(Sim.command("release replies"))
        tryCompare(sm, "idle", true, Steps.waitLimit)
        compare(canceled.count, 1)
        var stopped = settledX()
        verify(stopped < Mill.posLimits.max.x - 1, "ran on to " + stopped)
        compare(settledX(), stopped)
    }
}
