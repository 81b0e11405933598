import QtQuick 2.11
import "Components"

// The controller's error message, until the user clears it.
Rectangle {
    id: banner
    objectName: "machineError"
    readonly property string message: ctx.gcode.errorMessage
    height: 48
    color: theme.ourRed
    visible: message !== ""

    Text {
        objectName: "machineErrorText"
        anchors { left: parent.left; leftMargin: 16; right: clearButton.left; verticalCenter: parent.verticalCenter }
        text: "Mill Error: \"" + banner.message + "\""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"
        font.bold: true
        font.pointSize: 14
    }
    ODialogButton {
        id: clearButton
        objectName: "machineErrorClear"
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: "clear"
        onClicked: Mill.clearError()
    }
}
