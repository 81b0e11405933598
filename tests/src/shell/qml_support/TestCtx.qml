import QtQuick 2.11

// The render context as the pages read it, with no machine behind it: the
// machine flags, the modal state mirror and the bed setup.
QtObject {
    property QtObject machine: QtObject {
        property bool connected: false
        property bool initializing: false
        property bool escRebooting: false
        property bool interlock: false
        property bool vfdlock: false
        property bool vfdlock2: false
        property bool estop: false
        property bool homed: false
    }
    property QtObject gcode: QtObject {
        property QtObject mpos: Mill.gcodeState.mpos
        property QtObject g55: QtObject {
            property real x: 0
            property real y: 0
            property real z: 0
            property real a: 0
        }
        property var toolOffset: ({ valid: false, value: NaN })
        property string errorMessage: ""
        property string notice: ""
        property int units: 0
        property real feedrate: 0
        property real feedrateOverride: 1
        property int feedrateMode: 1
        property int lineNumber: 0
        property int arcPlaneMode: 0
        property int pathMode: 2
        property int spindleMode: 0
        property real spindleSpeed: 0
        property real spindleSpeedOverride: 1
        property int coordinateSystem: 1
        property int distanceMode: 0
    }
    property QtObject millSetup: QtObject {
        property var fixturingOffset: ({ x: 0, y: 0, z: 0 })
        property string fixturingOriginName: "spoilboard"
        property real leftRightFixturingSpan: 0
        property real frontBackFixturingSpan: 0
        property QtObject aaxis: Mill.millSetup.aaxis
        property QtObject bracket: QtObject {
            property bool attached: false
            property real rotationDegrees: 0
        }
    }
    property var stock: null
}
