import QtQml.StateMachine 1.0 as DSM

// A state that computes on entry (its own onEntered) and then decides: pass
// leads to passState, anything else to failState.
DSM.State {
    id: check
    property var passState: null
    property var failState: null
    signal decided(bool pass)
    // Call at the end of onEntered.
    function decide(pass) { decided(pass) }
    DSM.SignalTransition { signal: check.decided; guard: pass; targetState: check.passState }
    DSM.SignalTransition { signal: check.decided; guard: !pass; targetState: check.failState }
}
