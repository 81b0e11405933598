import QtQuick 2.11
import "Components"

// The axis choice of the centre-line wizards: writes the routine's useXaxis.
Column {
    property var routine: null
    spacing: 12
    OText { text: "Pick the axis you would like to probe."; font: theme.descriptionText }
    Row {
        spacing: 24
        ORadioButton {
            objectName: "axisX"
            text: "X"
            checked: !!routine && routine.useXaxis
            onClicked: if (routine) routine.useXaxis = true
        }
        ORadioButton {
            objectName: "axisY"
            text: "Y"
            checked: !!routine && !routine.useXaxis
            onClicked: if (routine) routine.useXaxis = false
        }
    }
}
