import QtQuick 2.11
import QtQuick.Controls 2.4
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"

// Jobs through the real state machine, timeline and dialogs against the
// simulator: the start prompt, the lines the controller receives, the
// mid-job tool change, warnings, interrupts, the end of the job and the
// overrides.
TestCase {
    id: testCase
    name: "RunJob"
    when: windowShown

    // The circuit-board model (type 5): manual tool changes, short tools.
    readonly property real toolLength: 10
    readonly property real bedTop: -40

    OTheme { id: theme }
    OToolInstallWizard { id: wizard }
    OMessageDialog {
        id: confirmDialog
        title: "Start milling?"
        text: "Milling will pause and prompt you to change the tool when necessary."
        standardButtons: Dialog.Ok | Dialog.Cancel
    }
    OMillingJobStatusDialog {
        id: statusDialog
        stateMachine: sm
        onPaused: sm.pause()
        onResumed: sm.resume()
        onStopped: sm.cancel()
    }
    OJobConfirmationDialog { id: confirmation; stateMachine: sm; wanted: sm.verifyingJob }
    OMessageDialog { id: cleanupDialog; standardButtons: Dialog.Ok | Dialog.Cancel }
    OMessageDialog { id: aaxisDialog; standardButtons: Dialog.Ok | Dialog.Cancel }
    OStateMachine {
        id: sm
        hardwareIsPCB: true
        toolChangeUI: wizard
        confirmDialog: confirmDialog
        jobStatusDialog: statusDialog
        confirmJobUI: confirmation
        queryCleanupDialog: cleanupDialog
        queryAaxisResetDialog: aaxisDialog
    }
    SignalSpy { id: doneSpy; target: Timeline; signalName: "done" }
    SignalSpy { id: toolChangeSpy; target: Mill; signalName: "requestToolChange" }

    property int pausesFrom: 0
    property var plans: []

    // One-off programs end with a program pause; the controller is resumed
    // whenever it rests after one, never while a job holds.
    function resumePauses() {
        if (sm.paused || !Mill.machineState.idle) return
        if (Sim.linesSince(pausesFrom).some(function(l) { return l === "M0" || l === "M00" })) Mill.resume()
    }
    function waitFor(condition, timeout) {
        tryVerify(function() { resumePauses(); return condition() }, timeout || 30000)
    }
    function linesUpToFence(from) {
        var fence = "{\"sr\":\"\"}"
        function fences() { return Sim.linesSince(from).filter(function(l) { return l === fence }).length }
        var before = fences()
        Mill.refreshStatus()
        tryVerify(function() { return fences() > before }, 10000)
        var lines = Sim.linesSince(from)
        return lines.slice(0, lines.lastIndexOf(fence))
    }
    // The job's own lines: its moves, not the machine's rapids and probes.
    function jobLines(lines) {
        return lines.filter(function(l) { return /^N\d+ G0[01] /.test(l) })
    }
    function startMachine(options) {
        verify(Sim.start(options))
        tryCompare(sm, "unhomed", true, 30000)
        pausesFrom = Sim.mark()
        sm.home()
        waitFor(function() { return sm.idle })
    }
    function libraryTool(row) { return OMillToolLibrary.noNullModel.get(row) }
    function loadPlan(file, tools) {
        var plan = Document.importFile(Qt.resolvedUrl("inputs/" + file))
        verify(plan, file)
        for (var i = 0; i < tools.length; ++i) plan.tools.setMapping(i + 1, tools[i])
        plans.push(plan)
        return plan
    }
    // Installs and touches off a tool from idle.
    function installTool(tool) {
        sm.setupTool(tool)
        waitFor(function() { return wizard.currentIndex === 7 })
        wizard.nextClicked()
        waitFor(function() { return wizard.stateMachine.verifyPosition.active })
        wizard.startClicked()
        waitFor(function() { return sm.idle })
        verify(Mill.gcodeState.toolOffset.valid)
    }
    // Through a tool change the job asked for, with the tool it named.
    function changeToolInJob() {
        waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 })
        wizard.nextClicked()
        waitFor(function() { return wizard.stateMachine.verifyPosition.active })
        wizard.startClicked()
    }

    function button(dialog, name) {
        var found = findChild(dialog.footer, name)
        verify(found, name)
        return found
    }
    function ignoreWarning() {
        waitFor(function() { return sm.verifyingJob && confirmation.visible })
        compare(confirmation.title, "ISSUES DETECTED")
        verify(confirmation.text.indexOf("collisions with bed") > 0, confirmation.text)
        compare(button(confirmation, "confirmationCancel").text, "CANCEL")
        compare(button(confirmation, "confirmationChangeTool").text, "CHANGE TOOL")
        button(confirmation, "confirmationIgnore").clicked()
        waitFor(function() { return !sm.verifyingJob })
        compare(confirmation.visible, false)
    }

    function init() {
        doneSpy.clear()
        toolChangeSpy.clear()
        Mill.gcodeState.errorMessage = ""
    }
    function cleanup() {
        Sim.stop()
        tryCompare(sm, "connected", false, 10000)
        plans.forEach(function(p) { Document.removePlan(p) })
        plans = []
        confirmDialog.close()
        cleanupDialog.close()
        aaxisDialog.close()
    }

    function test_twoToolJobRunsEveryLineOnceWithAToolChangeBetween() {
        startMachine({ type: 5, bedZ: bedTop, toolLength: toolLength })
        var t1 = libraryTool(0), t2 = libraryTool(1)
        installTool(t1)
        var plan = loadPlan("two_tools.nc", [t1, t2])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        compare(confirmDialog.text, "Milling will pause and prompt you to change the tool when necessary.")
        confirmDialog.accept()
        tryCompare(statusDialog, "visible", true)
        compare(findChild(statusDialog, "jobFileName").text, plan.name)
        // The plan's toolpaths are flagged: each tool's part waits for the user.
        ignoreWarning()
        changeToolInJob()
        waitFor(function() { return sm.paused })
        compare(toolChangeSpy.count, 1)
        compare(toolChangeSpy.signalArguments[0][0], t2)
        // Held until the user resumes.
        var pauseButton = findChild(statusDialog, "pauseButton")
        compare(pauseButton.text, "RESUME JOB")
        var held = Sim.mark()
        compare(jobLines(linesUpToFence(held)).length, 0)
        compare(sm.paused, true)
        statusDialog.resumed()
        ignoreWarning()
        waitFor(function() { return sm.idle })
        compare(doneSpy.count, 1)
        compare(statusDialog.visible, false)
        var lines = linesUpToFence(from)
        compare(jobLines(lines), [
            "N4 G00 Z5", "N5 G00 X10 Y10", "N6 G01 Z-0.5 F100", "N7 G01 X20 F300", "N8 G00 Z5",
            "N2 G00 X30 Y10", "N3 G01 Z-0.5 F100", "N4 G01 X40 F300", "N5 G00 Z5"], lines.join(" | "))
        verify(lines.lastIndexOf("{\"g55\":n}") > lines.lastIndexOf("N5 G00 Z5"))
        compare(findChild(statusDialog, "jobLineCount").text,
                (Mill.gcodeState.lineNumber + Timeline.finishedWorkplanLines) + "/" + Timeline.totalLines)
        verify(Timeline.totalLines > 0)
    }
}
