import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import "MachineRules.js" as MachineRules

// Putting a tool into the spindle and touching it off: to the tool change
// position, the user inserts the tool (named, or chosen on the wizard),
// jogs it over the touch-off spot, the machine measures it and returns to
// where the spindle was. With changerSlots it fills the changer's slots 1
// to 8 one after the other. The wizard only mirrors the states.
DSM.State {
    id: toolChange
    // The root state machine: its requests, its log and its jog action.
    property var machine: null
    // The wizards of the main window and of the control screen; the one in
    // sight is bound on entry.
    property var mainWizard: null
    property var controlWizard: null
    property bool controlOpen: false
    property bool shortToolModel: false
    property bool changerSlots: false
    // The tool to install; null lets the user choose.
    property var tool: null

    property vector3d restorePosition: Qt.vector3d(0, 0, 0)
    property vector2d probePosition: Qt.vector2d(0, 0)
    property bool touchoffFailed: false
    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    readonly property var spoilboardSize: Mill.millSetup.spoilboard.size
    readonly property bool millHasSavedTool: !!Mill.gcodeState.tool
    readonly property string newToolName: !changerSlots && tool ? tool.name : "none"
    property bool _runInModalSandbox: false
    property int whichSlot: 1
    // Inside a job: a completed change holds the job, and the host lets the
    // driver go on only when the user resumes, so that nothing of the next
    // tool's part is sent before.
    property bool holdJobAfterChange: false
    property bool _cancelled: false
    property bool _completed: false
    property var wizard: null
    property bool _restoreTaken: false
    // The old tool was asked out and no new one is touched off yet.
    property bool _toolOut: false
    function takeToolOut() {
        _toolOut = true
        Mill.setTool(null, 0)
    }

    readonly property alias rapidToToolChange: rapidToToolChangeState
    readonly property alias addTool: addToolState
    readonly property alias selectAndAddTool: selectAndAddToolState
    readonly property alias rapidToVerifyPosition: rapidToVerifyPositionState
    readonly property alias verifyPosition: verifyPositionState
    readonly property alias probeCycle: touchOffState
    readonly property alias manualTouchOff: manualTouchOffState
    readonly property alias cancelled: cancelledState
    readonly property alias done: doneState
    readonly property alias nextOrDone: nextOrDoneState
    readonly property bool canJog: notJogging.active
    readonly property bool jogging: joggingState.active

    signal backButtonPressed()
    signal nextButtonPressed()
    signal cancelButtonPressed()
    // The change was cancelled; comes before finished.
    signal failed()
    signal prepared(bool named)
    signal slotChecked(bool more)

    function takeRestorePosition() {
        var mpos = Mill.gcodeState.mpos
        restorePosition = Qt.vector3d(mpos.x, mpos.y, mpos.z)
        _restoreTaken = true
    }

    onEntered: {
        wizard = changerSlots || !controlOpen ? mainWizard : controlWizard
        if (!changerSlots) {
            if (mainWizard) mainWizard.stateMachine = controlOpen ? null : toolChange
            if (controlWizard) controlWizard.stateMachine = controlOpen ? toolChange : null
        } else if (mainWizard) {
            mainWizard.stateMachine = toolChange
        }
        touchoffFailed = false
        _restoreTaken = false
        _toolOut = false
        _cancelled = false
        _completed = false
        whichSlot = 1
        // The moves below assume millimetres and must never restore a running spindle.
        Mill.setDefaultControllerState()
        if (changerSlots) {
            takeRestorePosition()
            probePosition = Mill.millSetup.lastProbePosition
        }
    }
    onExited: {
        // Again, past a flush that may have dropped it (an emergency stop,
        // a restart): the machine knows no tool.
        if (_toolOut) Mill.setTool(null, 0)
        if (holdJobAfterChange && _completed && !_cancelled) {
            Timeline.pause()
        } else {
            // Lets a job that waits for the change go on (or end), however it ended.
            Mill.toolChangeFinished()
        }
        machine.log("exited tool change state machine")
    }

    initialState: cancelable

    DSM.State {
        id: cancelable
        initialState: rapidToToolChangeState
        // Taken once per change: a failed touch-off comes back through here.
        onEntered: {
            if (!toolChange._restoreTaken) toolChange.takeRestorePosition()
            if (!toolChange.changerSlots) toolChange.probePosition = Mill.millSetup.lastProbePosition
        }
        DSM.SignalTransition { signal: toolChange.cancelButtonPressed; targetState: cancelledState }
        DSM.SignalTransition { signal: toolChange.machine.cancel; targetState: cancelledState }

        ORapidStateMachine {
            id: rapidToToolChangeState
            name: "rapidToToolChangeStart"
            xpos: Mill.posLimits.max.x / 2
            runInModalSandbox: toolChange._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: prepareToAddTool
        }
        DSM.State {
            id: userSteps
            childMode: DSM.State.ParallelStates
            DSM.State {
                id: stepsRegion
                initialState: prepareToAddTool
                // Taken here without moving, so that the root's error
                // transitions for these do not fire while the user works.
                DSM.SignalTransition { signal: toolChange.machine.startJogging }
                DSM.SignalTransition { signal: toolChange.machine.cancel }
                DSM.State {
                    id: prepareToAddTool
                    onEntered: toolChange.prepared(!!toolChange.tool)
                    DSM.SignalTransition { signal: toolChange.prepared; guard: named; targetState: addToolState }
                    DSM.SignalTransition { signal: toolChange.prepared; guard: !named; targetState: selectAndAddToolState }
                }
                // The user takes the old tool out here: from now on the
                // machine knows no tool until the new one is touched off,
                // however the change ends (cancel, stop, emergency stop,
                // restart, quit), so the next job asks for one and measures it.
                DSM.State {
                    id: addToolState
                    onEntered: toolChange.takeToolOut()
                    DSM.SignalTransition { signal: toolChange.nextButtonPressed; targetState: rapidToVerifyPositionState }
                }
                DSM.State {
                    id: selectAndAddToolState
                    onEntered: toolChange.takeToolOut()
                    DSM.SignalTransition {
                        signal: toolChange.nextButtonPressed
                        guard: !!toolChange.wizard && !!toolChange.wizard.toolPopUpSelection
                        targetState: rapidToVerifyPositionState
                        onTriggered: toolChange.tool = toolChange.wizard.toolPopUpSelection
                    }
                }
                DSM.State {
                    id: verifyPositionState
                    // The machine forgets the old tool and its offset.
                    onEntered: Mill.setTool(null, 0)
                    // Where the user jogged the tool.
                    onExited: toolChange.probePosition = Qt.vector2d(Mill.gcodeState.mpos.x, Mill.gcodeState.mpos.y)
                    DSM.SignalTransition { signal: toolChange.backButtonPressed; targetState: rapidToToolChangeState }
                    DSM.SignalTransition { signal: toolChange.nextButtonPressed; targetState: touchOffState }
                }
                DSM.State {
                    id: nextOrDoneState
                    onEntered: toolChange.slotChecked(toolChange.whichSlot <= 8)
                    DSM.SignalTransition { signal: toolChange.slotChecked; guard: !more; targetState: doneState }
                    DSM.SignalTransition { signal: toolChange.nextButtonPressed; targetState: rapidToToolChangeState }
                }
                DSM.State {
                    id: manualTouchOffState
                    DSM.SignalTransition { signal: toolChange.backButtonPressed; targetState: verifyPositionState }
                    DSM.SignalTransition { signal: toolChange.nextButtonPressed; targetState: doneState }
                }
            }
            DSM.State {
                id: jogRegion
                initialState: notJogging
                DSM.State {
                    id: notJogging
                    DSM.SignalTransition { signal: toolChange.machine.startJogging; targetState: joggingState }
                }
                OJogStateMachine {
                    id: joggingState
                    machine: toolChange.machine
                    onEntered: jogAction = toolChange.machine._joggingAction
                    DSM.SignalTransition { signal: joggingState.finished; targetState: notJogging }
                }
            }
        }
        ORapidStateMachine {
            id: rapidToVerifyPositionState
            name: "rapidToVerifyPosition"
            xpos: toolChange.probePosition.x
            ypos: toolChange.probePosition.y
            runInModalSandbox: toolChange._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: verifyPositionState
        }
    }

    OToolProbeCycleState {
        id: touchOffState
        shortToolModel: toolChange.shortToolModel
        successState: toolChange.changerSlots ? nextOrDoneState : doneState
        failureState: rapidToVerifyPositionState
        DSM.SignalTransition { signal: toolChange.cancelButtonPressed; targetState: rapidToVerifyPositionState; onTriggered: Mill.cancel() }
        DSM.SignalTransition { signal: toolChange.machine.cancel; targetState: rapidToVerifyPositionState; onTriggered: Mill.cancel() }
        onSuccess: {
            toolChange._toolOut = false
            var contact = probeCycle.coordinates
            var mpos = MachineRules.touchOffMpos(contact.z, toolChange.fixturingOffset.z, toolChange.spoilboardSize.z)
            if (toolChange.changerSlots) {
                Mill.setATCTool(toolChange.tool, mpos, toolChange.whichSlot)
                toolChange.whichSlot = toolChange.whichSlot + 1
                toolChange.tool = null
            } else {
                Mill.setTool(toolChange.tool, mpos)
            }
            Mill.millSetup.lastProbePosition = Qt.vector2d(contact.x, contact.y)
        }
        onFailure: toolChange.touchoffFailed = true
    }

    DSM.State {
        id: finishIfCancelled
        DSM.SignalTransition { signal: toolChange.cancelButtonPressed; targetState: toolChangedFinished; onTriggered: Mill.cancel() }
        DSM.SignalTransition { signal: toolChange.machine.cancel; targetState: toolChangedFinished; onTriggered: Mill.cancel() }
        ORapidStateMachine {
            id: cancelledState
            name: "restorePosition"
            xpos: toolChange.restorePosition.x
            ypos: toolChange.restorePosition.y
            runInModalSandbox: toolChange._runInModalSandbox
            // Stops and flushes whatever runs before the return.
            onEntered: Mill.cancel()
            onExited: {
                toolChange._cancelled = true
                toolChange.failed()
            }
            abortedTargetState: toolChangedFinished
            finishedTargetState: toolChangedFinished
        }
        ORapidStateMachine {
            id: doneState
            name: "restorePosition"
            xpos: toolChange.restorePosition.x
            ypos: toolChange.restorePosition.y
            runInModalSandbox: toolChange._runInModalSandbox
            finishedTargetState: toolChangedFinished
        }
    }
    DSM.FinalState {
        id: toolChangedFinished
        onEntered: {
            toolChange._completed = true
            toolChange.machine.log("tool change finished")
        }
    }
}
