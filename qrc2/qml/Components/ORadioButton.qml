import QtQuick 2.11
import QtQuick.Controls 2.4

RadioButton {
    id: control
    opacity: enabled ? 1.0 : 0.5
    font: theme.descriptionText
    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: control.checked ? "#FFFFFF" : theme.descriptionTextColor
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: theme.descriptionTextColor
            visible: control.checked
        }
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: theme.defaultTextColor
        verticalAlignment: Text.AlignVCenter
        leftPadding: control.indicator.width + control.spacing
    }
}
