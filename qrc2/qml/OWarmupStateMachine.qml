import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM

// The spindle warm-up: to the middle of the X travel, the spindle at four
// rising speeds for ten minutes, then back to where it was. The wizard only
// mirrors the states.
DSM.State {
    id: warmup
    // The root state machine: its cancel and its log.
    property var machine: null
    property var wizard: null

    property vector3d restorePosition: Qt.vector3d(0, 0, 0)
    property bool _runInModalSandbox: false
    // Why it was left before its own end: "estop", "disconnected" or
    // "other" (an illegal request); empty while it runs or after its end.
    property string interruption: ""
    property bool _ended: false
    // Whether the spindle may be running and no stop was sent since.
    property bool _spindleMayRun: false
    // The spindle run: each speed and how long it holds (G4 P counts seconds).
    readonly property var steps: [{ rpm: 10000, seconds: 60 }, { rpm: 16000, seconds: 120 },
                                  { rpm: 22000, seconds: 180 }, { rpm: 28000, seconds: 240 }]
    readonly property int totalSeconds: steps.reduce(function(sum, step) { return sum + step.seconds }, 0)
    // When the controller took the spindle run (ms since the epoch), 0 before.
    property double spindleStartedAt: 0

    readonly property alias startPrompt: startPromptState
    readonly property alias rapidToWarmupPos: rapidToWarmupPosState
    readonly property alias warmupInProgress: warmupInProgressState
    readonly property alias warmupFinished: warmupFinishedState
    readonly property alias cancelled: cancelledState
    readonly property alias cancelable: cancelableState
    readonly property alias done: doneState

    signal backButtonPressed()
    signal nextButtonPressed()
    signal cancelButtonPressed()

    // Stops and flushes; no Z move while the emergency stop is down.
    function stopMachine() {
        _spindleMayRun = false
        Mill.cancel(true, !ctx.machine.estop)
    }

    onEntered: {
        if (wizard) wizard.stateMachine = warmup
        interruption = ""
        _ended = false
        _spindleMayRun = false
        spindleStartedAt = 0
        // The moves below assume millimetres and must never restore a running spindle.
        Mill.setDefaultControllerState()
    }
    onExited: {
        if (_ended) return
        // Whatever took the homed state away, the spindle must not go on.
        if (_spindleMayRun && ctx.machine.connected) stopMachine()
        interruption = !ctx.machine.connected ? "disconnected" : ctx.machine.estop ? "estop" : "other"
        machine.log("warm-up interrupted")
    }

    initialState: cancelableState

    DSM.State {
        id: cancelableState
        initialState: startPromptState
        onEntered: {
            var mpos = Mill.gcodeState.mpos
            warmup.restorePosition = Qt.vector3d(mpos.x, mpos.y, mpos.z)
        }
        DSM.SignalTransition { signal: warmup.cancelButtonPressed; targetState: cancelledState }
        DSM.SignalTransition { signal: warmup.machine.cancel; targetState: cancelledState }

        DSM.State {
            id: startPromptState
            DSM.SignalTransition { signal: warmup.nextButtonPressed; targetState: rapidToWarmupPosState }
        }
        ORapidStateMachine {
            id: rapidToWarmupPosState
            name: "rapidToWarmupPos"
            xpos: Mill.posLimits.max.x / 2
            runInModalSandbox: warmup._runInModalSandbox
            abortedTargetState: cancelledState
            finishedTargetState: warmupInProgressState
        }
        ORunGCodeStateMachine {
            id: warmupInProgressState
            gcode: "(warmup)\n" + warmup.steps.map(function(step) {
                return "M3 S" + step.rpm + "\nG4 P" + step.seconds
            }).join("\n") + "\nM5"
            runInModalSandbox: warmup._runInModalSandbox
            onRunning: {
                warmup._spindleMayRun = true
                warmup.spindleStartedAt = Date.now()
            }
            onCompleted: warmup._spindleMayRun = false
            abortedTargetState: cancelledState
            finishedTargetState: warmupFinishedState
        }
    }
    DSM.State {
        id: warmupFinishedState
        onEntered: warmup.machine.log("warm-up finished")
        DSM.TimeoutTransition { timeout: 0; targetState: doneState }
    }

    DSM.State {
        id: finishIfCancelled
        DSM.SignalTransition { signal: warmup.cancelButtonPressed; targetState: finalState; onTriggered: warmup.stopMachine() }
        DSM.SignalTransition { signal: warmup.machine.cancel; targetState: finalState; onTriggered: warmup.stopMachine() }
        DSM.State {
            id: cancelledState
            onEntered: warmup.stopMachine()
            DSM.TimeoutTransition { timeout: 500; targetState: doneState }
        }
        ORapidStateMachine {
            id: doneState
            name: "restorePosition"
            xpos: warmup.restorePosition.x
            ypos: warmup.restorePosition.y
            runInModalSandbox: warmup._runInModalSandbox
            abortedTargetState: finalState
            finishedTargetState: finalState
        }
    }
    DSM.FinalState {
        id: finalState
        onEntered: {
            warmup._ended = true
            warmup.machine.log("warm-up state machine finished")
        }
    }
}
