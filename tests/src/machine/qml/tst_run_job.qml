import QtQuick 2.11
import QtQuick.Controls 2.4
import QtTest 1.2
import Zentraloq 1.0
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "MachineSteps.js" as Steps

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
    OToolInstallWizard { id: controlWizard; onControlScreen: true }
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
    OJobConfirmationDialog { id: confirmation; stateMachine: sm; wanted: sm.verifyingJob && !sm.jobAtControl }
    OJobConfirmationDialog { id: controlConfirmation; stateMachine: sm; wanted: sm.verifyingJob && sm.jobAtControl }
    OMessageDialog { id: cleanupDialog; standardButtons: Dialog.Ok | Dialog.Cancel }
    OMessageDialog { id: aaxisDialog; standardButtons: Dialog.Ok | Dialog.Cancel }
    OStateMachine {
        id: sm
        hardwareIsPCB: true
        toolChangeUI: wizard
        toolChangeUIcontrol: controlWizard
        confirmDialog: confirmDialog
        jobStatusDialog: statusDialog
        confirmJobUI: confirmation
        confirmJobUIcontrol: controlConfirmation
        queryCleanupDialog: cleanupDialog
        queryAaxisResetDialog: aaxisDialog
    }
    SignalSpy { id: doneSpy; target: Timeline; signalName: "done" }
    SignalSpy { id: toolChangeSpy; target: Mill; signalName: "requestToolChange" }

    property var plans: []

    function waitFor(condition, timeout) { Steps.waitFor(testCase, sm, condition, timeout) }
    // The job's own lines: its moves, not the machine's rapids and probes.
    function jobLines(lines) {
        return lines.filter(function(l) { return /^N\d+ G0[01] /.test(l) })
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
        Mill.gcodeState.notice = ""
    }
    // What the user is told of a job they ended themselves: a notice, and
    // no error of the machine.
    function compareNotice(text) {
        compare(Mill.gcodeState.notice, text)
        compare(Mill.gcodeState.errorMessage, "")
    }
    function cleanup() {
        Sim.stop()
        tryCompare(sm, "connected", false, Steps.waitLimit)
        plans.forEach(function(p) { Document.removePlan(p) })
        plans = []
        // A prompt after this test's job must not open in the next one.
        tryCompare(findChild(sm, "runningJobState").postJobTimer, "running", false, 5000)
        confirmDialog.close()
        cleanupDialog.close()
        aaxisDialog.close()
        sm.controlOpen = false
    }

    function test_twoToolJobRunsEveryLineOnceWithAToolChangeBetween() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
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
        compare(jobLines(Steps.linesUpToFence(testCase, held)).length, 0)
        compare(sm.paused, true)
        // Between the two tools the first tool's lines are done and the
        // controller counts the second's from its start: the bar's text and
        // the count both show the line reached in the whole job.
        var firstToolLines = Timeline.finishedWorkplanLines
        verify(firstToolLines > 0 && firstToolLines < Timeline.totalLines, firstToolLines)
        var heldLine = firstToolLines + Mill.gcodeState.lineNumber
        compare(findChild(statusDialog, "jobLineText").text, "Line " + heldLine)
        compare(findChild(statusDialog, "jobLineCount").text, heldLine + "/" + Timeline.totalLines)
        verify(pauseButton.enabled)
        pauseButton.clicked()
        // The other look, locked for a while after the press.
        compare(pauseButton.text, "PAUSE JOB")
        compare(pauseButton.enabled, false)
        ignoreWarning()
        waitFor(function() { return sm.idle })
        compare(doneSpy.count, 1)
        compare(statusDialog.visible, false)
        var lines = Steps.linesUpToFence(testCase, from)
        compare(jobLines(lines), [
            "N4 G00 Z5", "N5 G00 X10 Y10", "N6 G01 Z-0.5 F100", "N7 G01 X20 F300", "N8 G00 Z5",
            "N2 G00 X30 Y10", "N3 G01 Z-0.5 F100", "N4 G01 X40 F300", "N5 G00 Z5"], lines.join(" | "))
        verify(lines.lastIndexOf("{\"g55\":n}") > lines.lastIndexOf("N5 G00 Z5"))
        var jobLine = Mill.gcodeState.lineNumber + Timeline.finishedWorkplanLines
        compare(findChild(statusDialog, "jobLineText").text, "Line " + jobLine)
        compare(findChild(statusDialog, "jobLineCount").text, jobLine + "/" + Timeline.totalLines)
        verify(Timeline.totalLines > 0)
    }

    // No tool touched off: the prompt says so, and its OK installs the
    // job's first tool before anything of the job is sent; a cancelled
    // install ends the job with nothing sent.
    function test_withoutAToolTheStartInstallsTheFirstTool() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        var t1 = libraryTool(0)
        var plan = loadPlan("two_tools.nc", [t1, libraryTool(1)])
        compare(Mill.gcodeState.toolOffset.valid, false)
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        verify(confirmDialog.text.indexOf("No tool is installed and touched off yet.") === 0, confirmDialog.text)
        verify(confirmDialog.text.indexOf(t1.name) > 0)
        confirmDialog.accept()
        waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 })
        compare(wizard.stateMachine.newToolName, t1.name)
        compare(statusDialog.visible, false)
        wizard.cancelClicked()
        waitFor(function() { return sm.idle })
        var lines = Steps.linesUpToFence(testCase, from)
        compare(jobLines(lines), [])
        compare(lines.filter(function(l) { return l.indexOf("nan") >= 0 || l.indexOf("G10") === 0 }), [])
        compare(statusDialog.visible, false)
        compareNotice("The job did not start: the installation of its first tool was cancelled, so nothing was cut.")
        Mill.clearError()

        // Again, through the install: the job then runs with that tool.
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        changeToolInJob()
        waitFor(function() { return sm.cutting || sm.verifyingJob })
        compare(Mill.gcodeState.tool, t1)
        verify(Mill.gcodeState.toolOffset.valid)
        tryCompare(statusDialog, "visible", true)
        sm.cancel()
        waitFor(function() { return sm.idle })
    }

    // Cancel on the tool change the job asked for ends the job as STOP JOB
    // does, and says so; nothing of the second tool's part is sent.
    function test_cancelAtTheJobsToolChangeStopsItAndSaysSo() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        var t1 = libraryTool(0), t2 = libraryTool(1)
        installTool(t1)
        var plan = loadPlan("two_tools.nc", [t1, t2])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 })
        wizard.cancelClicked()
        waitFor(function() { return sm.idle })
        compare(doneSpy.count, 1)
        compare(statusDialog.visible, false)
        compareNotice("The job was stopped: its tool change was cancelled.")
        var lines = Steps.linesUpToFence(testCase, from)
        compare(jobLines(lines).filter(function(l) { return l.indexOf("X30") >= 0 }), [], lines.join(" | "))
    }

    // The cable pulled at the job's tool change: the job ends with the true
    // message only; the application blames no mistake of its own.
    function test_unpluggedAtTheJobsToolChangeSaysOnlyWhy() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        var t1 = libraryTool(0), t2 = libraryTool(1)
        installTool(t1)
        var plan = loadPlan("two_tools.nc", [t1, t2])
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 })
        verify(Sim.command("unplug"))
        tryCompare(sm, "connected", false, Steps.waitLimit)
        waitFor(function() { return !sm.runningJob })
        compare(sm.error, false)
        verify(Mill.gcodeState.errorMessage.indexOf("unplugged") >= 0, Mill.gcodeState.errorMessage)
    }

    // A job that starts with another tool than the one touched off: its
    // first tool change comes before any line of the job. Ended there, by
    // the wizard's cancel or by STOP JOB in the hold after the change, the
    // job did not start and nothing was cut; ended in the hold after a
    // later change, it was stopped.
    function test_endedAtAToolChangeTheJobSaysWhatWasCut_data() {
        return [
            { tag: "first change cancelled", tools: [1, 0], stopAfterChange: false,
              notice: "The job did not start: the installation of its first tool was cancelled, so nothing was cut." },
            { tag: "stopped after the first change", tools: [1, 0], stopAfterChange: true,
              notice: "The job did not start: it was stopped after its first tool was installed, so nothing was cut." },
            { tag: "stopped after a change mid-job", tools: [0, 1], stopAfterChange: true, warned: true,
              notice: "The job was stopped after its tool change." }
        ]
    }
    function test_endedAtAToolChangeTheJobSaysWhatWasCut(data) {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        installTool(libraryTool(0))
        var plan = loadPlan("two_tools.nc", data.tools.map(libraryTool))
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        if (data.warned) ignoreWarning()
        if (data.stopAfterChange) {
            changeToolInJob()
            waitFor(function() { return sm.paused })
            compare(findChild(statusDialog, "pauseButton").text, "RESUME JOB")
            findChild(statusDialog, "stopButton").clicked()
        } else {
            waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 })
            wizard.cancelClicked()
        }
        waitFor(function() { return sm.idle })
        compare(doneSpy.count, 1)
        compare(statusDialog.visible, false)
        compareNotice(data.notice)
        var cut = jobLines(Steps.linesUpToFence(testCase, from))
        compare(cut.length > 0, !!data.warned, cut.join(" | "))
    }

    // An error that ended the last job goes too, red as it was: the
    // emergency stop's with the homing that must follow it, a controller's
    // with the next job, probing or homing.
    function test_theNextJobRoutineOrHomingTakesTheLastJobsErrorAway_data() {
        return [
            { tag: "emergency stop, then homing", end: "estop", next: "homing",
              error: "The job was stopped: the emergency stop was pressed." },
            { tag: "controller error, then a job", end: "controllerError", next: "job" },
            { tag: "controller error, then probing", end: "controllerError", next: "probing" },
            { tag: "controller error, then homing", end: "controllerError", next: "homing" }
        ]
    }
    function test_theNextJobRoutineOrHomingTakesTheLastJobsErrorAway(data) {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        var t1 = libraryTool(0)
        installTool(t1)
        verify(Sim.command("speed 0.05"))
        var plan = loadPlan("two_tools.nc", [t1, libraryTool(1)])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return jobLines(Sim.linesSince(from)).length > 0 })
        if (data.end === "estop") {
            verify(Sim.command("estop pressed"))
            tryCompare(sm, "runningJob", false, Steps.waitLimit)
            verify(Sim.command("estop released"))
            tryCompare(sm, "estop", false, Steps.waitLimit)
            waitFor(function() { return sm.idle })
        } else {
            // A line the controller refuses (an M code it lacks), then STOP JOB.
            Mill.commandLog.sourceModel.requestSendLine("M123")
            tryVerify(function() { return Mill.gcodeState.errorMessage.indexOf("132") >= 0 }, Steps.waitLimit)
            sm.cancel()
            waitFor(function() { return sm.idle })
        }
        verify(Mill.gcodeState.errorMessage.indexOf(data.end === "estop" ? data.error : "132") >= 0,
               Mill.gcodeState.errorMessage)
        verify(Sim.command("speed 1000"))

        if (data.next === "homing") {
            sm.home()
            tryCompare(Mill.gcodeState, "errorMessage", "")
            Steps.resumeUntilIdle(testCase, sm)
        } else if (data.next === "job") {
            sm.cut([plan])
            tryCompare(confirmDialog, "visible", true)
            compare(Mill.gcodeState.errorMessage, "")
            confirmDialog.reject()
        } else {
            sm.probeCorner()
            waitFor(function() { return sm.probingSomething })
            compare(Mill.gcodeState.errorMessage, "")
            sm.cancel()
        }
        waitFor(function() { return sm.idle })
        compareNotice(data.next === "probing" ? "Probing was cancelled; nothing was changed." : "")
    }

    // A job the machine cannot run ends at once with a message, nothing sent.
    function test_badJobsAreRefusedWithAMessage_data() {
        return [
            { tag: "nothing to cut", file: "empty.nc", tools: [], text: "There is nothing to cut" },
            { tag: "unmapped tool", file: "two_tools.nc", tools: [0], text: "has no tool chosen for T2" },
            { tag: "move beyond the travel", file: "far_move.nc", tools: [0],
              text: "The plan \u201cfar_move.nc\u201d cannot be cut. Line 8: target X1000000000 lies beyond the machine's travel; the move is refused." },
            { tag: "a line dropped with its move", file: "dropped_move.nc", tools: [0],
              text: "The plan \u201cdropped_move.nc\u201d cannot be cut. Line 5 was skipped: Expected start of gcode word, "
                    + "parameter, or comment but found 'e'; lost with it: G1 X1e9 Y20 F100. Without it the rest of the "
                    + "program would run differently, so it is not milled." },
            // The controller would refuse the move, and each one after it.
            { tag: "a feed move without a feed rate", file: "no_feed.nc", tools: [0],
              text: "The plan \u201cno_feed.nc\u201d cannot be cut. Line 5 is a feed move (G01 Z-0.2) without a feed "
                    + "rate: the program sets none before it, so the controller would refuse it" },
            // A drawing's slots have no text of their own: named as in its tool list.
            { tag: "drawing without its main tool", file: "square.svg", tools: [], unmapped: true,
              text: "The plan \u201csquare.svg\u201d has no tool chosen for Tool 1." },
            { tag: "no plan", file: "", tools: [], text: "no plan was chosen" }
        ]
    }
    function test_badJobsAreRefusedWithAMessage(data) {
        if (!sm.idle) Steps.startMachine(testCase, sm, { type: 5 })
        var chosen = data.file === "" ? [] : [loadPlan(data.file, data.tools.map(libraryTool))]
        if (data.unmapped) {
            var rows = chosen[0].tools
            // From the last: the plan moves its tools up into the emptied slots.
            for (var i = rows.rowCount() - 1; i >= 0; --i) rows.setMapping(rows.data(rows.index(i, 0), 257), null)
        }
        var from = Sim.mark()
        sm.cut(chosen)
        waitFor(function() { return sm.idle })
        // Refused by the application, not by the machine: a notice.
        verify(Mill.gcodeState.notice.indexOf(data.text) >= 0, Mill.gcodeState.notice)
        compare(Mill.gcodeState.errorMessage, "")
        compare(confirmDialog.visible, false)
        compare(statusDialog.visible, false)
        compare(Steps.linesUpToFence(testCase, from).filter(function(l) { return /^(N\d+ |G53|G38)/.test(l) }), [])
    }

    // Started by the control screen's own start the job asks nothing more;
    // STOP JOB ends it with one done, a notice and the G55 query.
    function test_controlScreenStartsAtOnceAndStopEndsTheJob() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        var t1 = libraryTool(0)
        installTool(t1)
        verify(Sim.command("speed 0.2"))
        var plan = loadPlan("two_tools.nc", [t1, libraryTool(1)])
        sm.controlOpen = true
        var from = Sim.mark()
        sm.cutAtControl([plan])
        waitFor(function() { return sm.verifyingJob })
        compare(confirmDialog.visible, false)
        tryCompare(controlConfirmation, "visible", true)
        // Once the control screen is gone, its question goes to the main window's copy.
        sm.controlOpen = false
        tryCompare(confirmation, "visible", true)
        button(confirmation, "confirmationIgnore").clicked()
        waitFor(function() { return jobLines(Sim.linesSince(from)).length > 0 })
        findChild(statusDialog, "stopButton").clicked()
        waitFor(function() { return sm.idle })
        compare(doneSpy.count, 1)
        compare(statusDialog.visible, false)
        compareNotice("The job was stopped before its end.")
        tryVerify(function() { return Sim.linesSince(from).indexOf("{\"g55\":n}") > 0 }, Steps.waitLimit)
    }

    // Wherever the control screen is, a job asks whether to start unless its
    // own start was pressed there, and nothing reaches the controller before
    // the answer. The job's first tool change or its warning then shows in
    // the window it was started from.
    function test_aJobAsksUnlessStartedOnTheControlScreen_data() {
        return [
            { tag: "control screen closed, tool measured", controlOpen: false, measured: true, atControl: false },
            { tag: "control screen closed, no tool", controlOpen: false, measured: false, atControl: false },
            { tag: "control screen open, tool measured", controlOpen: true, measured: true, atControl: false },
            { tag: "control screen open, no tool", controlOpen: true, measured: false, atControl: false },
            { tag: "its own start, tool measured", controlOpen: true, measured: true, atControl: true },
            { tag: "its own start, no tool", controlOpen: true, measured: false, atControl: true }
        ]
    }
    function test_aJobAsksUnlessStartedOnTheControlScreen(data) {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        var t1 = libraryTool(0)
        if (data.measured) installTool(t1)
        var plan = loadPlan("two_tools.nc", [t1, libraryTool(1)])
        sm.controlOpen = data.controlOpen
        var from = Sim.mark()
        if (data.atControl) sm.cutAtControl([plan])
        else sm.cut([plan])
        if (!data.atControl) {
            tryCompare(confirmDialog, "visible", true)
            compare(Steps.linesUpToFence(testCase, from).filter(function(l) { return /^(N\d+ |G53|G38|M0)/.test(l) }), [])
            compare(sm.changingTool || sm.verifyingJob || sm.jobStarted, false)
            confirmDialog.accept()
        }
        var shown = data.measured ? (data.atControl ? controlConfirmation : confirmation)
                                  : (data.atControl ? controlWizard : wizard)
        var other = data.measured ? (data.atControl ? confirmation : controlConfirmation)
                                  : (data.atControl ? wizard : controlWizard)
        waitFor(function() { return (sm.verifyingJob || sm.changingTool) && shown.visible })
        compare(other.visible, false)
        compare(confirmDialog.visible, false)
        sm.cancel()
        waitFor(function() { return sm.idle })
    }

    // The safety cover: open before the start ends the job with nothing
    // sent; opened while cutting it pauses, and resuming waits for it.
    function test_safetyCoverBeforeStartAndWhileCutting() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        var t1 = libraryTool(0)
        installTool(t1)
        var plan = loadPlan("two_tools.nc", [t1, libraryTool(1)])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        verify(Sim.command("cover open"))
        waitFor(function() { return sm.idle })
        compare(confirmDialog.visible, false)
        compare(jobLines(Steps.linesUpToFence(testCase, from)), [])
        verify(Sim.command("cover closed"))
        tryCompare(sm, "interlock", false, Steps.waitLimit)

        verify(Sim.command("speed 0.05"))
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return jobLines(Sim.linesSince(from)).length > 0 })
        verify(Sim.command("cover open"))
        waitFor(function() { return sm.paused })
        compare(findChild(statusDialog, "pauseButton").enabled, false)
        sm.resume()
        wait(0)
        compare(sm.paused, true)
        compare(sm.error, false)
        verify(Sim.command("cover closed"))
        tryCompare(sm, "interlock", false, Steps.waitLimit)
        sm.resume()
        waitFor(function() { return sm.cutting })
        sm.cancel()
        waitFor(function() { return sm.idle })
    }

    // A hold the controller makes while the spindle cuts: the page shows it
    // and why, offers RESUME, and keeps both once the cause has cleared;
    // resuming with the spindle stopped where the program runs it is
    // refused with no resume and no feed move sent.
    function test_resumeAfterAControllerHold_data() {
        return [
            { tag: "spindle fault, then cleared", hold: "spindle fault", clear: "spindle ok", stop: false,
              cause: "the spindle drive reported a fault", refused: true },
            { tag: "safety cover, spindle on", hold: "cover open", clear: "cover closed", stop: false,
              cause: "the safety cover was opened", refused: false },
            { tag: "safety cover, spindle stopped", hold: "cover open", clear: "cover closed", stop: true,
              cause: "the safety cover was opened", refused: true },
            { tag: "feed hold, spindle on", hold: "feed hold", clear: "", stop: false,
              cause: "the machine's feed hold was pressed", refused: false },
            { tag: "feed hold, spindle stopped", hold: "feed hold", clear: "", stop: true,
              cause: "the machine's feed hold was pressed", refused: true }
        ]
    }
    function test_resumeAfterAControllerHold(data) {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        var t1 = libraryTool(0)
        installTool(t1)
        verify(Sim.command("speed 0.05"))
        var plan = loadPlan("spindle_on.nc", [t1])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return jobLines(Sim.linesSince(from)).length > 0 && Mill.hold.programSpindleMode !== 0 })
        var pause = findChild(statusDialog, "pauseButton")
        var holdText = findChild(statusDialog, "jobHoldText")
        compare(pause.text, "PAUSE JOB")
        compare(holdText.visible, false)

        verify(Sim.command(data.hold))
        if (data.stop) verify(Sim.command("spindle stop"))
        waitFor(function() { return sm.paused && Mill.hold.holding })
        compare(pause.text, "RESUME JOB")
        verify(holdText.visible && holdText.text.indexOf(data.cause) > 0, holdText.text)
        if (data.clear) {
            verify(Sim.command(data.clear))
            tryVerify(function() { return !ctx.machine.interlock && !ctx.machine.vfdlock2 }, Steps.waitLimit)
        }
        // The cause has gone; the controller still holds, and so does the page.
        tryVerify(function() { return Mill.hold.spindleStopped === data.refused }, Steps.waitLimit)
        compare(sm.paused, true)
        compare(pause.text, "RESUME JOB")
        verify(holdText.text.indexOf(data.cause) > 0, holdText.text)

        var held = Sim.mark()
        tryCompare(pause, "enabled", true, Steps.waitLimit)
        pause.clicked()
        if (data.refused) {
            compare(sm.paused, true)
            compare(pause.text, "RESUME JOB")
            verify(holdText.text.indexOf("the spindle has stopped") > 0, holdText.text)
            var lines = Steps.linesUpToFence(testCase, held)
            compare(lines.filter(function(l) { return l === "real-time 0x7e" || /^N\d+ G0?1 /.test(l) }), [])
            compare(Mill.hold.holding, true)
        } else {
            waitFor(function() { return sm.cutting && !Mill.hold.holding })
            compare(holdText.visible, false)
            compare(Sim.linesSince(held).indexOf("real-time 0x7e") >= 0, true)
        }
        sm.cancel()
        waitFor(function() { return sm.idle })
    }

    // The emergency stop or the cable mid-job: a message, the job's states
    // left, its dialogs closed and no further motion line.
    function test_emergencyStopAndUnplugMidJob_data() {
        return [
            { tag: "emergency stop", command: "estop pressed", text: "emergency stop" },
            { tag: "unplugged", command: "unplug", text: "" }
        ]
    }
    function test_emergencyStopAndUnplugMidJob(data) {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        var t1 = libraryTool(0)
        installTool(t1)
        verify(Sim.command("speed 0.05"))
        var plan = loadPlan("two_tools.nc", [t1, libraryTool(1)])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return jobLines(Sim.linesSince(from)).length > 0 })
        Mill.gcodeState.errorMessage = ""
        verify(Sim.command(data.command))
        tryCompare(sm, "runningJob", false, Steps.waitLimit)
        compare(statusDialog.visible, false)
        compare(confirmation.visible, false)
        verify(Mill.gcodeState.errorMessage !== "")
        if (data.text) verify(Mill.gcodeState.errorMessage.indexOf(data.text) >= 0, Mill.gcodeState.errorMessage)
        if (data.command === "unplug") return
        var after = Sim.mark()
        var lines = Steps.linesUpToFence(testCase, after)
        compare(lines.filter(function(l) { return /^(N\d+ G0|G53|G38)/.test(l) }), [])
    }

    // After real cutting: clean-up 2000 ms later, or the rotary-axis reset
    // when A is beyond 100000; nothing after a job without a cutting second.
    function test_afterTheJob_data() {
        return [
            { tag: "clean-up", a: 0, cleanup: true, aaxis: false },
            { tag: "A beyond 100000", a: 100000.5, cleanup: false, aaxis: true },
            { tag: "A at 100000", a: 100000, cleanup: true, aaxis: false }
        ]
    }
    function test_afterTheJob(data) {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        Settings.promptCleanup = true
        var t1 = libraryTool(0)
        installTool(t1)
        Steps.setA(testCase, data.a)
        var plan = loadPlan("two_tools.nc", [t1, t1])
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        // A whole second of cutting, as the timeline's timer counts it.
        Timeline.setElapsedTime(3)
        ignoreWarning()
        waitFor(function() { return sm.idle })
        tryVerify(function() { return cleanupDialog.visible || aaxisDialog.visible }, Steps.waitLimit)
        compare(cleanupDialog.visible, data.cleanup)
        compare(aaxisDialog.visible, data.aaxis)
    }

    function test_stoppedBeforeCuttingOffersNothing() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        Settings.promptCleanup = true
        var t1 = libraryTool(0)
        installTool(t1)
        var plan = loadPlan("two_tools.nc", [t1, t1])
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        waitFor(function() { return sm.verifyingJob })
        button(confirmation, "confirmationCancel").clicked()
        waitFor(function() { return sm.idle })
        compare(Timeline.elapsedTime, 0)
        compare(sm.runningJob, false)
        // The post-job timer was never started.
        compare(findChild(sm, "runningJobState").postJobTimer.running, false)
    }

    // The overrides: 1.5 and 0.85 sent as the controller reads them, the
    // sliders back at 100 % on every opening, 200 ms button lockout, none
    // with the rotary axis.
    function test_overrides() {
        Steps.startMachine(testCase, sm, { type: 5 })
        statusDialog.open()
        tryCompare(statusDialog, "opened", true)
        var feed = findChild(statusDialog, "feedSlider")
        var spindle = findChild(statusDialog, "spindleSlider")
        var from = Sim.mark()
        feed.value = 1.5
        feed.value = 0.85
        spindle.value = 1.2
        tryVerify(function() { return Sim.linesSince(from).indexOf("{\"spo\":1.200}") >= 0 }, Steps.waitLimit)
        compare(Sim.linesSince(from).filter(function(l) { return /^\{"(fro|tro|spo)"/.test(l) }),
                ["{\"fro\":1.500}", "{\"tro\":1.0}", "{\"fro\":0.850}", "{\"tro\":0.850}", "{\"spo\":1.200}"])
        // The readouts show what the controller answered, not the sliders.
        tryCompare(findChild(statusDialog, "feedReadout"), "text", "85%", Steps.waitLimit)
        tryCompare(findChild(statusDialog, "spindleReadout"), "text", "120%", Steps.waitLimit)
        var plus = findChild(statusDialog, "feedPlus")
        verify(plus.enabled)
        plus.clicked()
        compare(feed.value, 0.86)
        compare(plus.enabled, false)
        tryCompare(plus, "enabled", true, 5000)
        statusDialog.close()
        from = Sim.mark()
        statusDialog.open()
        compare(feed.value, 1.0)
        compare(spindle.value, 1.0)
        tryVerify(function() { return Sim.linesSince(from).indexOf("{\"spo\":1.000}") >= 0 }, Steps.waitLimit)
        findChild(statusDialog, "overrideHeader").clicked()
        statusDialog.aaxison = true
        compare(feed.enabled, false)
        compare(plus.enabled, false)
        compare(findChild(statusDialog, "overridesUnavailable").visible, true)
        statusDialog.aaxison = false
        statusDialog.close()
    }

    // A job cut for a while at a slow pace, under way and cutting.
    function startSlowJob() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength, speed: 1000 })
        var t1 = libraryTool(0)
        installTool(t1)
        verify(Sim.command("speed 0.2"))
        var plan = loadPlan("two_tools.nc", [t1, t1])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return sm.cutting && jobLines(Sim.linesSince(from)).length > 0 })
    }

    // Paused and resumed the way the Space key does it, past the dialog's
    // button: the button follows and can pause again.
    function test_resumedElsewhereTheDialogCanPauseAgain() {
        startSlowJob()
        var pauseButton = findChild(statusDialog, "pauseButton")
        sm.pause()
        tryCompare(sm, "paused", true)
        compare(pauseButton.text, "RESUME JOB")
        sm.resume()
        tryCompare(sm, "cutting", true)
        compare(pauseButton.text, "PAUSE JOB")
        verify(pauseButton.enabled)
        pauseButton.clicked()
        tryCompare(sm, "paused", true)
        findChild(statusDialog, "stopButton").clicked()
        waitFor(function() { return sm.idle })
    }

    // A stopped job is no completed job: no "Milling job Complete!" prompt.
    function test_stopAfterCuttingOffersNoCleanup() {
        Settings.promptCleanup = true
        startSlowJob()
        Timeline.setElapsedTime(3)
        var timer = findChild(sm, "runningJobState").postJobTimer
        var fired = Qt.createQmlObject("import QtTest 1.2; SignalSpy { signalName: \"triggered\" }", testCase)
        fired.target = timer
        findChild(statusDialog, "stopButton").clicked()
        waitFor(function() { return sm.idle })
        tryCompare(fired, "count", 1, Steps.waitLimit)
        compare(cleanupDialog.visible, false)
        fired.destroy()
    }

    // A program's own work-offset select runs in the job's offset, where the
    // plan is placed: the controller gets G55 where the program said G54. A
    // program that names two offsets is refused with the reason before
    // anything is sent.
    function test_aProgramsWorkOffsetSelectRunsWhereThePlanIsPlaced() {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        var t1 = libraryTool(0)
        installTool(t1)
        var plan = loadPlan("own_work_offset.nc", [t1])
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return sm.idle })
        var program = Steps.linesUpToFence(testCase, from).filter(function(l) { return /^N\d+ /.test(l) })
        verify(/^N2 G94 G17 G21 G55 G90/.test(program[1]), program.join(" | "))
        compare(program.filter(function(l) { return /G5[46789]/.test(l) }), [])
        compare(jobLines(program), ["N4 G00 Z5", "N5 G00 X10 Y10", "N6 G01 Z-0.5 F100", "N7 G01 X20 F300", "N8 G00 Z5"])

        var two = loadPlan("two_work_offsets.nc", [t1, libraryTool(1)])
        from = Sim.mark()
        sm.cut([two])
        waitFor(function() { return sm.idle })
        compareNotice("The plan \u201c" + two.name + "\u201d cannot be cut. The program selects "
                + "more than one work offset (G54, G56), but a job cuts only where its plan is placed. Keep one "
                + "work offset in the program and open it again.")
        compare(confirmDialog.visible, false)
        compare(Steps.linesUpToFence(testCase, from).filter(function(l) { return /^(N\d+ |G53|G38|G10)/.test(l) }), [])
    }

    // What the user ended is told until the next job or routine starts:
    // then it tells of nothing there is, and goes. Each end is followed by
    // a new job, a tool change or probing.
    function test_theNextJobOrRoutineTakesTheNoticeAway_data() {
        return [
            { tag: "first tool cancelled, then a job", end: "cancelFirstTool", next: "job",
              notice: "The job did not start: the installation of its first tool was cancelled, so nothing was cut." },
            { tag: "stopped before a line, then a job", end: "stopBeforeALine", next: "job",
              notice: "The job did not start: it was stopped after its first tool was installed, so nothing was cut." },
            { tag: "stopped after a change, then a tool change", end: "stopAfterAChange", next: "toolChange",
              notice: "The job was stopped after its tool change." },
            { tag: "probing cancelled, then probing", end: "cancelProbing", next: "probing",
              notice: "Probing was cancelled; nothing was changed." }
        ]
    }
    function test_theNextJobOrRoutineTakesTheNoticeAway(data) {
        Steps.startMachine(testCase, sm, { type: 5, bedZ: bedTop, toolLength: toolLength })
        installTool(libraryTool(0))
        var plan = loadPlan("two_tools.nc", data.end === "stopAfterAChange" ? [libraryTool(0), libraryTool(1)]
                                                                           : [libraryTool(1), libraryTool(0)])
        if (data.end === "cancelProbing") {
            sm.probeCorner()
            waitFor(function() { return sm.probingSomething })
            sm.cancel()
        } else {
            sm.cut([plan])
            tryCompare(confirmDialog, "visible", true)
            confirmDialog.accept()
            if (data.end === "stopAfterAChange") ignoreWarning()
            if (data.end === "cancelFirstTool") {
                waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 })
                wizard.cancelClicked()
            } else {
                changeToolInJob()
                waitFor(function() { return sm.paused })
                findChild(statusDialog, "stopButton").clicked()
            }
        }
        waitFor(function() { return sm.idle })
        compareNotice(data.notice)

        if (data.next === "job") {
            sm.cut([plan])
            tryCompare(confirmDialog, "visible", true)
            compareNotice("")
            confirmDialog.reject()
        } else if (data.next === "toolChange") {
            sm.setupTool(libraryTool(0))
            waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 })
            compareNotice("")
            wizard.cancelClicked()
        } else {
            sm.probeCorner()
            waitFor(function() { return sm.probingSomething })
            compareNotice("")
            sm.cancel()
        }
        waitFor(function() { return sm.idle })
    }

    // The tool change a job asks for (T2's, after T1's part), interrupted at
    // the install page, at the touch-off spot or while the tool moves down:
    // whatever the user did with the collet, the tool in it is no longer
    // known, and the next job asks for its first tool and measures it before
    // any line of the job goes out. The controller keeps its storage, as a
    // real one does, also when it restarts or is plugged in again.
    function interruptions(step) {
        return ["emergency stop", "controller restart", "cable pulled", "STOP JOB"].map(function(way) {
            return { tag: way, way: way, step: step }
        })
    }
    function test_interruptedAtTheInstallPageTheNextJobMeasuresItsTool_data() { return interruptions("install") }
    function test_interruptedAtTheInstallPageTheNextJobMeasuresItsTool(data) { interruptTheToolChange(data) }
    function test_interruptedAtTheTouchOffSpotTheNextJobMeasuresItsTool_data() { return interruptions("verify") }
    function test_interruptedAtTheTouchOffSpotTheNextJobMeasuresItsTool(data) { interruptTheToolChange(data) }
    function test_interruptedMidProbeTheNextJobMeasuresItsTool_data() { return interruptions("probe") }
    function test_interruptedMidProbeTheNextJobMeasuresItsTool(data) { interruptTheToolChange(data) }

    function interruptTheToolChange(data) {
        var options = { type: 5, bedZ: bedTop, toolLength: toolLength, speed: 1000, keepState: true }
        Steps.startMachine(testCase, sm, options)
        var t1 = libraryTool(0), t2 = libraryTool(1)
        installTool(t1)
        var plan = loadPlan("two_tools.nc", [t1, t2])
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        waitFor(function() { return sm.changingTool && wizard.currentIndex === 7 }, Steps.waitLimit)
        // The page forgets the old tool, in the controller's storage too.
        tryCompare(Mill.gcodeState, "tool", null, Steps.waitLimit)
        if (data.step !== "install") {
            wizard.nextClicked()
            waitFor(function() { return wizard.stateMachine.verifyPosition.active }, Steps.waitLimit)
        }
        if (data.step === "probe") {
            verify(Sim.command("speed 1"))
            var probing = Sim.mark()
            wizard.startClicked()
            waitFor(function() { return Sim.linesSince(probing).some(function(l) { return l.indexOf("G38.3") === 0 }) })
        }
        var setUps = function() { return Sim.linesSince(0).filter(function(l) { return l === "G10L20P1A0" }).length }
        var setUpsBefore = setUps()
        if (data.way === "STOP JOB") {
            // Mid-probe the first stop ends the touch-off, the next the change.
            tryVerify(function() {
                if (sm.runningJob && statusDialog.visible) findChild(statusDialog, "stopButton").clicked()
                return !sm.runningJob
            }, Steps.waitLimit)
        } else if (data.way === "emergency stop") {
            verify(Sim.command("estop pressed"))
            tryCompare(sm, "runningJob", false, Steps.waitLimit)
            verify(Sim.command("estop released"))
        } else if (data.way === "controller restart") {
            verify(Sim.command("reset"))
            tryCompare(sm, "runningJob", false, Steps.waitLimit)
        } else {
            verify(Sim.command("unplug"))
            tryCompare(sm, "connected", false, Steps.waitLimit)
            verify(Sim.start(options))
        }
        // A controller set up again gets the second half of its set-up a
        // moment after the first: before homing.
        if (data.way === "controller restart") tryVerify(function() { return setUps() > setUpsBefore }, Steps.waitLimit)
        if (data.way === "cable pulled") Steps.waitForSetUpEnd(testCase)
        tryVerify(function() { return sm.idle || sm.unhomed }, Steps.waitLimit)
        if (sm.unhomed) {
            sm.home()
            Steps.resumeUntilIdle(testCase, sm)
        }
        compare(sm.changingTool, false)
        tryCompare(Mill.gcodeState, "tool", null, Steps.waitLimit)
        compare(Mill.gcodeState.toolOffset.valid, false)
        compare(ctx.tool, null)

        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        verify(confirmDialog.text.indexOf("No tool is installed and touched off yet.") === 0, confirmDialog.text)
        confirmDialog.accept()
        changeToolInJob()
        waitFor(function() { return sm.cutting || sm.verifyingJob }, Steps.waitLimit)
        compare(Mill.gcodeState.tool, t1)
        var lines = Steps.linesUpToFence(testCase, from)
        var probe = lines.findIndex(function(l) { return l.indexOf("G38.3") === 0 })
        var firstJobLine = lines.findIndex(function(l) { return /^N\d+ /.test(l) })
        verify(probe >= 0 && (firstJobLine < 0 || probe < firstJobLine), lines.join(" | "))
        sm.cancel()
        waitFor(function() { return sm.idle }, Steps.waitLimit)
    }

    // Lines the controller refuses during a job, on each kind of controller:
    // a word it lacks (G28.1, which moves nothing) lets the job go on; a
    // move without a feed rate or an arc it cannot make holds the job with
    // the line, its text and the meaning of the code on the banner, and no
    // further line goes out until the user goes on (RESUME JOB) or stops.
    // Either way the job is not reported complete, and its end names every
    // refused line.
    function test_refusedLinesDuringAJob_data() {
        var rows = []
        var cases = [
            { what: "an unsupported word", file: "refused_word.nc", line: "G28.1", code: 131,
              meaning: "the controller does not support a G command in it", holds: false },
            { what: "error 153", file: "refused_move.nc", line: "G01 X15", code: 153,
              meaning: "the move has no feed rate", holds: true },
            { what: "an arc error", file: "refused_move.nc", line: "G02 X20 Y10 R5", code: 155,
              meaning: "the arc cannot be made", holds: true }
        ]
        cases.forEach(function(c, i) {
            [5, 2, 1].forEach(function(type, j) {
                rows.push({ tag: c.what + ", type " + type, type: type, file: c.file, line: c.line, code: c.code,
                            meaning: c.meaning, holds: c.holds, goOn: (i + j) % 2 === 0 })
            })
        })
        return rows
    }
    function test_refusedLinesDuringAJob(data) {
        Steps.startMachine(testCase, sm, { type: data.type, bedZ: bedTop, toolLength: toolLength })
        Settings.promptCleanup = true
        var t1 = libraryTool(0)
        installTool(t1)
        var plan = loadPlan(data.file, [t1])
        // The word the controller lacks it refuses of itself; the move and
        // the arc the simulator is told to refuse.
        if (data.code !== 131) verify(Sim.command("refuse " + data.line + " with " + data.code))
        var from = Sim.mark()
        sm.cut([plan])
        tryCompare(confirmDialog, "visible", true)
        confirmDialog.accept()
        ignoreWarning()
        Timeline.setElapsedTime(3)
        var refused = function() { return Mill.refusedLines.join(" | ") }
        tryVerify(function() { return Mill.refusedLines.length > 0 }, Steps.waitLimit)
        var named = Mill.refusedLines[0]
        verify(/^line \d+, \u201cN\d+ /.test(named), named)
        verify(named.indexOf(data.line + "\u201d: " + data.meaning) > 0, named)
        verify(named.indexOf("(error " + data.code + ")") > 0, named)
        verify(Mill.gcodeState.errorMessage.indexOf(named) >= 0, Mill.gcodeState.errorMessage)
        var sentLine = function(l) { return l.indexOf(data.line) >= 0 }
        if (data.holds) {
            waitFor(function() { return sm.paused }, Steps.waitLimit)
            compare(findChild(statusDialog, "pauseButton").text, "RESUME JOB")
            verify(Mill.gcodeState.errorMessage.indexOf("The job is held: the controller refused line ") === 0,
                   Mill.gcodeState.errorMessage)
            compare(sm.holdText, Mill.gcodeState.errorMessage)
            // Nothing more of the job goes out while it is held, though a
            // question does. A type 1 controller reads nothing more while
            // its planner holds, so no answer shows what arrived there: the
            // driver's own test covers it.
            if (data.type !== 1) {
                var held = Sim.mark()
                var lines = Steps.linesUpToFence(testCase, held)
                compare(lines.filter(function(l) { return /^N\d+ /.test(l) }), [], lines.join(" | "))
                compare(sm.paused, true)
            }
            if (!data.goOn) {
                findChild(statusDialog, "stopButton").clicked()
                waitFor(function() { return sm.idle }, Steps.waitLimit)
                verify(Mill.gcodeState.errorMessage.indexOf(named) >= 0, Mill.gcodeState.errorMessage)
                return
            }
            wait(0)
            tryCompare(findChild(statusDialog, "pauseButton"), "enabled", true, Steps.waitLimit)
            findChild(statusDialog, "pauseButton").clicked()
        }
        waitFor(function() { return sm.idle }, Steps.waitLimit)
        var timer = findChild(sm, "runningJobState").postJobTimer
        tryCompare(timer, "running", false, Steps.waitLimit)
        compare(cleanupDialog.visible, false)
        var all = Steps.linesUpToFence(testCase, from)
        verify(all.some(function(l) { return /^N\d+ G01 X60 /.test(l) }), all.join(" | "))
        compare(Mill.refusedLines.length, 1, refused())
        var text = Mill.gcodeState.errorMessage
        verify(text.indexOf("The job ran to its end but is not complete: the controller refused one of its lines: "
                            + named) === 0, text)
    }
}
