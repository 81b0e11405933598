import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11

// The secondary button; ONextButton restyles it as the primary one.
Button {
    id: control
    focusPolicy: Qt.NoFocus

    property int buttonBorderRadius: 4
    property int buttonBorderWidth: 2
    property color buttonBackgroundColor: theme.secondaryButtonColor
    property color buttonTextColor: enabled ? theme.buttonEnabledTextColor : theme.buttonDisabledTextColor
    property real buttonTextLineHeight: 1.0
    property color buttonBorderColor: "#999999"
    property url iconSource: ""
    property size iconSourceSize: Qt.size(16, 16)
    property bool iconOnRight: false
    property real iconRotation: 0

    font: theme.openSans_16_demi_bold
    implicitHeight: 48
    implicitWidth: Math.max(110, contentItem.implicitWidth + leftPadding + rightPadding)

    contentItem: RowLayout {
        spacing: 8
        Image {
            visible: !control.iconOnRight && control.iconSource != ""
            source: control.iconOnRight ? "" : control.iconSource
            sourceSize: control.iconSourceSize
            rotation: control.iconRotation
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            textFormat: Text.PlainText
            visible: control.text !== ""
            text: control.text
            font: control.font
            color: control.buttonTextColor
            lineHeight: control.buttonTextLineHeight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        Image {
            visible: control.iconOnRight && control.iconSource != ""
            source: control.iconOnRight ? control.iconSource : ""
            sourceSize: control.iconSourceSize
            rotation: control.iconRotation
            Layout.alignment: Qt.AlignVCenter
        }
    }

    background: Rectangle {
        radius: control.buttonBorderRadius
        border.width: control.buttonBorderWidth
        border.color: control.enabled ? control.buttonBorderColor : theme.disabledTextColor
        color: (control.enabled && (control.pressed || control.checked))
               ? theme.buttonSelectedColor
               : (control.flat ? "transparent" : control.buttonBackgroundColor)
    }
}
