import QtQuick 2.11
import "Components"

// The controller's error message, until the user clears it. A long message
// wraps onto more lines, so that it stays readable on a narrow screen.
Rectangle {
    id: banner
    objectName: "machineError"
    readonly property string message: ctx.gcode.errorMessage
    height: Math.max(48, messageText.implicitHeight + 16)
    color: theme.ourRed
    visible: message !== ""

    Text {
        id: messageText
        objectName: banner.objectName + "Text"
        anchors { left: parent.left; leftMargin: 16; right: clearButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: "Mill Error: \"" + banner.message + "\""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        color: "white"
        font.bold: true
        font.pointSize: 14
    }
    ODialogButton {
        id: clearButton
        objectName: banner.objectName + "Clear"
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: "clear"
        onClicked: Mill.clearError()
    }
}
