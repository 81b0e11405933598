import QtQuick 2.11
import QtQuick.Controls 2.4

ToolTip {
    id: control
    text: "~tooltip~"
    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: theme.descriptionText
        color: theme.defaultTextColor
        wrapMode: Text.WordWrap
    }
    background: Rectangle {
        radius: 4
        color: theme.primaryButtonDisabledColor
        border.color: theme.navigationColor
    }
}
