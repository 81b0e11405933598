import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0

// A state that runs one probe cycle and leaves for successState or
// failureState; its own success also needs successCondition. Without
// runCondition on entry nothing is sent and it leaves for refusedState. A
// contact where the probe started (it already touched something) leaves for
// alreadyTouchingState, when there is one.
DSM.State {
    id: probeState
    property OProbeCycle probeCycle: OProbeCycle {}
    property var successState: null
    property var failureState: null
    property var refusedState: null
    property var alreadyTouchingState: null
    property bool successCondition: true
    property bool runCondition: true

    signal success()
    signal failure()
    signal refused()

    onEntered: runCondition ? probeCycle.run(Mill) : refused()

    readonly property bool _alreadyTouching: !!alreadyTouchingState && probeCycle.contactWithoutTravel
    DSM.SignalTransition { signal: probeState.probeCycle.success; guard: !probeState._alreadyTouching; targetState: probeState.successState }
    DSM.SignalTransition { signal: probeState.probeCycle.success; guard: probeState._alreadyTouching; targetState: probeState.alreadyTouchingState }
    DSM.SignalTransition { signal: probeState.probeCycle.failure; targetState: probeState.failureState }
    DSM.SignalTransition { signal: probeState.refused; targetState: probeState.refusedState }

    Connections {
        target: probeState.probeCycle
        function onSuccess() {
            if (probeState._alreadyTouching) return
            if (probeState.successCondition) probeState.success(); else probeState.failure()
        }
        function onFailure() { probeState.failure() }
    }
}
