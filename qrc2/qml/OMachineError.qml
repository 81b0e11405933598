import QtQuick 2.11
import "Components"

// The controller's error message, until the user clears it; else the
// application's notice of what the user did (a cancel, a refusal), which
// is no error of the machine and does not look like one. A long message
// wraps onto more lines, so that it stays readable on a narrow screen.
Rectangle {
    id: banner
    objectName: "machineError"
    readonly property bool isError: ctx.gcode.errorMessage !== ""
    readonly property string message: isError ? ctx.gcode.errorMessage : (ctx.gcode.notice || "")
    height: Math.max(48, messageText.implicitHeight + 16)
    color: isError ? theme.ourRed : theme.toneDarkBlue
    visible: message !== ""

    Text {
        id: messageText
        objectName: banner.objectName + "Text"
        anchors { left: parent.left; leftMargin: 16; right: clearButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: banner.isError ? "Mill Error: \"" + banner.message + "\"" : banner.message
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
