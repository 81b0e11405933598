import QtQuick 2.11
import "MachineRules.js" as MachineRules

// The banner of the machine's condition. Its text changes only while some
// input holds, so it stays readable while the banner fades out.
Rectangle {
    id: banner
    property bool disconnected: false
    property bool initializing: false
    property bool estop: false
    property bool windowOut: false
    property bool vfdOut: false
    property bool vfdOut2: false
    property bool escRebooting: false
    property bool stateError: false
    property bool unhomed: false
    property bool jobPaused: false
    readonly property bool anyCondition: disconnected || initializing || estop || windowOut || vfdOut || vfdOut2
                                         || escRebooting || stateError || unhomed || jobPaused
    property string text: ""

    function update() {
        text = MachineRules.warningText({
            stateError: stateError, disconnected: disconnected, initializing: initializing, estop: estop,
            vfdOut: vfdOut, windowOut: windowOut, vfdOut2: vfdOut2, escRebooting: escRebooting,
            unhomed: unhomed, jobPaused: jobPaused
        }, text)
    }
    onDisconnectedChanged: update()
    onInitializingChanged: update()
    onEstopChanged: update()
    onWindowOutChanged: update()
    onVfdOutChanged: update()
    onVfdOut2Changed: update()
    onEscRebootingChanged: update()
    onStateErrorChanged: update()
    onUnhomedChanged: update()
    onJobPausedChanged: update()
    Component.onCompleted: update()

    implicitHeight: Math.max(48, warningText.implicitHeight + 16)
    color: theme.warningColor2
    opacity: anyCondition ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 100 } }

    Text {
        textFormat: Text.PlainText
        id: warningText
        objectName: "machineWarningText"
        anchors.centerIn: parent
        // Narrow places (the home screen) wrap the longer conditions.
        width: parent.width - 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: banner.text
        color: "white"
        font.bold: true
        font.pointSize: 14
    }
}
