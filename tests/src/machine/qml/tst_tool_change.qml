import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "MachineSteps.js" as Steps
import "../../shell/qml_support/UiSteps.js" as Ui

// Tool installation and the changer slots through the real state machine and
// wizards, against a simulator with a bed and a tool of known length: the
// exact lines the controller receives, the wizard's pages and the stored
// tool offset.
TestCase {
    id: testCase
    name: "ToolChange"
    when: windowShown

    // The Elite model (type 6): collet offset -212, so the stops are -160
    // and -110 above its lowest Z of -215; its bed and spoilboard are 23 high.
    readonly property real toolLength: 20.25
    readonly property real bedTop: -200

    OTheme { id: theme }
    OToolInstallWizard { id: wizard }
    OToolMultiWizard { id: multiWizard }
    OStateMachine {
        id: sm
        toolChangeUI: wizard
        toolMultiUI: multiWizard
    }
    OJogAction { id: jogRight; stateMachine: sm; axis: "x"; direction: 1 }
    SignalSpy { id: failedSpy; target: wizard.stateMachine; signalName: "failed" }
    SignalSpy { id: finishedSpy; target: Mill; signalName: "toolChangeFinished" }
    SignalSpy { id: cancelSpy; target: Mill; signalName: "canceled" }

    property var pages: []
    Connections {
        target: wizard
        function onCurrentIndexChanged() { Steps.recordPage(testCase.pages, wizard.currentIndex) }
        function onOpened() { Steps.recordPage(testCase.pages, wizard.currentIndex) }
    }
    Connections {
        target: multiWizard
        function onCurrentIndexChanged() { Steps.recordPage(testCase.pages, multiWizard.currentIndex) }
    }

    // Steps of 1 mm, whatever tests before left.
    function init() {
        Settings.unitsInMM = true
        Document.stepSize = ODocument.LargeStep
    }
    function cleanup() {
        Sim.stop()
        tryCompare(sm, "connected", false, Steps.waitLimit)
    }

    function waitFor(condition, timeout) { Steps.waitFor(testCase, sm, condition, timeout) }
    function libraryTool(row) { return OMillToolLibrary.noNullModel.get(row) }
    function chooseTool(w, row) {
        w.toolPopUpSelection = libraryTool(row)
        return w.toolPopUpSelection
    }

    // From idle with no tool named: to the change position, a tool chosen,
    // jogged over the touch-off spot, touched off in three passes and back.
    function test_installFromIdleTouchesOffAndReturns() {
        Steps.startMachine(testCase, sm, { type: 6, bedZ: bedTop, toolLength: toolLength })
        Steps.moveTo(testCase, 50, 60)
        Mill.millSetup.lastProbePosition = Qt.vector2d(300, 100)
        var limits = Mill.posLimits
        pages = []
        finishedSpy.clear()
        var from = Sim.mark()
        sm.setupTool(null)
        tryCompare(wizard, "visible", true)
        waitFor(function() { return wizard.currentIndex === 2 })
        compare(sm.changingTool, true)
        // Next is refused until a tool is chosen.
        compare(wizard.shows(wizard.nextButton), false)
        wizard.stateMachine.nextButtonPressed()
        wait(0)
        compare(wizard.currentIndex, 2)
        var tool = chooseTool(wizard, 0)
        verify(tool)
        compare(wizard.shows(wizard.nextButton), true)
        wizard.nextClicked()
        waitFor(function() { return wizard.stateMachine.verifyPosition.active })
        compare(wizard.currentIndex, 3)
        compare(wizard.forceMachineControlOpen, true)
        compare(Mill.gcodeState.toolOffset.valid, false)
        // The user jogs the tool 1 mm to the right.
        jogRight.trigger()
        waitFor(function() { return Steps.near(Mill.gcodeState.mpos.x, 301) && !sm.jogging })
        wizard.startClicked()
        waitFor(function() { return sm.idle })
        compare(finishedSpy.count, 1)

        var contact = bedTop + toolLength
        compare(Steps.motionLines(Steps.linesUpToFence(testCase, from)), [
            "G53G00Z0", "G53G00X" + (limits.max.x / 2).toFixed(3),
            "G53G00Z0", "G53G00X300.000Y100.000",
            "{\"jogx\":301}",
            "G38.3Z-110F1500", "G38.3Z-160F300", "G38.3Z-215F100",
            "G53G00Z0", "G53G00X50.000Y60.000"])
        compare(pages, [1, 2, 3, 4, 6])
        compare(wizard.visible, false)
        compare(wizard.forceMachineControlOpen, false)
        // Stored through the machine: contact + fixturing z - spoilboard z.
        var offset = Mill.gcodeState.toolOffset
        verify(offset.valid)
        verify(Steps.near(-offset.value, contact + Mill.millSetup.fixturingOffset.z - Mill.millSetup.spoilboard.size.z),
               "offset " + offset.value)
        compare(Mill.gcodeState.tool, tool)
        verify(Steps.near(Mill.millSetup.lastProbePosition.x, 301) && Steps.near(Mill.millSetup.lastProbePosition.y, 100))
        verify(Steps.near(Mill.gcodeState.mpos.x, 50) && Steps.near(Mill.gcodeState.mpos.y, 60))
    }

    // Nothing under the tool: "Touch-off failed!" and back to verification;
    // a cancel there returns to where the spindle was and reports failure.
    function test_touchOffWithoutContactGoesBackToVerifyThenCancelRestores() {
        Steps.startMachine(testCase, sm, { type: 6, bedZ: -400, toolLength: toolLength })
        Steps.moveTo(testCase, 40, 30)
        Mill.millSetup.lastProbePosition = Qt.vector2d(200, 90)
        failedSpy.clear()
        finishedSpy.clear()
        sm.setupTool(libraryTool(1))
        waitFor(function() { return wizard.currentIndex === 7 })
        verify(wizard.currentPage.children[0].text.indexOf(libraryTool(1).name) > 0)
        wizard.nextClicked()
        waitFor(function() { return wizard.stateMachine.verifyPosition.active })
        var from = Sim.mark()
        wizard.startClicked()
        waitFor(function() { return wizard.stateMachine.touchoffFailed && wizard.stateMachine.verifyPosition.active })
        compare(wizard.currentIndex, 3)
        var text = findChild(wizard, "verifyText").text
        verify(text.indexOf("Touch-off failed! The tool did not contact the bed.") === 0, text)
        compare(Steps.motionLines(Steps.linesUpToFence(testCase, from)), [
            "G38.3Z-110F1500", "G38.3Z-160F300", "G38.3Z-215F100",
            "G53G00Z0", "G53G00X200.000Y90.000"])
        compare(Mill.gcodeState.toolOffset.valid, false)

        from = Sim.mark()
        wizard.cancelClicked()
        waitFor(function() { return sm.idle })
        compare(failedSpy.count, 1)
        compare(finishedSpy.count, 1)
        var all = Steps.linesUpToFence(testCase, from)
        compare(Steps.motionLines(all).slice(-2), ["G53G00Z0", "G53G00X40.000Y30.000"], all.join(" | "))
    }

    // A cancel while the tool moves down stops the machine and goes back to
    // verification; a second cancel during the return skips the return.
    function test_cancelDuringTouchOffThenTwiceWhileReturning() {
        // Homing goes fast, the touch-off at the real pace.
        Steps.startMachine(testCase, sm, { type: 6, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        Mill.millSetup.lastProbePosition = Qt.vector2d(20, 20)
        failedSpy.clear()
        sm.setupTool(libraryTool(0))
        waitFor(function() { return wizard.currentIndex === 7 }, 60000)
        wizard.nextClicked()
        waitFor(function() { return wizard.stateMachine.verifyPosition.active }, 60000)
        verify(Sim.command("speed 1"))
        var from = Sim.mark()
        cancelSpy.clear()
        wizard.startClicked()
        // The fast pass takes seconds at this pace.
        waitFor(function() { return Sim.linesSince(from).some(function(l) { return l.indexOf("G38.3") === 0 }) })
        compare(wizard.currentIndex, 4)
        wizard.cancelClicked()
        tryCompare(cancelSpy, "count", 1)
        waitFor(function() { return wizard.stateMachine.verifyPosition.active }, 60000)
        compare(wizard.currentIndex, 3)
        compare(wizard.stateMachine.touchoffFailed, false)

        // Back toward the start (0, 0) slowly, and a second cancel on the way.
        verify(Sim.command("speed 0.05"))
        from = Sim.mark()
        wizard.cancelClicked()
        waitFor(function() { return Sim.linesSince(from).indexOf("G53G00X0.000Y0.000") >= 0 })
        compare(wizard.currentIndex, 5)
        sm.cancel()
        waitFor(function() { return sm.idle })
        compare(failedSpy.count, 1)
        Steps.linesUpToFence(testCase, from)
        verify(Mill.gcodeState.mpos.x > 1 && Mill.gcodeState.mpos.y > 1, "stopped on the way back")
    }

    // The changer slots: the slot field takes 1 to 8 only, each touch-off
    // fills its slot, and after slot 8 the sequence ends by itself.
    function test_changerSlotsEndAfterSlotEight() {
        Steps.startMachine(testCase, sm, { type: 6, bedZ: bedTop, toolLength: toolLength })
        pages = []
        sm.setupToolMulti(null)
        tryCompare(multiWizard, "visible", true)
        waitFor(function() { return multiWizard.currentIndex === 2 })
        compare(multiWizard.title, "ATC TOOL INSTALL")
        var field = findChild(multiWizard, "slotField")
        var table = [{ text: "0", ok: false }, { text: "9", ok: false }, { text: "8", ok: true },
                     { text: "1", ok: true }, { text: "12", ok: false }]
        table.forEach(function(row) {
            field.text = row.text
            compare(field.acceptableInput, row.ok, row.text)
        })
        // An entry the field refuses falls back to the slot when editing ends.
        field.text = "9"
        multiWizard.commitSlot()
        compare(field.text, "1")
        compare(multiWizard.stateMachine.whichSlot, 1)

        // Slot 7 first, then slot 8 ends it.
        field.text = "7"
        var first = chooseTool(multiWizard, 0)
        multiWizard.nextClicked()
        compare(multiWizard.stateMachine.whichSlot, 7)
        waitFor(function() { return multiWizard.stateMachine.verifyPosition.active })
        multiWizard.startClicked()
        waitFor(function() { return multiWizard.currentIndex === 8 })
        compare(multiWizard.stateMachine.whichSlot, 8)
        tryVerify(function() { return Mill.getAtcTool(7) === first }, Steps.waitLimit)
        compare(multiWizard.shows(multiWizard.nextButton), true)
        multiWizard.nextClicked()
        waitFor(function() { return multiWizard.currentIndex === 2 })
        compare(multiWizard.toolPopUpSelection, null)
        var second = chooseTool(multiWizard, 1)
        multiWizard.nextClicked()
        waitFor(function() { return multiWizard.stateMachine.verifyPosition.active })
        multiWizard.startClicked()
        waitFor(function() { return sm.idle })
        tryVerify(function() { return Mill.getAtcTool(8) === second }, Steps.waitLimit)
        compare(pages.indexOf(6) > 0, true)
        compare(pages.filter(function(p) { return p === 8 }).length, 1)
    }

    // The emergency stop or the cable while the tool moves down: the change
    // is left, a waiting job is let go, and nothing moves afterwards.
    function test_emergencyStopAndUnplugMidTouchOff_data() {
        return [ { tag: "emergency stop", command: "estop pressed" }, { tag: "unplugged", command: "unplug" } ]
    }
    function test_emergencyStopAndUnplugMidTouchOff(data) {
        Steps.startMachine(testCase, sm, { type: 6, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        sm.setupTool(libraryTool(0))
        waitFor(function() { return wizard.currentIndex === 7 })
        wizard.nextClicked()
        waitFor(function() { return wizard.stateMachine.verifyPosition.active })
        verify(Sim.command("speed 1"))
        var from = Sim.mark()
        finishedSpy.clear()
        wizard.startClicked()
        waitFor(function() { return Sim.linesSince(from).some(function(l) { return l.indexOf("G38.3") === 0 }) })
        verify(Sim.command(data.command))
        tryCompare(sm, "changingTool", false, Steps.waitLimit)
        compare(finishedSpy.count, 1)
        tryCompare(wizard, "visible", false)
        compare(wizard.forceMachineControlOpen, false)
        if (data.command === "unplug") return
        var lines = Steps.linesUpToFence(testCase, Sim.mark())
        compare(lines.filter(function(l) { return /^(G53|G38)/.test(l) }), [])
    }

    // The wizard's own buttons: CANCEL on each step the user works on,
    // BACK from the touch-off spot to the change position (the tool named
    // by then), and CANCEL there returns to where the spindle was.
    function test_backAndCancelButtonsOfTheUserSteps() {
        Steps.startMachine(testCase, sm, { type: 6, bedZ: bedTop, toolLength: toolLength })
        Steps.moveTo(testCase, 50, 60)
        Mill.millSetup.lastProbePosition = Qt.vector2d(300, 100)
        var middle = "G53G00X" + (Mill.posLimits.max.x / 2).toFixed(3)
        failedSpy.clear()
        pages = []
        sm.setupTool(null)
        waitFor(function() { return wizard.currentIndex === 2 })
        verify(wizard.shows(wizard.cancelButton) && !wizard.shows(wizard.backButton))
        var tool = chooseTool(wizard, 0)
        Ui.click(testCase, findChild(wizard.footer, "nextButton"))
        waitFor(function() { return wizard.stateMachine.verifyPosition.active })
        verify(wizard.shows(wizard.startButton) && wizard.shows(wizard.cancelButton))

        var from = Sim.mark()
        Ui.click(testCase, findChild(wizard.footer, "backButton"))
        waitFor(function() { return wizard.currentIndex === 7 })
        verify(wizard.currentPage.children[0].text.indexOf(tool.name) > 0)
        verify(wizard.shows(wizard.nextButton) && wizard.shows(wizard.cancelButton) && !wizard.shows(wizard.backButton))
        compare(Steps.motionLines(Steps.linesUpToFence(testCase, from)), ["G53G00Z0", middle])

        from = Sim.mark()
        Ui.click(testCase, findChild(wizard.footer, "cancelButton"))
        waitFor(function() { return sm.idle })
        compare(failedSpy.count, 1)
        compare(wizard.visible, false)
        compare(pages, [1, 2, 3, 1, 7, 5])
        compare(Steps.motionLines(Steps.linesUpToFence(testCase, from)).slice(-2), ["G53G00Z0", "G53G00X50.000Y60.000"])
        verify(Steps.near(Mill.gcodeState.mpos.x, 50) && Steps.near(Mill.gcodeState.mpos.y, 60))
    }
}
