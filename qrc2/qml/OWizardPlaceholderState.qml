import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM

// Stands in for a wizard's state whose routine is not part of this build
// yet: it finishes at once. It offers the flags the homed state reads.
DSM.State {
    readonly property bool canJog: false
    readonly property bool jogging: false
    initialState: finishedAtOnce
    DSM.FinalState { id: finishedAtOnce }
}
