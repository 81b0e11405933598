import QtQuick 2.11
import QtQuick.Controls 2.4

// What to jog: an axis and a direction, disabled at the travel limit in
// that direction. Triggered it asks for a step; `hold` asks for a
// continuous jog and `cancel` ends it.
Action {
    id: jogAction
    // The machine state machine (may be missing).
    property var stateMachine: null
    property bool atLimit: false
    // No step is computed from an unknown position.
    property bool positionKnown: true
    property real direction: 1
    property string axis: ""
    property bool incremental: true
    property bool currentlyHeld: false
    property bool explicitDisable: false
    property bool explicitDisableTwo: false

    signal hold()
    signal cancel()

    // A held button stays enabled so that its release is seen.
    enabled: (!!stateMachine && stateMachine.canJog && positionKnown && !atLimit && !explicitDisable
              && !explicitDisableTwo)
             || currentlyHeld

    onTriggered: {
        incremental = true
        if (stateMachine) stateMachine.startJogging(jogAction)
    }
    onHold: {
        incremental = false
        if (stateMachine) stateMachine.startJogging(jogAction)
    }
    // A jog that already ended by itself needs no cancel.
    onCancel: if (stateMachine && stateMachine.jogging) stateMachine.cancel()
}
