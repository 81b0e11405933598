import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0
import "MachineRules.js" as MachineRules
import "PlanSettingsRules.js" as PlanSettingsRules

// Cutting a job: the user confirms, the timeline gets the plans, the job
// status dialog follows pauses, tool changes and the confirmation of jobs
// with warnings, and after real cutting clean-up (or a reset of the rotary
// axis) is offered. A job the machine cannot run is refused before anything
// is sent.
DSM.State {
    id: runJob
    // The root state machine: its requests, its flags and its log.
    property var machine: null
    property var plansToCut: []
    property bool controlOpen: false
    // Started by the control screen's own start: confirmed there, and its
    // dialogs and wizards show there while that screen is open. A job
    // started in the main window keeps them in the main window.
    property bool startedAtControl: false
    readonly property bool atControl: controlOpen && startedAtControl
    property bool shortToolModel: false
    property var confirmDialog: null
    property var jobStatusDialog: null
    property var queryCleanupDialog: null
    property var controlQueryCleanupDialog: null
    property var queryAaxisResetDialog: null
    property var toolWizard: null
    property var controlToolWizard: null
    property var confirmJobUI: null
    property var confirmJobUIcontrol: null

    readonly property bool started: startedState.active && !startJobToolChange.active && !verifyingJobState.active
    readonly property bool cutting: cuttingState.active
    // Confirmed and under way: the job can be held only from here on.
    readonly property bool underway: startedState.active
    readonly property bool paused: pausedState.active
    readonly property bool verifyingJob: verifyingJobState.active
    readonly property bool jogging: startJobToolChange.jogging || firstToolChange.jogging
    readonly property bool canJog: startJobToolChange.canJog || firstToolChange.canJog
    readonly property bool changingTool: startJobToolChange.active || firstToolChange.active
    readonly property bool queryCleanup: Timeline.elapsedTime > 0
    // The job starts by installing its first tool: none is touched off.
    property bool needsFirstTool: false
    property var firstTool: null
    property bool _ended: false
    // The timeline ran to its end: neither stopped nor given up.
    property bool _completed: false
    // Some part of the job lies out of the machine's reach (its warning was
    // ignored): run to its end, it is still not complete.
    property bool _outOfReach: false
    // The next part asked for confirmation while the job was held.
    property bool _verificationPending: false
    // A tool change in the job has ended; the driver hears of it on resume.
    property bool _toolChangeUnanswered: false
    // A line of the job went to the machine: before it, nothing was cut.
    property bool _lineSent: false
    // Why the job is held, when the machine held it, until it cuts again.
    property string holdText: ""

    readonly property string notStartedText: "The job did not start: the installation of its first tool was cancelled, so nothing was cut."

    readonly property string startText: "Milling will pause and prompt you to change the tool when necessary."

    signal autoConfirm()
    signal refused()
    // Stands in for a dialog's signal while the host has none.
    signal noDialog()

    function dialogSignal(dialog, name) { return dialog ? dialog[name] : runJob.noDialog }
    function close(dialog) { if (dialog && typeof dialog.close === "function") dialog.close() }
    function closeDialogs() {
        close(confirmDialog)
        close(jobStatusDialog)
        close(confirmJobUI)
        close(confirmJobUIcontrol)
    }
    // What the rules need of the plans: their tools as mapped now, each row
    // named as the tool list names it (a generated plan's slots have no
    // display text of their own: "Tool 1").
    function describePlans(plans) {
        return (plans || []).map(function(plan) {
            var rows = []
            var model = plan.tools
            for (var i = 0; i < model.rowCount(); ++i) {
                var index = model.index(i, 0)
                var tool = model.data(index, 256)
                rows.push({ label: PlanSettingsRules.toolRowLabel(model.data(index, 0), false, false, "", i),
                            optional: model.data(index, 258) === true, tool: tool,
                            inLibrary: !!tool && OMillToolLibrary.indexForUuid(tool.uuid) >= 0 })
            }
            var failures = plan.messages.failures.map(function(message) { return message.message })
            return { name: plan.name, workplanCount: plan.workplanCount, tools: rows, failures: failures }
        })
    }
    // Cycle start first, then the driver may send the next tool's lines.
    function resumeJob() {
        Timeline.resume()
        if (!_toolChangeUnanswered) return
        _toolChangeUnanswered = false
        Mill.toolChangeFinished()
    }
    // The controller held the job, or its safety cover did: paused until
    // the user resumes, also once the cause has cleared.
    function noteControllerHold() {
        holdText = MachineRules.controllerHoldText({ vfdOut: ctx.machine.vfdlock, vfdOut2: ctx.machine.vfdlock2,
                                                     windowOut: ctx.machine.interlock,
                                                     escRebooting: ctx.machine.escRebooting })
    }
    function refuseResume(reason) {
        runJob.machine.log("resume refused: " + reason)
        runJob.machine.resumeRefused()
    }
    function feedTimeline() {
        _outOfReach = plansToCut.some(function(plan) { return plan.stockOutOfReach })
        Timeline.clear()
        for (var i = 0; i < plansToCut.length; ++i) Timeline.addPlan(plansToCut[i])
        Timeline.start()
    }

    onEntered: {
        _ended = false
        _completed = false
        _outOfReach = false
        _verificationPending = false
        _toolChangeUnanswered = false
        _lineSent = false
        holdText = ""
    }
    Connections {
        target: Mill
        function onJobStarted() { if (runJob.underway) runJob._lineSent = true }
    }
    // Run to its end with lines the controller refused: not complete, and
    // each refused line named (the first few, then how many more).
    function refusedEndText(refused) {
        var named = refused.slice(0, 3).join("; ")
        if (refused.length > 3) named += "; and " + (refused.length - 3) + " more"
        return "The job ran to its end but is not complete: the controller refused "
            + (refused.length === 1 ? "one of its lines: " : refused.length + " of its lines: ") + named
            + ". Check the program and the machine before running it again."
    }
    // The user's own end of the job, said as a notice: the machine had no error.
    function endNotice(text) { Mill.gcodeState.notice = text }
    // STOP JOB, Esc or the warning's CANCEL.
    function stopNotice() {
        endNotice(_lineSent ? "The job was stopped before its end."
                            : "The job did not start: it was stopped before any of its lines reached the machine, so nothing was cut.")
    }
    // Also when the machine took the homed state away (emergency stop,
    // unplugged): the dialogs go and the user learns why.
    onExited: {
        closeDialogs()
        if (_ended) return
        if (!Mill.gcodeState.errorMessage)
            Mill.gcodeState.errorMessage = ctx.machine.connected
                ? "The job was stopped: the emergency stop was pressed."
                : "The job was stopped: the machine was disconnected."
        plansToCut = []
    }

    initialState: confirm

    DSM.State {
        id: confirm
        onEntered: {
            var problem = MachineRules.jobProblem(runJob.describePlans(runJob.plansToCut))
            if (problem !== "") {
                runJob.endNotice(problem)
                runJob.refused()
                return
            }
            // The last job's refusals are told; this one starts without.
            Mill.clearRefusedLines()
            runJob.needsFirstTool = !Mill.gcodeState.toolOffset.valid
            // The tool of the workplan cut first, which need not be the
            // first row of a tool list (a generated plan may cut its second
            // tool's work first).
            runJob.firstTool = Timeline.firstTool(runJob.plansToCut)
            if (runJob.atControl) {
                runJob.autoConfirm()
            } else if (runJob.confirmDialog) {
                runJob.confirmDialog.text = runJob.needsFirstTool
                    ? "No tool is installed and touched off yet. Milling starts by installing the job's first tool, "
                      + (runJob.firstTool ? runJob.firstTool.name : "") + ", and touching it off. " + runJob.startText
                    : runJob.startText
                runJob.confirmDialog.open()
            }
            Timeline.clear()
        }
        DSM.SignalTransition { signal: runJob.refused; targetState: refusedState }
        DSM.SignalTransition { signal: runJob.dialogSignal(runJob.confirmDialog, "rejected"); targetState: doneState }
        DSM.SignalTransition { signal: ctx.machine.interlockChanged; guard: interlock; targetState: doneState }
        DSM.SignalTransition {
            signal: runJob.dialogSignal(runJob.confirmDialog, "accepted")
            guard: !runJob.needsFirstTool
            targetState: startedState
            onTriggered: runJob.feedTimeline()
        }
        DSM.SignalTransition {
            signal: runJob.autoConfirm
            guard: !runJob.needsFirstTool
            targetState: startedState
            onTriggered: runJob.feedTimeline()
        }
        DSM.SignalTransition {
            signal: runJob.dialogSignal(runJob.confirmDialog, "accepted")
            guard: runJob.needsFirstTool
            targetState: firstToolChange
        }
        DSM.SignalTransition { signal: runJob.autoConfirm; guard: runJob.needsFirstTool; targetState: firstToolChange }
    }

    // No run starts without a tool length.
    OToolChangeStateMachine {
        id: firstToolChange
        machine: runJob.machine
        mainWizard: runJob.toolWizard
        controlWizard: runJob.controlToolWizard
        controlOpen: runJob.atControl
        shortToolModel: runJob.shortToolModel
        onEntered: tool = runJob.firstTool
        DSM.SignalTransition {
            signal: firstToolChange.failed
            targetState: doneState
            onTriggered: runJob.endNotice(runJob.notStartedText)
        }
        DSM.SignalTransition { signal: firstToolChange.finished; targetState: startedState; onTriggered: runJob.feedTimeline() }
    }

    DSM.State {
        id: startedState
        initialState: cuttingState
        onEntered: if (runJob.jobStatusDialog) runJob.jobStatusDialog.open()
        DSM.SignalTransition {
            signal: runJob.machine.cancel
            targetState: doneState
            onTriggered: {
                // Stopped in the hold after a tool change, as its wizard would say.
                if (runJob._toolChangeUnanswered)
                    runJob.endNotice(runJob._lineSent ? "The job was stopped after its tool change."
                                                      : "The job did not start: it was stopped after its first tool was installed, so nothing was cut.")
                else
                    runJob.stopNotice()
                Timeline.cancel()
            }
        }

        DSM.State {
            id: cuttingState
            onEntered: {
                runJob.machine.log("cutting")
                runJob.holdText = ""
            }
            DSM.SignalTransition { signal: runJob.machine.startUserVerification; targetState: verifyingJobState }
            DSM.SignalTransition { signal: runJob.machine.pause; targetState: pausedState; onTriggered: Timeline.pause() }
            // The machine already holds the lines; the user goes on or stops.
            DSM.SignalTransition {
                signal: Mill.motionLineRefused
                targetState: pausedState
                onTriggered: {
                    runJob.holdText = Mill.gcodeState.errorMessage
                    Timeline.pause()
                }
            }
            // At the program's own stop (M0) the resume is its cycle start.
            DSM.SignalTransition { signal: runJob.machine.resume; guard: Mill.machineState.programStop; onTriggered: Mill.resume() }
            DSM.SignalTransition { signal: runJob.machine.setupTool; targetState: startJobToolChange }
            // The timeline stops its own timer on the interlock.
            DSM.SignalTransition {
                signal: ctx.machine.interlockChanged
                guard: interlock
                targetState: pausedState
                onTriggered: runJob.noteControllerHold()
            }
            // A hold the user did not ask for: a spindle fault, the
            // machine's feed hold. The feed hold sent keeps it held.
            DSM.SignalTransition {
                signal: Mill.hold.holdingChanged
                guard: holding
                targetState: pausedState
                onTriggered: {
                    runJob.noteControllerHold()
                    Timeline.pause()
                }
            }
            DSM.SignalTransition {
                signal: Timeline.done
                targetState: doneState
                onTriggered: {
                    var refused = Mill.refusedLines
                    runJob._completed = !runJob._outOfReach && refused.length === 0
                    if (refused.length > 0)
                        Mill.gcodeState.errorMessage = runJob.refusedEndText(refused)
                    else if (runJob._outOfReach)
                        Mill.gcodeState.errorMessage = "The job ran to its end without cutting as planned: the stock's top "
                            + "is out of the machine's reach. Check the stock's thickness and what it rests on in MATERIAL SETUP."
                }
            }
            DSM.SignalTransition { signal: runJob.machine.forceCancel; targetState: doneState }
        }
        DSM.State {
            id: verifyingJobState
            DSM.SignalTransition {
                signal: runJob.machine.provideUserVerification
                targetState: cuttingState
                onTriggered: Mill.confirmJob(runJob.machine.jobAwaitingUserVerification)
            }
            DSM.SignalTransition { signal: runJob.machine.setupTool; targetState: startJobToolChange }
            DSM.SignalTransition {
                signal: runJob.machine.cancel
                targetState: doneState
                onTriggered: {
                    runJob.stopNotice()
                    Timeline.cancel()
                }
            }
            DSM.SignalTransition { signal: runJob.machine.forceCancel; targetState: doneState }
        }
        OToolChangeStateMachine {
            id: startJobToolChange
            machine: runJob.machine
            mainWizard: runJob.toolWizard
            controlWizard: runJob.controlToolWizard
            controlOpen: runJob.atControl
            shortToolModel: runJob.shortToolModel
            holdJobAfterChange: true
            onEntered: tool = runJob.machine._newTool
            // A cancelled change ends the job as STOP JOB does; the milled
            // time is booked and the timeline ends once.
            DSM.SignalTransition {
                signal: startJobToolChange.failed
                targetState: doneState
                onTriggered: {
                    Timeline.cancel()
                    runJob.endNotice(runJob._lineSent ? "The job was stopped: its tool change was cancelled." : runJob.notStartedText)
                }
            }
            // After every tool change the machine holds until the user resumes:
            // the change paused the timeline, and the driver is answered then.
            DSM.SignalTransition {
                signal: startJobToolChange.finished
                targetState: pausedState
                onTriggered: runJob._toolChangeUnanswered = true
            }
        }
        DSM.State {
            id: pausedState
            onEntered: {
                runJob.machine.log("pause")
                var dialog = runJob.jobStatusDialog
                if (dialog && typeof dialog.pauseEntered === "function") dialog.pauseEntered()
            }
            // Refused while the safety cover is open: the job stays paused.
            DSM.SignalTransition {
                signal: runJob.machine.resume
                guard: runJob.machine.interlock
                onTriggered: runJob.refuseResume("the safety cover is open")
            }
            // No feed move with the spindle stopped where the program runs it.
            DSM.SignalTransition {
                signal: runJob.machine.resume
                guard: !runJob.machine.interlock && Mill.hold.spindleStopped
                onTriggered: {
                    runJob.holdText = MachineRules.spindleStoppedText()
                    runJob.refuseResume("the spindle has stopped")
                }
            }
            // After a tool change the driver asks about the next part at
            // once; the question waits for the resume.
            DSM.SignalTransition {
                signal: runJob.machine.startUserVerification
                onTriggered: runJob._verificationPending = true
            }
            DSM.SignalTransition {
                signal: runJob.machine.resume
                guard: !runJob.machine.interlock && !Mill.hold.spindleStopped && !runJob._verificationPending
                targetState: cuttingState
                onTriggered: runJob.resumeJob()
            }
            DSM.SignalTransition {
                signal: runJob.machine.resume
                guard: !runJob.machine.interlock && !Mill.hold.spindleStopped && runJob._verificationPending
                targetState: verifyingJobState
                onTriggered: {
                    runJob._verificationPending = false
                    runJob.resumeJob()
                }
            }
        }
    }

    DSM.FinalState {
        id: doneState
        onEntered: {
            runJob.machine.log("cut finished")
            runJob._ended = true
            runJob.closeDialogs()
            runJob.plansToCut = []
            // Coordinate-setting lines of the job may have changed the offsets.
            Mill.commandLog.sourceModel.requestSendLine("{\"g55\":n}")
            if (runJob.queryCleanup) runJob.postJobTimer.start()
        }
    }
    DSM.FinalState {
        id: refusedState
        onEntered: {
            runJob.machine.log("cut refused")
            runJob._ended = true
            runJob.plansToCut = []
        }
    }

    // Gives the end-of-job commands time to finish.
    property Timer postJobTimer: Timer {
        objectName: "postJobTimer"
        interval: 2000
        repeat: false
        onTriggered: {
            var a = Mill.gcodeState.mpos.a
            if (a > 100000 || a < -100000) {
                if (runJob.queryAaxisResetDialog) runJob.queryAaxisResetDialog.open()
            } else if (Settings.promptCleanup && runJob._completed) {
                var dialog = runJob.atControl ? runJob.controlQueryCleanupDialog : runJob.queryCleanupDialog
                if (dialog) dialog.open()
            }
        }
    }
}
