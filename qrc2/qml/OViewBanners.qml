import QtQuick 2.11

// The machine's condition and the controller's error, one above the other,
// as the 3D view shows them above its status line; right of what covers the
// view's left part.
Column {
    objectName: "warningsColumn"
    // Width at the left that something else covers.
    property real coveredLeft: 0
    anchors.leftMargin: coveredLeft + 20
    spacing: 20
    OMachineWarning {
        objectName: "machineWarning"
        readonly property var sm: mainWindow.smFlags
        width: parent.width
        disconnected: !sm.connected
        initializing: !!sm.initializing
        windowOut: !!sm.windowOut
        vfdOut: !!sm.vfdOut
        vfdOut2: !!sm.vfdOut2
        escRebooting: !!sm.escRebooting
        estop: !!sm.estop
        stateError: !!sm.error
        unhomed: !sm.homed || !!sm.unhomed
        // Waiting for the start prompt (or the first tool) is no pause.
        jobPaused: !!sm.jobUnderway && !sm.interlock && !sm.cutting
    }
    OMachineError { width: parent.width }
}
