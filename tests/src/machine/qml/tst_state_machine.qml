import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "MachineSteps.js" as Steps

// The machine state machine against the simulated controller: connecting,
// homing, illegal requests and the error state's recovery.
TestCase {
    id: testCase
    name: "StateMachine"

    OTheme { id: theme }
    OStateMachine { id: sm }

    function cleanup() { Sim.stop() }

    function connectUnhomed() {
        verify(Sim.start())
        tryCompare(sm, "connected", true, 30000)
        tryCompare(sm, "unhomed", true, 30000)
        Steps.waitForSetUpEnd(testCase)
    }

    function test_homingSendsItsLinesThenSyncsAndIsHomed() {
        connectUnhomed()
        compare(sm.initializing, false)
        var limits = Mill.posLimits
        var from = Sim.mark()
        sm.home()
        // The program pause at its end holds the completion mark until resumed.
        tryVerify(function() { return Sim.linesSince(from).indexOf("M00") >= 0 }, 30000)
        compare(sm.homed, false)
        Steps.resumeUntilIdle(testCase, sm)
        compare(sm.homed, true)
        var lines = Sim.linesSince(from)
        var start = lines.indexOf("M30")
        verify(start > 0 && lines[start - 1].indexOf("(starting sandbox)") > 0, lines.join("\n"))
        compare(lines.slice(start, start + 5), [
            "M30", "G28.3X" + (limits.max.x + 1).toFixed(3) + "Y" + (limits.max.y + 1).toFixed(3)
                + "Z" + (limits.min.z - 1).toFixed(3),
            "G28.2Z0X0Y0", "S1200", "M00"])
        tryVerify(function() { return Sim.linesSince(from).indexOf("{\"hom\":null}") > start }, Steps.waitLimit)
    }

    function test_homingCancelledGoesBackToUnhomedAndSendsNothingMore() {
        connectUnhomed()
        sm.home()
        tryCompare(sm, "unhomed", false)
        Mill.cancel()
        tryCompare(sm, "unhomed", true, Steps.waitLimit)
        var from = Sim.mark()
        var homing = function(l) { return l.indexOf("G28") >= 0 || l === "{\"hom\":null}" }
        compare(Steps.linesUpToFence(testCase, from).filter(homing), [])
    }

    function test_illegalRequestWhileDisconnectedRecoversAfterFourSeconds() {
        // The state machine starts once the event loop runs; a request
        // before that reaches no state.
        tryCompare(sm, "running", true)
        tryCompare(sm, "connected", false)
        sm.probeCorner()
        compare(sm.error, false)
        sm.home()
        tryCompare(sm, "error", true)
        tryCompare(sm, "error", false, Steps.waitLimit)
        compare(sm.connected, false)
    }

    function homeAndIdle() {
        connectUnhomed()
        sm.home()
        Steps.resumeUntilIdle(testCase, sm)
    }

    function test_cutWithTheSafetyCoverOpenIsAnError() {
        homeAndIdle()
        verify(Sim.command("cover open"))
        tryCompare(sm, "interlock", true, Steps.waitLimit)
        compare(sm.idle, true)
        sm.cut([])
        tryCompare(sm, "error", true)
        compare(sm.runningJob, false)
        verify(Sim.command("cover closed"))
        tryCompare(sm, "error", false, Steps.waitLimit)
        tryCompare(sm, "idle", true, Steps.waitLimit)
    }

    function test_unpluggedMidHomingSendsNothingMore() {
        connectUnhomed()
        var from = Sim.mark()
        sm.home()
        tryVerify(function() { return Sim.linesSince(from).indexOf("M00") >= 0 }, 30000)
        verify(Sim.command("unplug"))
        tryCompare(sm, "connected", false, Steps.waitLimit)
        compare(sm.homed, false)
        compare(Sim.linesSince(from).indexOf("{\"hom\":null}"), -1)
    }
}
