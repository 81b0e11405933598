import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0

// A state that runs one G-code program on the machine, when runCondition
// holds on entry, and finishes when its completion mark comes back or it
// was aborted.
DSM.State {
    id: runState
    property alias gcode: job.gcode
    property alias suffix: job.suffix
    property alias file: job.file
    property alias vars: job.vars
    property alias runInModalSandbox: job.runInModalSandbox
    property alias runningTargetState: runningTransition.targetState
    property alias abortedTargetState: abortedTransition.targetState
    property alias finishedTargetState: finishedTransition.targetState
    property alias finishedGuard: finishedTransition.guard
    property bool runCondition: true

    signal running()
    signal aborted()
    // The program ran to its end (the finished transition was taken).
    signal completed()
    signal checked(bool run)

    function isSameMpos(a, b) { return Math.abs(a - b) < 0.001 }

    initialState: checkStart

    ORunGCode { id: job; machine: Mill }

    DSM.SignalTransition { id: runningTransition; signal: runState.running }
    DSM.SignalTransition { id: abortedTransition; signal: runState.aborted }
    DSM.SignalTransition { id: finishedTransition; signal: runState.finished; onTriggered: runState.completed() }

    DSM.State {
        id: checkStart
        onEntered: runState.checked(runState.runCondition)
        DSM.SignalTransition { signal: runState.checked; guard: run; targetState: startJob }
        DSM.SignalTransition { signal: runState.checked; guard: !run; targetState: finishedJob }
    }
    DSM.State {
        id: startJob
        onEntered: job.start()
        DSM.SignalTransition { signal: job.start; targetState: runningJob }
    }
    DSM.State {
        id: runningJob
        onEntered: runState.running()
        DSM.SignalTransition { signal: job.abort; targetState: abortedJob }
        DSM.SignalTransition { signal: job.finished; targetState: finishedJob }
    }
    DSM.FinalState {
        id: abortedJob
        onEntered: runState.aborted()
    }
    DSM.FinalState { id: finishedJob }
}
