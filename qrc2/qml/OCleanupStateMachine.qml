import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0
import "MachineRules.js" as MachineRules

// The clean-up: pallet and spindle to three positions in turn, so that the
// user can vacuum the front half, the back half and the top of the spindle,
// then back to where the spindle was. The wizard only mirrors the states.
DSM.State {
    id: cleanup
    // The root state machine: its cancel and its log.
    property var machine: null
    // The wizards of the main window and of the control screen; the one in
    // sight is bound on entry.
    property var mainWizard: null
    property var controlWizard: null
    property bool controlOpen: false
    property bool hardwareIsMk3: false
    property bool hardwareIsCNC: false
    property bool hardwareIsCompact: false

    property vector3d restorePosition: Qt.vector3d(0, 0, 0)
    property bool _runInModalSandbox: false
    property var wizard: null

    readonly property alias startPrompt: startPromptState
    readonly property alias rapidToCleanup1: rapidToCleanup1State
    readonly property alias firstCleanPrompt: firstCleanPromptState
    readonly property alias rapidToCleanup2: rapidToCleanup2State
    readonly property alias secondCleanPrompt: secondCleanPromptState
    readonly property alias rapidToCleanup3: rapidToCleanup3State
    readonly property alias probeToCleanup3: probeToCleanup3State
    readonly property alias thirdCleanPrompt: thirdCleanPromptState
    readonly property alias cleanupFinished: cleanupFinishedState
    readonly property alias cancelled: cancelledState
    readonly property alias cancelable: cancelableState
    readonly property alias done: doneState

    signal backButtonPressed()
    signal nextButtonPressed()
    signal cancelButtonPressed()
    signal acceptButtonPressed()

    onEntered: {
        wizard = controlOpen ? controlWizard : mainWizard
        if (mainWizard) mainWizard.stateMachine = controlOpen ? null : cleanup
        if (controlWizard) controlWizard.stateMachine = controlOpen ? cleanup : null
        // The moves below assume millimetres and must never restore a running spindle.
        Mill.setDefaultControllerState()
    }
    onExited: machine.log("exited clean-up state machine")

    initialState: cancelableState

    DSM.State {
        id: cancelableState
        initialState: startPromptState
        onEntered: {
            var mpos = Mill.gcodeState.mpos
            cleanup.restorePosition = Qt.vector3d(mpos.x, mpos.y, mpos.z)
        }
        DSM.SignalTransition { signal: cleanup.cancelButtonPressed; targetState: cancelledState }
        DSM.SignalTransition { signal: cleanup.machine.cancel; targetState: cancelledState }

        DSM.State {
            id: startPromptState
            DSM.SignalTransition { signal: cleanup.nextButtonPressed; targetState: rapidToCleanup1State }
        }
        ORapidStateMachine {
            id: rapidToCleanup1State
            name: "rapidToCleanup1"
            xpos: Mill.posLimits.min.x
            ypos: Mill.posLimits.min.y
            runInModalSandbox: cleanup._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: firstCleanPromptState
        }
        DSM.State {
            id: firstCleanPromptState
            DSM.SignalTransition { signal: cleanup.nextButtonPressed; targetState: rapidToCleanup2State }
        }
        ORapidStateMachine {
            id: rapidToCleanup2State
            name: "rapidToCleanup2"
            xpos: Mill.posLimits.max.x
            // Held back from the user's hands on the larger models.
            ypos: MachineRules.palletBackY(Mill.posLimits, cleanup.hardwareIsMk3, cleanup.hardwareIsCNC,
                                           cleanup.hardwareIsCompact)
            runInModalSandbox: cleanup._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: secondCleanPromptState
        }
        DSM.State {
            id: secondCleanPromptState
            DSM.SignalTransition { signal: cleanup.acceptButtonPressed; targetState: cleanupFinishedState }
            DSM.SignalTransition { signal: cleanup.nextButtonPressed; targetState: rapidToCleanup3State }
        }
        ORapidStateMachine {
            id: rapidToCleanup3State
            name: "rapidToCleanup3"
            xpos: Mill.posLimits.max.x / 2
            ypos: Mill.posLimits.min.y
            runInModalSandbox: cleanup._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: probeToCleanup3State
        }
        // A move down to the lowest Z that stops on contact, used as such:
        // touching something ends it like reaching the bottom.
        OProbeCycleState {
            id: probeToCleanup3State
            probeCycle: OProbeCycle {
                axis: OProbeCycle.Z
                probeSpeed: 500
                probeDistance: Mill.posLimits.min.z
                retractDistance: 0
            }
            successState: thirdCleanPromptState
            failureState: thirdCleanPromptState
        }
        DSM.State {
            id: thirdCleanPromptState
            DSM.SignalTransition { signal: cleanup.nextButtonPressed; targetState: cleanupFinishedState }
        }
    }
    DSM.State {
        id: cleanupFinishedState
        onEntered: cleanup.machine.log("clean-up finished")
        DSM.TimeoutTransition { timeout: 0; targetState: doneState }
    }

    DSM.State {
        id: finishIfCancelled
        DSM.SignalTransition { signal: cleanup.cancelButtonPressed; targetState: finalState; onTriggered: Mill.cancel() }
        DSM.SignalTransition { signal: cleanup.machine.cancel; targetState: finalState; onTriggered: Mill.cancel() }
        DSM.State {
            id: cancelledState
            // Stops and flushes whatever runs before the return.
            onEntered: Mill.cancel()
            DSM.TimeoutTransition { timeout: 500; targetState: doneState }
        }
        ORapidStateMachine {
            id: doneState
            name: "restorePosition"
            xpos: cleanup.restorePosition.x
            ypos: cleanup.restorePosition.y
            runInModalSandbox: cleanup._runInModalSandbox
            abortedTargetState: finalState
            finishedTargetState: finalState
        }
    }
    DSM.FinalState {
        id: finalState
        onEntered: cleanup.machine.log("clean-up state machine finished")
    }
}
