import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM

// Stands in for the job state, whose routine is not part of this build yet:
// it finishes at once. It offers the flags the homed state reads.
DSM.State {
    property var plansToCut: null
    readonly property bool canJog: false
    readonly property bool jogging: false
    readonly property bool verifyingJob: false
    readonly property bool jobStarted: false
    readonly property bool cutting: false
    readonly property bool changingTool: false
    initialState: finishedAtOnce
    DSM.FinalState { id: finishedAtOnce }
}
