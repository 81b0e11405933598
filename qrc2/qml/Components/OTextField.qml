import QtQuick 2.11
import QtQuick.Controls 2.4

TextField {
    id: control
    property int borderWidthNoFocused: 1
    property color backgroundColorEnabled: theme.textFieldColor
    property color backgroundColorDisabled: theme.toneDarkGray
    property color borderColor: theme.descriptionTextColor

    implicitWidth: 135
    implicitHeight: 48
    font: theme.openSans_16
    color: enabled ? theme.defaultTextColor : theme.disabledTextColor
    horizontalAlignment: TextInput.AlignHCenter
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    background: Rectangle {
        radius: 2
        color: control.enabled ? control.backgroundColorEnabled : control.backgroundColorDisabled
        border.width: control.activeFocus ? 2 : control.borderWidthNoFocused
        border.color: control.activeFocus ? theme.toneLightBlue : control.borderColor
    }
}
