import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../qml/MachineSteps.js" as Steps

// A jog on a probing routine's jog prompt that the controller answers only
// after the user let go: the jog stops and the routine goes on.
ProbingTestCase {
    id: testCase
    name: "ProbingJog"

    OJogAction { id: jogRight; stateMachine: testCase.sm; axis: "x"; direction: 1 }

    function settledX() {
        fence()
        return Mill.gcodeState.mpos.x
    }

    function test_early_release_stops_the_jog_and_keeps_the_routine() {
        prepare({ solids: [scene.box(20, 15, 0, 100, 75, 20)], start: { x: 45.4, y: 40.4, z: 35 }, speed: 1000 })
        sm.probeMaterial(false)
        tryCompare(materialWizard, "opened", true)
        click(materialWizard, "nextButton")
        tryCompare(materialWizard, "currentIndex", 1)
        tryCompare(jogRight, "enabled", true)

        var line = "{\"jogx\":" + Mill.posLimits.max.x + "}"
        verify(Sim.command("hold reply to " + line))
        var from = Sim.mark()
        jogRight.hold()
        tryVerify(function() { return Sim.linesSince(from).indexOf(line) >= 0 }, Steps.waitLimit)
        var x = Mill.gcodeState.mpos.x
        tryVerify(function() { return Mill.gcodeState.mpos.x > x + 0.5 }, Steps.waitLimit)
        jogRight.cancel()
        verify(Sim.command("release replies"))

        // Back on the jog prompt, ready for the next jog or Start.
        tryCompare(sm, "canJog", true, Steps.waitLimit)
        verify(sm.probingSomething)
        compare(materialWizard.opened, true)
        compare(materialWizard.currentIndex, 1)
        compare(ctx.gcode.errorMessage, "")
        var stopped = settledX()
        verify(stopped < Mill.posLimits.max.x - 1, "ran on to " + stopped)
        compare(settledX(), stopped)
    }
}
