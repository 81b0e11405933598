import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM
import Zentraloq 1.0

// A state that runs one probe cycle and leaves for successState or
// failureState; its own success also needs successCondition.
DSM.State {
    id: probeState
    property OProbeCycle probeCycle: OProbeCycle {}
    property var successState: null
    property var failureState: null
    property bool successCondition: true

    signal success()
    signal failure()

    onEntered: probeCycle.run(Mill)

    DSM.SignalTransition { signal: probeState.probeCycle.success; targetState: probeState.successState }
    DSM.SignalTransition { signal: probeState.probeCycle.failure; targetState: probeState.failureState }

    Connections {
        target: probeState.probeCycle
        function onSuccess() { if (probeState.successCondition) probeState.success(); else probeState.failure() }
        function onFailure() { probeState.failure() }
    }
}
