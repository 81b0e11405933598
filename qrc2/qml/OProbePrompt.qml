import QtQml.StateMachine 1.0 as DSM

// A prompt of a probing routine: waits for Next.
DSM.State {
    property var routine: null
    property var next: null
    DSM.SignalTransition { signal: routine.nextButtonPressed; targetState: next }
}
