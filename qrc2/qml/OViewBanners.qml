import QtQuick 2.11

// The machine's condition and the controller's error, one above the other,
// as the 3D view shows them above its status line; right of what covers the
// view's left part, which each banner keeps clear of itself: without the
// view a loader places the column and sizes it whole.
Column {
    id: banners
    objectName: "warningsColumn"
    // Width at the left that something else covers.
    property real coveredLeft: 0
    spacing: 20
    OMachineWarning {
        objectName: "machineWarning"
        readonly property var sm: mainWindow.smFlags
        x: banners.coveredLeft
        width: banners.width - banners.coveredLeft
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
    OMachineError {
        x: banners.coveredLeft
        width: banners.width - banners.coveredLeft
    }
}
