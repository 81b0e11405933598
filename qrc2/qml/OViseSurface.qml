import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// The vise surface the stock rests on. With a measured tool length a change
// goes through the step change dialog; the buttons follow the vise's
// surface again after every click, so a cancelled change shows the old one.
RowLayout {
    id: row
    property string title: ""
    property var stepChangeDialog: null
    readonly property var lpv: Mill.millSetup.lpv
    readonly property bool toolOffsetValid: !!ctx.gcode.toolOffset && ctx.gcode.toolOffset.valid
    spacing: 8

    function choose(step) {
        if (step === lpv.surface) return
        if (toolOffsetValid && stepChangeDialog) {
            stepChangeDialog.whichStep = step
            stepChangeDialog.open()
        } else {
            lpv.surface = step
        }
    }

    OText { text: row.title; font: theme.descriptionText }
    Repeater {
        id: buttons
        model: [qsTr("Bed"), qsTr("Inner Step"), qsTr("Outer Step")]
        ORadioButton {
            objectName: row.objectName + "_" + index
            text: modelData
            function inForce() { return row.lpv.surface === index }
            checked: inForce()
            onClicked: {
                row.choose(index)
                for (var i = 0; i < buttons.count; ++i) {
                    var radio = buttons.itemAt(i)
                    radio.checked = Qt.binding(radio.inForce)
                }
            }
        }
    }
}
