import QtQuick 2.11

// Milling time as HH:MM with the seconds (:SS) in a second label; dashes
// while the time is not known.
Item {
    id: root
    property real millTime: 0    // milliseconds
    property bool known: true
    property color millTimeTextColor: theme.defaultTextColor
    property font hoursMinutesFont: theme.openSans_24
    property font secondsFont: theme.openSans_16

    function pad(n) { return n < 10 ? "0" + n : "" + n }
    readonly property int totalSeconds: Math.floor(millTime / 1000)

    implicitWidth: hoursMinutes.implicitWidth + seconds.implicitWidth
    implicitHeight: hoursMinutes.implicitHeight

    Text {
        textFormat: Text.PlainText
        id: hoursMinutes
        text: root.known ? root.pad(Math.floor(root.totalSeconds / 3600)) + ":" + root.pad(Math.floor(root.totalSeconds / 60) % 60)
                         : "--:--"
        font: root.hoursMinutesFont
        color: root.millTimeTextColor
    }
    Text {
        textFormat: Text.PlainText
        id: seconds
        anchors.left: hoursMinutes.right
        anchors.baseline: hoursMinutes.baseline
        text: ":" + (root.known ? root.pad(root.totalSeconds % 60) : "--")
        font: root.secondsFont
        color: root.millTimeTextColor
    }
}
