import QtQuick 2.11
import QtQuick.Controls 2.4

Switch {
    id: control
    property color activeBackgroundColor: theme.primaryButtonEnabledColor
    indicator: Rectangle {
        implicitWidth: 60
        implicitHeight: 30
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? (control.enabled ? control.activeBackgroundColor : theme.primaryButtonDisabledColor)
                               : "#151515"
        Rectangle {
            width: 22
            height: 22
            radius: 11
            color: "#FFFFFF"
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 4 : 4
        }
    }
}
