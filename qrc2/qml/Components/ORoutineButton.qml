import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11

// A choice among probing routines: icon, title and a line of description.
Button {
    id: control
    focusPolicy: Qt.NoFocus
    property string descText: ""
    property url iconSource: ""
    property size iconSourceSize: Qt.size(48, 48)

    background: Rectangle {
        color: control.pressed || control.checked ? theme.buttonSelectedColor : "transparent"
        radius: 4
    }
    contentItem: RowLayout {
        spacing: 12
        Image {
            visible: control.iconSource != ""
            source: control.iconSource
            sourceSize: control.iconSourceSize
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                text: control.text
                font: theme.smallBold
                color: control.enabled ? theme.defaultTextColor : theme.disabledTextColor
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                text: control.descText
                font: theme.descriptionText
                color: theme.descriptionTextColor
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }
}
