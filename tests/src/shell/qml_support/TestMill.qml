import QtQuick 2.11

// The machine object as the pages read it, with no machine behind it. The
// command log is the real one (set by the test runner).
QtObject {
    property string hardwareVersionString: ""
    signal hardwareVersionChanged()
    onHardwareVersionStringChanged: hardwareVersionChanged()
    property real totalMilledTime: 0
    property real lastJobMillTime: 0
    property string firmwareVersionString: ""
    property string firmwareVersionDetailedString: ""
    property bool canRotateLeftMount: false
    property bool canRotateRightMount: false
    property bool canRotateTopMount: false
    property var commandLog: null
    property var posLimits: ({ min: { x: 0, y: 0, z: -90 }, max: { x: 200, y: 150, z: 0 } })
    property QtObject machineState: QtObject {
        property bool connected: false
        property bool programStop: false
        property string programStopMessage: ""
    }
    property QtObject hold: QtObject {
        property bool holding: false
        property int programSpindleMode: 0
        property real programSpindleSpeed: 0
        property bool spindleStopped: false
    }
    property QtObject gcodeState: QtObject {
        property int lineNumber: 0
        property real feedrateOverride: 1.0
        property real spindleSpeedOverride: 1.0
        property QtObject mpos: QtObject {
            property real x: 100
            property real y: 75
            property real z: -45
            property real a: 0
        }
    }
    property QtObject configuration: QtObject {
        property real lastMaintenanceTime: -1
        property int maintenanceDoneCount: 0
        function setMaintenanceDone() { maintenanceDoneCount++ }
    }
    property QtObject millSetup: QtObject {
        property string millVersionString: "Korvex Tools Bench CNC Milling Machine"
        property int millVersion: 6
        property bool isUsingCylindricalStock: false
        property var millVersionCalls: []
        property QtObject aaxis: QtObject { property bool attached: false }
        property QtObject bracket: QtObject { property bool attached: false }
        property QtObject lpv: QtObject {
            property int surface: 0
            property bool attached: false
            property bool horizontal: false
        }
        property QtObject minipcb: QtObject { property bool attached: false }
        property bool fixturingPlateAttached: false
        property bool thirdPalletAttached: false
        property var fixturingOffset: ({ x: 4.69, y: 3.67, z: 0 })
        property real leftRightFixturingSpan: 180
        property real frontBackFixturingSpan: 232
        function setMillVersionInt(n) { millVersionCalls = millVersionCalls.concat([n]) }
    }
    // The firmware flasher: what the wizards asked of it and of the machine.
    property bool outOfDateFirmware: false
    property int reboots: 0
    function rebootToBootloader() { reboots++ }
    property QtObject firmwareFlasher: QtObject {
        property bool readyToFlash: false
        property int currentPage: 0
        property int totalPages: 0
        property string lastError: ""
        property string versionHintString: ""
        property bool hasBuiltInImage: true
        property var starts: []
        signal success()
        signal failed()
        function startFlash(firmware) {
            starts = starts.concat([firmware === undefined ? "built-in" : String(firmware)])
        }
        function firmwareRefusal(firmware) { return "" }
    }
    // Lines the controller refused during the job: a refused move holds it.
    signal motionLineRefused()
    property var refusedLines: []
    function clearRefusedLines() { refusedLines = [] }
    signal requestUserVerification(var jobUuid)
    signal requestToolChange(var tool)
    signal forceCancel()
    property int cancelCount: 0
    function cancel() { cancelCount++ }
    function refreshStatus() {}
    // The tool changer: slot → tool, for development builds.
    property var atcTools: ({})
    function isAtcToolValid(slot) { return !!atcTools[slot] }
    function getAtcTool(slot) { return atcTools[slot] || null }
    function rotateLeftMount() {}
    function rotateRightMount() {}
    function rotateTopMount() {}
}
