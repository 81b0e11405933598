import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "MachineSteps.js" as Steps

// The spindle warm-up and the clean-up through the real state machine and
// wizards against the simulator: the exact lines the controller receives,
// the wizards' pages and buttons, cancels and interruptions.
TestCase {
    id: testCase
    name: "WarmupCleanup"
    when: windowShown

    OTheme { id: theme }
    OWarmupWizard { id: warmupWizard }
    OCleanupWizard { id: cleanupWizard }
    OCleanupWizard { id: controlCleanupWizard; objectName: "controlCleanupWizard" }
    OStateMachine {
        id: sm
        warmupUI: warmupWizard
        cleanupUI: cleanupWizard
        cleanupUIcontrol: controlCleanupWizard
    }

    property var pages: []
    property var wizardUnderTest: null
    Connections {
        target: testCase.wizardUnderTest
        function onCurrentIndexChanged() { Steps.recordPage(testCase.pages, testCase.wizardUnderTest.currentIndex) }
        function onOpened() { Steps.recordPage(testCase.pages, testCase.wizardUnderTest.currentIndex) }
    }
    function watch(wizard) {
        pages = []
        wizardUnderTest = wizard
    }

    readonly property var warmupProgram: ["M3S10000", "G4P60", "M3S16000", "G4P120", "M3S22000", "G4P180",
                                          "M3S28000", "G4P240", "M5"]

    function init() {
        Settings.unitsInMM = true
        sm.hardwareIsMk3 = false
        sm.hardwareIsCNC = false
        sm.hardwareIsCompact = false
        sm.controlOpen = false
        Mill.gcodeState.errorMessage = ""
    }
    function cleanup() {
        Sim.stop()
        tryCompare(sm, "connected", false, Steps.waitLimit)
        warmupWizard.close()
        cleanupWizard.close()
        controlCleanupWizard.close()
    }

    function waitFor(condition, timeout) { Steps.waitFor(testCase, sm, condition, timeout) }
    function xy(x, y) { return "G53G00X" + x.toFixed(3) + "Y" + y.toFixed(3) }
    // The warm-up program as the controller got it (its comment stays
    // behind): after the move there has ended, up to its program pause.
    function programLines(lines, rapid) {
        var moved = lines.indexOf(rapid)
        var start = lines.findIndex(function(l, i) { return i > moved && l.indexOf("M100(") === 0 })
        if (moved < 0 || start < 0) return []
        var stop = lines.findIndex(function(l, i) { return i > start && Steps.isProgramStop(l) })
        return lines.slice(start + 1, stop < 0 ? lines.length : stop)
                    .filter(function(l) { return l.indexOf("real-time") !== 0 })
    }
    function startWarmupUntilSpindleRuns() {
        sm.runWarmup()
        tryCompare(warmupWizard, "visible", true)
        compare(warmupWizard.currentIndex, 0)
        warmupWizard.startClicked()
        waitFor(function() { return warmupWizard.currentIndex === 2 })
    }

    // The whole routine (its ten minutes sped up a hundredfold): to the
    // middle of X, the ten lines, and back to where the spindle stood.
    function test_warmupRunsItsProgramAndReturns() {
        Steps.startMachine(testCase, sm, { type: 5, speed: 100 })
        Steps.moveTo(testCase, 30, 40)
        var limits = Mill.posLimits
        watch(warmupWizard)
        var from = Sim.mark()
        sm.runWarmup()
        tryCompare(warmupWizard, "visible", true)
        compare(sm.warmingUp, true)
        compare(warmupWizard.title, "WARMUP CYCLE")
        compare(warmupWizard.closeButtonVisible, false)
        verify(warmupWizard.shows(warmupWizard.startButton) && warmupWizard.shows(warmupWizard.cancelButton))
        warmupWizard.startClicked()
        waitFor(function() { return warmupWizard.currentIndex === 2 })
        // The spindle run can be stopped from the dialog.
        compare(warmupWizard.pageButtons, warmupWizard.cancelButton)
        waitFor(function() { return sm.idle }, 60000)
        compare(warmupWizard.visible, false)
        compare(pages, [0, 1, 2, 3])

        var lines = Steps.linesUpToFence(testCase, from)
        compare(programLines(lines, "G53G00X" + (limits.max.x / 2).toFixed(3)), warmupProgram, lines.join(" | "))
        compare(Steps.motionLines(lines), ["G53G00Z0", "G53G00X" + (limits.max.x / 2).toFixed(3),
                                           "G53G00Z0", xy(30, 40)])
        verify(Steps.near(Mill.gcodeState.mpos.x, 30) && Steps.near(Mill.gcodeState.mpos.y, 40))
        compare(Mill.gcodeState.spindleMode, OGCodeState.SpindleOff)
    }

    // Esc (the machine's cancel) while the spindle runs: the queue is
    // flushed, the spindle stopped, and after 500 ms the spindle returns.
    function test_cancelWhileSpindleRunsStopsItAndReturns() {
        Steps.startMachine(testCase, sm, { type: 5, speed: 1000 })
        Steps.moveTo(testCase, 20, 10)
        verify(Sim.command("speed 1"))
        watch(warmupWizard)
        var from = Sim.mark()
        startWarmupUntilSpindleRuns()
        waitFor(function() { return Sim.linesSince(from).indexOf("G4P60") >= 0 })
        tryCompare(Mill.gcodeState, "spindleMode", OGCodeState.SpindleCW, Steps.waitLimit)
        compare(warmupWizard.pageButtons, warmupWizard.cancelButton)
        verify(Sim.command("speed 1000"))
        var cancelledAt = Sim.mark()
        sm.cancel()
        compare(warmupWizard.currentIndex, 4)
        compare(warmupWizard.currentPage.children[0].text, "Warm-up cancelled. Restoring spindle position.")
        waitFor(function() { return sm.idle })
        compare(warmupWizard.visible, false)
        compare(pages, [0, 1, 2, 4])

        var after = Steps.linesUpToFence(testCase, cancelledAt)
        // Nothing of the program after the cancel: its rest was flushed.
        compare(after.filter(function(l) { return /^(M3S|G4)/.test(l) }), [], after.join(" | "))
        var stop = after.indexOf("M5")
        verify(stop >= 0, after.join(" | "))
        compare(Steps.motionLines(after.slice(stop)), ["G53G0Z0", "G53G00Z0", xy(20, 10)])
        compare(Mill.gcodeState.spindleMode, OGCodeState.SpindleOff)
        verify(Steps.near(Mill.gcodeState.mpos.x, 20) && Steps.near(Mill.gcodeState.mpos.y, 10))
    }

    // The emergency stop or the cable while the spindle runs: the routine is
    // left, the spindle stopped, and the wizard stays to say why.
    function test_emergencyStopAndUnplugDuringWarmup_data() {
        return [
            { tag: "emergency stop", command: "estop pressed", reason: "estop",
              text: "Warm-up cancelled: the emergency stop was pressed." },
            { tag: "unplugged", command: "unplug", reason: "disconnected",
              text: "Warm-up cancelled: the machine was disconnected." }
        ]
    }
    function test_emergencyStopAndUnplugDuringWarmup(data) {
        Steps.startMachine(testCase, sm, { type: 5, speed: 1000 })
        verify(Sim.command("speed 1"))
        var from = Sim.mark()
        startWarmupUntilSpindleRuns()
        waitFor(function() { return Sim.linesSince(from).indexOf("G4P60") >= 0 })
        var before = Sim.mark()
        verify(Sim.command(data.command))
        tryCompare(sm, "warmingUp", false, Steps.waitLimit)
        compare(warmupWizard.visible, true)
        compare(warmupWizard.interruption, data.reason)
        compare(warmupWizard.currentIndex, 5)
        var text = findChild(warmupWizard, "warmupInterruptedText").text
        verify(text.indexOf(data.text) === 0, text)
        verify(warmupWizard.shows(warmupWizard.okButton))
        if (data.command === "estop pressed") {
            // The cancel's stop, queued behind the emergency stop's own lines.
            tryVerify(function() { return Sim.linesSince(before).indexOf("M5") >= 0 }, Steps.waitLimit,
                      Sim.linesSince(before).join(" | "))
            var after = Steps.linesUpToFence(testCase, before)
            // No move while the emergency stop is down. Program lines already
            // on their way may still arrive, but none after the queue flush.
            compare(after.filter(function(l) { return /^(G53|G0)/.test(l) }), [], after.join(" | "))
            var flush = after.indexOf("real-time 0x04")
            verify(flush >= 0, after.join(" | "))
            compare(after.slice(flush).filter(function(l) { return /^(M3S|G4)/.test(l) }), [], after.join(" | "))
            tryCompare(Mill.gcodeState, "spindleMode", OGCodeState.SpindleOff, Steps.waitLimit)
        }
        warmupWizard.accept()
        tryCompare(warmupWizard, "visible", false)
    }

    // The clean-up's second position: the larger CNC models keep the pallet
    // 42 mm before the end of a 200 mm Y travel, the others 5 mm. FINISH on
    // the second prompt skips the spindle-top step; NEXT lowers the spindle
    // to the lowest Z (nothing to touch here) first.
    function test_cleanupPositionsPerModel_data() {
        return [
            { tag: "larger CNC, to the spindle top", cnc: true, mk3: false, compact: false, y: 158, finish: false },
            { tag: "small CNC, FINISH", cnc: true, mk3: false, compact: true, y: 195, finish: true },
            { tag: "Elite CNC, FINISH", cnc: true, mk3: true, compact: false, y: 195, finish: true },
            { tag: "circuit-board model, FINISH", cnc: false, mk3: false, compact: false, y: 195, finish: true }
        ]
    }
    function test_cleanupPositionsPerModel(data) {
        // The Elite's travel, here cut to 200 in Y; the model flags are the test's.
        Steps.startMachine(testCase, sm, { type: 6 })
        var saved = Mill.millSetup.posLimits
        var limits = Mill.millSetup.posLimits
        var max = limits.max
        max.y = 200
        limits.max = max
        Mill.millSetup.posLimits = limits
        compare(Mill.posLimits.max.y, 200)
        sm.hardwareIsCNC = data.cnc
        sm.hardwareIsMk3 = data.mk3
        sm.hardwareIsCompact = data.compact
        Steps.moveTo(testCase, 60, 70)
        watch(cleanupWizard)
        var from = Sim.mark()
        sm.runCleanup()
        tryCompare(cleanupWizard, "visible", true)
        compare(cleanupWizard.title, "CLEANUP WIZARD")
        compare(cleanupWizard.currentIndex, 0)
        cleanupWizard.startClicked()
        waitFor(function() { return cleanupWizard.currentIndex === 2 })
        cleanupWizard.nextClicked()
        waitFor(function() { return cleanupWizard.currentIndex === 3 })
        compare(cleanupWizard.shows(cleanupWizard.acceptButton), true)
        compare(findChild(cleanupWizard, "acceptButton").text, "FINISH")
        if (data.finish) {
            cleanupWizard.acceptClicked()
        } else {
            cleanupWizard.nextClicked()
            waitFor(function() { return cleanupWizard.currentIndex === 4 })
            verify(Steps.near(Mill.gcodeState.mpos.z, limits.min.z), "z " + Mill.gcodeState.mpos.z)
            cleanupWizard.nextClicked()
        }
        waitFor(function() { return sm.idle })
        compare(cleanupWizard.visible, false)
        compare(pages, data.finish ? [0, 1, 2, 1, 3, 5] : [0, 1, 2, 1, 3, 1, 4, 5])

        var moves = Steps.motionLines(Steps.linesUpToFence(testCase, from))
        var expected = ["G53G00Z0", xy(limits.min.x, limits.min.y), "G53G00Z0", xy(limits.max.x, data.y)]
        if (!data.finish) expected = expected.concat(["G53G00Z0", xy(limits.max.x / 2, limits.min.y)])
        compare(moves.filter(function(l) { return l.indexOf("G38") !== 0 }),
                expected.concat(["G53G00Z0", xy(60, 70)]))
        var probes = moves.filter(function(l) { return l.indexOf("G38") === 0 })
        compare(probes.length, data.finish ? 0 : 1, probes.join(" | "))
        if (!data.finish) verify(/F500$/.test(probes[0]), probes[0])
        Mill.millSetup.posLimits = saved
    }

    // Contact while the spindle housing goes down counts as the bottom: the
    // third prompt follows with the spindle where it touched.
    function test_contactWhileLoweringGoesToTheThirdPrompt() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: -40, toolLength: 10 })
        var limits = Mill.posLimits
        watch(cleanupWizard)
        sm.runCleanup()
        tryCompare(cleanupWizard, "visible", true)
        cleanupWizard.startClicked()
        waitFor(function() { return cleanupWizard.currentIndex === 2 })
        cleanupWizard.nextClicked()
        waitFor(function() { return cleanupWizard.currentIndex === 3 })
        cleanupWizard.nextClicked()
        waitFor(function() { return cleanupWizard.currentIndex === 4 })
        compare(sm.idle, false)
        // The tool's tip 10 mm below the spindle met the bed's top at -40.
        verify(Steps.near(Mill.gcodeState.mpos.z, -30), "z " + Mill.gcodeState.mpos.z)
        verify(limits.min.z < -30)
        cleanupWizard.nextClicked()
        waitFor(function() { return sm.idle })
        compare(pages, [0, 1, 2, 1, 3, 1, 4, 5])
    }

    // Closing the wizard cancels: it stays on the cancelled page while the
    // spindle returns; a second cancel on the way ends the routine at once.
    function test_cancelThenSecondCancelSkipsTheReturn() {
        Steps.startMachine(testCase, sm, { type: 5, speed: 1000 })
        Steps.moveTo(testCase, 100, 100)
        watch(cleanupWizard)
        sm.runCleanup()
        tryCompare(cleanupWizard, "visible", true)
        cleanupWizard.startClicked()
        waitFor(function() { return cleanupWizard.currentIndex === 2 })
        verify(Sim.command("speed 0.05"))
        var from = Sim.mark()
        cleanupWizard.reject()
        compare(cleanupWizard.visible, true)
        compare(cleanupWizard.currentIndex, 6)
        compare(cleanupWizard.currentPage.children[0].text, "Clean-up cancelled. Restoring spindle position.")
        waitFor(function() { return Sim.linesSince(from).indexOf(xy(100, 100)) >= 0 })
        var lines = Sim.linesSince(from)
        verify(lines.indexOf("M5") >= 0 && lines.indexOf("M5") < lines.indexOf(xy(100, 100)), lines.join(" | "))
        sm.cancel()
        waitFor(function() { return sm.idle })
        compare(cleanupWizard.visible, false)
        Steps.linesUpToFence(testCase, from)
        verify(Mill.gcodeState.mpos.x < 99 && Mill.gcodeState.mpos.y < 99, "stopped on the way back")
        compare(pages, [0, 1, 2, 6])
    }

    // With the control screen open, its copy of the wizard shows the clean-up.
    function test_cleanupShowsOnTheControlScreenWhenItIsOpen() {
        Steps.startMachine(testCase, sm, { type: 5 })
        sm.controlOpen = true
        sm.runCleanup()
        tryCompare(controlCleanupWizard, "visible", true)
        compare(cleanupWizard.visible, false)
        compare(cleanupWizard.stateMachine, null)
        controlCleanupWizard.cancelClicked()
        waitFor(function() { return sm.idle })
        compare(controlCleanupWizard.visible, false)
    }

    // The spindle run shows how far it is and how long is left, and its
    // CANCEL button or Esc (the modal dialog takes the key from the main
    // window) stops the spindle: M5 reaches the controller, nothing of the
    // program follows, and the carriage returns.
    function test_stopFromTheWizardWhileSpindleRuns_data() {
        return [ { tag: "CANCEL button", key: false }, { tag: "Esc", key: true } ]
    }
    function test_stopFromTheWizardWhileSpindleRuns(data) {
        Steps.startMachine(testCase, sm, { type: 5, speed: 1000 })
        Steps.moveTo(testCase, 20, 10)
        verify(Sim.command("speed 1"))
        watch(warmupWizard)
        var from = Sim.mark()
        startWarmupUntilSpindleRuns()
        waitFor(function() { return Sim.linesSince(from).indexOf("G4P60") >= 0 })
        tryCompare(Mill.gcodeState, "spindleMode", OGCodeState.SpindleCW, Steps.waitLimit)

        var timeLeft = findChild(warmupWizard, "warmupTimeLeft")
        tryVerify(function() { return /^About (10:00|9:[0-5]\d) left$/.test(timeLeft.text) }, 5000, timeLeft.text)
        var progress = findChild(warmupWizard, "warmupProgress")
        compare(progress.to, 600)
        verify(progress.value >= 0 && progress.value < 60, progress.value)

        verify(Sim.command("speed 1000"))
        var stoppedAt = Sim.mark()
        if (data.key) {
            keyClick(Qt.Key_Escape)
        } else {
            var cancel = findChild(warmupWizard, "cancelButton")
            verify(cancel.visible)
            mouseClick(cancel)
        }
        compare(warmupWizard.currentIndex, 4)
        waitFor(function() { return sm.idle })
        compare(warmupWizard.visible, false)
        compare(pages, [0, 1, 2, 4])

        var after = Steps.linesUpToFence(testCase, stoppedAt)
        compare(after.filter(function(l) { return /^(M3S|G4)/.test(l) }), [], after.join(" | "))
        var stop = after.indexOf("M5")
        verify(stop >= 0, after.join(" | "))
        compare(Steps.motionLines(after.slice(stop)), ["G53G0Z0", "G53G00Z0", xy(20, 10)])
        compare(Mill.gcodeState.spindleMode, OGCodeState.SpindleOff)
    }
}
