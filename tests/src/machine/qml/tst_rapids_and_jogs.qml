import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "MachineSteps.js" as Steps

// Rapids and steps through the real state machine, with the exact lines the
// simulated controller receives.
TestCase {
    id: testCase
    name: "RapidsAndJogs"

    OTheme { id: theme }
    OStateMachine { id: sm }
    OJogAction { id: jogRight; stateMachine: sm; axis: "x"; direction: 1 }
    OJogAction { id: jogDown; stateMachine: sm; axis: "z"; direction: -1 }

    function initTestCase() {
        Steps.startMachine(testCase, sm)
    }
    function cleanupTestCase() { Sim.stop() }
    function init() {
        Settings.unitsInMM = true
        sm.aaxison = false
        sm.hardwareIsMk3 = false
        sm.hardwareIsCNC = false
        sm.hardwareIsCompact = false
        tryCompare(sm, "idle", true, Steps.waitLimit)
    }

    function resumeUntilIdle() { Steps.resumeUntilIdle(testCase, sm) }
    function rapid(start, from) {
        start()
        tryCompare(sm, "idle", false)
        resumeUntilIdle()
        return Steps.motionLines(Steps.linesUpToFence(testCase, from))
    }

    function test_loadingPositionPerModel_data() {
        return [
            // Each row starts away from its target: the row before it ends elsewhere.
            { tag: "small model", cnc: true, mk3: false, compact: true, x: "mpos", dy: 5 },
            { tag: "Bench CNC", cnc: true, mk3: false, compact: false, x: "mpos", dy: 42 },
            { tag: "other", cnc: false, mk3: false, compact: false, x: "mpos", dy: 5 },
            { tag: "Mk3", cnc: true, mk3: true, compact: false, x: "half", dy: 5 }
        ]
    }
    function test_loadingPositionPerModel(data) {
        sm.hardwareIsCNC = data.cnc
        sm.hardwareIsMk3 = data.mk3
        sm.hardwareIsCompact = data.compact
        var limits = Mill.posLimits
        var x = data.x === "half" ? limits.max.x / 2 : Mill.gcodeState.mpos.x
        var from = Sim.mark()
        compare(rapid(sm.startRapidToLoading, from),
                ["G53G00Z0", "G53G00X" + x.toFixed(3) + "Y" + (limits.max.y - data.dy).toFixed(3)])
        // Already there: nothing is sent and the state machine stays idle.
        compare(sm.canRapidToLoading, false)
        from = Sim.mark()
        sm.startRapidToLoading()
        compare(sm.idle, true)
        compare(Steps.motionLines(Steps.linesUpToFence(testCase, from)), [])
    }

    function test_originMoveTurnsTheRotaryAxisToTheWholeTurn_data() {
        return [
            { tag: "359.5", a: 359.5, target: "A0.000" },
            { tag: "360.2", a: 360.2, target: "A360.000" },
            { tag: "-725", a: -725, target: "A-720.000" }
        ]
    }
    function test_originMoveTurnsTheRotaryAxisToTheWholeTurn(data) {
        sm.aaxison = true
        Steps.setA(testCase, data.a)
        var from = Sim.mark()
        var lines = rapid(sm.startRapidToHome, from)
        compare(lines, ["G53G00Z0", "G53G00X0.000Y0.000" + data.target])
    }

    function test_stepsAskForTheStepInMillimetres_data() {
        return [
            { tag: "+X medium in mm", action: "x", mm: true, step: ODocument.MediumStep, delta: 0.1 },
            { tag: "+X medium in inch", action: "x", mm: false, step: ODocument.MediumStep, delta: 0.254 },
            { tag: "+X large in inch", action: "x", mm: false, step: ODocument.LargeStep, delta: 2.54 }
        ]
    }
    function test_stepsAskForTheStepInMillimetres(data) {
        Settings.unitsInMM = data.mm
        Document.stepSize = data.step
        var action = jogRight
        var before = Mill.gcodeState.mpos[data.action]
        verify(action.enabled)
        var from = Sim.mark()
        action.trigger()
        tryCompare(sm, "jogging", true)
        tryCompare(sm, "idle", true, Steps.waitLimit)
        var expected = Math.round((before + data.delta) * 1e6) / 1e6
        compare(Steps.motionLines(Steps.linesUpToFence(testCase, from)),
                ["{\"jog" + data.action + "\":" + expected + "}"])
        tryVerify(function() { return Steps.near(Mill.gcodeState.mpos[data.action], expected) }, Steps.waitLimit)
    }

    function test_stepAtTheLimitIsCutBack() {
        Document.stepSize = ODocument.LargeStep
        var minZ = Mill.posLimits.min.z
        // Down to half a step above the lower limit, then one more step.
        var from = Sim.mark()
        Mill.startJogIncremental("z", minZ + 0.5 - Mill.gcodeState.mpos.z)
        tryVerify(function() { return Steps.near(Mill.gcodeState.mpos.z, minZ + 0.5) }, Steps.waitLimit)
        tryCompare(sm, "idle", true)
        from = Sim.mark()
        jogDown.trigger()
        tryCompare(sm, "idle", true, Steps.waitLimit)
        compare(Steps.motionLines(Steps.linesUpToFence(testCase, from)), ["{\"jogz\":" + minZ + "}"])
        tryVerify(function() { return Steps.near(Mill.gcodeState.mpos.z, minZ) }, Steps.waitLimit)
        jogDown.atLimit = true
        verify(!jogDown.enabled)
    }
}
