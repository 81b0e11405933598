import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// Which side of the tool touched the edge: three radio buttons standing for
// +1, 0 (the centre) and -1. The two edges need a known tool.
RowLayout {
    id: choice
    // [text, side] for each button, in order.
    property var options: []
    property int side: 0
    property int preselected: 0
    property bool edgesEnabled: true
    property string namePrefix: ""
    spacing: 8

    function reset() { side = preselected }
    Component.onCompleted: reset()

    Repeater {
        model: choice.options
        ORadioButton {
            objectName: choice.namePrefix + modelData[0].replace(/ /g, "")
            text: modelData[0]
            checked: choice.side === modelData[1]
            enabled: modelData[1] === 0 || choice.edgesEnabled
            onClicked: choice.side = modelData[1]
        }
    }
}
