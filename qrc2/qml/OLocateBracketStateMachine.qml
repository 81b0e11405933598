import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0

// Locating the circuit-board bracket: to the loading position, the user
// fastens the bracket (and inserts a probe), the probe loop touches the bed
// and the bracket's inner faces, and a good fit is stored in the controller
// and attaches the bracket. Cancel, a restart and a machine that goes away
// put back the bracket the bed setup had before.
DSM.State {
    id: routine
    // The root state machine: its cancel signal, flags and log.
    property var machine: null
    property var ui: null
    property bool shortToolModel: false

    readonly property var probeTool: OMillToolLibrary.toolForUuid("4F159146-0028-4E45-A0F8-0C2C34ED2C48")
    readonly property bool hasProbeTool: !!probeTool && Mill.gcodeState.tool === probeTool
    readonly property var bracket: Mill.millSetup.bracket
    readonly property var posLimits: Mill.posLimits
    readonly property real loadingPositionY: posLimits.max.y - (machine && machine.hardwareIsCNC ? 42 : 5)
    property bool _runInModalSandbox: false
    // The base the bracket is fastened to, for the texts.
    readonly property string base: Mill.millSetup.spoilboard.attached ? "spoilboard" : "bed"

    readonly property alias cancelable: cancelableGroup
    readonly property alias rapidToStartPosition: rapidToStartPositionState
    readonly property alias clearOfBracket: clearOfBracketState
    readonly property alias attachBracket: attachBracketState
    readonly property alias insertProbe: insertProbeState
    readonly property alias probing: probingState
    readonly property alias failed: failedState
    readonly property alias fittingFailed: fittingFailedState
    readonly property alias refused: refusedState
    readonly property alias probeFailed: probeFailedState
    readonly property alias probeTouchOffFailed: probeTouchOffFailedState
    readonly property alias probeTouchedOffEarly: probeTouchedOffEarlyState
    readonly property alias succeeded: succeededState
    readonly property alias cancelled: cancelledState
    readonly property alias done: doneState
    readonly property bool canJog: false
    readonly property bool jogging: false
    readonly property string failureMessage: probingState.failureMessage
    // Why the last located bracket was refused.
    property string refusalReason: ""
    // The tool the bracket was probed with, for the refusal's advice.
    readonly property var probingTool: probingState.probeTool

    signal backButtonPressed()
    signal nextButtonPressed()
    signal cancelButtonPressed()
    signal _ended()

    // The bracket as it was before this run, put back unless a new one is kept.
    property var _previousGeometry: null
    property var _fittedGeometry: null
    // The failure page shown once the tool is clear of the bracket.
    property var _failure: null
    property bool _running: false
    function restoreBracket() {
        if (_previousGeometry) bracket.setBracketGeometry(_previousGeometry)
        bracket.resetProbes()
    }

    initialState: cancelableGroup

    onEntered: {
        if (machine && machine.locateBracketUI) {
            ui = machine.locateBracketUI
            ui.stateMachine = routine
        }
        _previousGeometry = bracket.geometrySnapshot()
        _running = true
        // The 3D view hides the stock while the bracket is located.
        ctx.stock = null
        Mill.setDefaultControllerState()
    }
    onExited: {
        ctx.stock = Document.stock
        if (!_running) return
        // The emergency stop, the cable or the controller took the machine away.
        _running = false
        restoreBracket()
        Mill.cancel()
        Mill.gcodeState.errorMessage = "Locating the bracket was stopped because the machine stopped; the bracket was left as it was."
    }

    DSM.State {
        id: cancelableGroup
        initialState: rapidToStartPositionState
        DSM.SignalTransition { signal: routine.cancelButtonPressed; targetState: cancelledState }
        DSM.SignalTransition { signal: routine.machine.cancel; targetState: cancelledState }

        ORapidStateMachine {
            id: rapidToStartPositionState
            name: "rapidToStartPosition"
            xpos: routine.posLimits.max.x / 2
            ypos: routine.loadingPositionY
            runInModalSandbox: routine._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: attachBracketState
        }
        DSM.State {
            id: attachBracketState
            // A restart begins from the bracket as it was.
            onEntered: routine.restoreBracket()
            DSM.SignalTransition { signal: routine.nextButtonPressed; guard: routine.hasProbeTool; targetState: probingState }
            DSM.SignalTransition { signal: routine.nextButtonPressed; guard: !routine.hasProbeTool; targetState: insertProbeState }
        }
        DSM.State {
            id: insertProbeState
            DSM.SignalTransition { signal: routine.backButtonPressed; targetState: attachBracketState }
            DSM.SignalTransition { signal: routine.nextButtonPressed; targetState: probingState }
        }
        OBracketProbeCycle {
            id: probingState
            bracket: routine.bracket
            probeTool: routine.probeTool || ctx.tool
            shortToolModel: routine.shortToolModel
            runInModalSandbox: routine._runInModalSandbox
            abortedState: cancelledState
            DSM.SignalTransition { signal: probingState.success; targetState: succeededState }
            // The unusual fit waits aside: only Back on its page keeps it.
            DSM.SignalTransition {
                signal: probingState.fittingFailure
                targetState: clearOfBracketState
                onTriggered: {
                    routine._fittedGeometry = routine.bracket.geometrySnapshot()
                    routine.restoreBracket()
                    routine._failure = fittingFailedState
                }
            }
            // A bracket that cannot be there is never stored: the user
            // learns what was found and probes again.
            DSM.SignalTransition {
                signal: probingState.refusal
                targetState: clearOfBracketState
                onTriggered: {
                    routine.refusalReason = routine.bracket.refusalReason(routine.bracket.geometrySnapshot())
                    routine.machine.log("located bracket refused: " + routine.refusalReason)
                    routine.restoreBracket()
                    routine._failure = refusedState
                }
            }
            DSM.SignalTransition {
                signal: probingState.probeFailure; targetState: clearOfBracketState
                onTriggered: routine._failure = probeFailedState
            }
            DSM.SignalTransition {
                signal: probingState.probeTouchOffFailure; targetState: clearOfBracketState
                onTriggered: routine._failure = probeTouchOffFailedState
            }
            DSM.SignalTransition {
                signal: probingState.probeTouchedOffEarly; targetState: clearOfBracketState
                onTriggered: routine._failure = probeTouchedOffEarlyState
            }
        }
        // Every failure page asks the user to see to the bracket: the tool
        // first rises and goes back to the loading position, out of the way.
        ORapidStateMachine {
            id: clearOfBracketState
            name: "clearOfBracket"
            xpos: routine.posLimits.max.x / 2
            ypos: routine.loadingPositionY
            runInModalSandbox: routine._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: routine._failure
        }
        DSM.State {
            id: failedState
            onEntered: routine.bracket.resetProbes()
            DSM.SignalTransition { signal: routine.nextButtonPressed; targetState: attachBracketState }
            DSM.State {
                id: fittingFailedState
                // The user may keep the unusual shape, unless it is one that
                // cannot be there.
                DSM.SignalTransition {
                    signal: routine.backButtonPressed
                    guard: routine.bracket.refusalReason(routine._fittedGeometry) === ""
                    targetState: succeededState
                    onTriggered: routine.bracket.setBracketGeometry(routine._fittedGeometry)
                }
                DSM.SignalTransition {
                    signal: routine.backButtonPressed
                    guard: routine.bracket.refusalReason(routine._fittedGeometry) !== ""
                    targetState: refusedState
                    onTriggered: {
                        routine.refusalReason = routine.bracket.refusalReason(routine._fittedGeometry)
                        routine.machine.log("unusual bracket refused: " + routine.refusalReason)
                    }
                }
            }
            DSM.State { id: refusedState }
            DSM.State { id: probeFailedState }
            DSM.State { id: probeTouchOffFailedState }
            DSM.State { id: probeTouchedOffEarlyState }
        }
    }

    ORapidStateMachine {
        id: succeededState
        name: "retractToLoading"
        ypos: routine.loadingPositionY
        runInModalSandbox: routine._runInModalSandbox
        onEntered: {
            routine._running = false
            Mill.configuration.saveBracketGeometry(routine.bracket.geometry)
            routine.bracket.attached = true
            routine.machine.log("bracket located")
        }
        abortedTargetState: doneState
        finishedTargetState: doneState
    }
    DSM.State {
        id: cancelledState
        onEntered: {
            routine._running = false
            Mill.cancel()
            routine.restoreBracket()
            Mill.gcodeState.notice = "Locating the bracket was cancelled; the bracket was left as it was."
            routine.machine.log("bracket locating cancelled")
            routine._ended()
        }
        DSM.SignalTransition { signal: routine._ended; targetState: doneState }
    }
    DSM.FinalState { id: doneState }
}
