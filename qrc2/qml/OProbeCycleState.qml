import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0

// A state that runs one probe cycle and leaves for successState or
// failureState; its own success also needs successCondition. Without
// runCondition on entry nothing is sent and it leaves for refusedState.
DSM.State {
    id: probeState
    property OProbeCycle probeCycle: OProbeCycle {}
    property var successState: null
    property var failureState: null
    property var refusedState: null
    property bool successCondition: true
    property bool runCondition: true

    signal success()
    signal failure()
    signal refused()

    onEntered: runCondition ? probeCycle.run(Mill) : refused()

    DSM.SignalTransition { signal: probeState.probeCycle.success; targetState: probeState.successState }
    DSM.SignalTransition { signal: probeState.probeCycle.failure; targetState: probeState.failureState }
    DSM.SignalTransition { signal: probeState.refused; targetState: probeState.refusedState }

    Connections {
        target: probeState.probeCycle
        function onSuccess() { if (probeState.successCondition) probeState.success(); else probeState.failure() }
        function onFailure() { probeState.failure() }
    }
}
