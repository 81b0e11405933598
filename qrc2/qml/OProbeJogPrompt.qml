import QtQml.StateMachine 1.0 as DSM

// The jog prompt: the user may jog until Start (the routine's Next) begins
// the first probe. Entering it forgets why a previous attempt failed.
DSM.State {
    id: prompt
    property var routine: null
    property var next: null
    readonly property bool canJog: notJogging.active
    readonly property bool jogging: joggingState.active

    initialState: notJogging
    onEntered: routine.failureMessage = ""
    DSM.SignalTransition { signal: prompt.routine.nextButtonPressed; targetState: prompt.next }

    DSM.State {
        id: notJogging
        DSM.SignalTransition { signal: prompt.routine.machine.startJogging; targetState: joggingState }
    }
    OJogStateMachine {
        id: joggingState
        machine: prompt.routine.machine
        onEntered: jogAction = prompt.routine.machine._joggingAction
        DSM.SignalTransition { signal: joggingState.finished; targetState: notJogging }
    }
}
