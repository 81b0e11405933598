import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "ProbingRules.js" as ProbingRules
import "MaterialRules.js" as MaterialRules

// Where the stock sits: its offsets from the fixturing origin, which corner
// it is aligned to, and the vise surface it rests on.
OCardView {
    id: card
    objectName: "materialPlacementCard"
    title: qsTr("MATERIAL PLACEMENT")
    readonly property var stock: Document.stock
    property var stateMachine: null
    property bool aaxison: false
    // The dialogs it opens: the probing palette and the vise step change.
    property var probingPalette: null
    property var stepChangeDialog: null

    readonly property bool unitsInMM: Settings.unitsInMM
    readonly property string unit: unitsInMM ? "mm" : "in"
    readonly property var setup: Mill.millSetup
    readonly property bool viseAttached: !!setup.lpv && setup.lpv.attached
    readonly property bool machineIdle: !!stateMachine && !!stateMachine.idle

    // A click checks its radio button: all of them follow the stock again.
    function align(anchor, value) {
        stock.placement[anchor] = value
        ;[alignLeft, alignRight, alignFront, alignBack].forEach(function(radio) { radio.checked = Qt.binding(radio.inForce) })
    }
    function isValid() {
        return [xField, yField, zField].every(function(f) {
            var text = f.value.trim()
            return text !== "" && isFinite(Number(text.replace(Qt.locale().decimalPoint, ".")))
        })
    }
    summary: qsTr("Alignment: ") + MaterialRules.alignmentText(stock.placement) + "\n"
             + qsTr("Position: ") + " x " + xField.value + unit + ", y " + yField.value + unit + ", z " + zField.value + unit

    component Heading: OText {
        font: theme.smallBold
        Layout.fillWidth: true
    }
    component Body: OText {
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    Body {
        objectName: "rotaryOffsetWarning"
        visible: card.aaxison
        color: theme.ourRed
        text: qsTr("Material offsets should generally not be used while the 4th Axis is attached.")
    }
    Heading { text: qsTr("MATERIAL OFFSET Z") }
    OSizeField {
        id: zField
        objectName: "offsetZField"
        title: "Z"
        target: card.stock.placement.offset
        propertyName: "z"
        Layout.fillWidth: true
    }
    Heading { text: qsTr("PROBING"); visible: !card.aaxison }
    Body {
        visible: !card.aaxison
        text: qsTr("Precisely locate your material by probing it or by jogging the tool to its edges.")
    }
    ONextButton {
        objectName: "materialOffsetProbingButton"
        visible: !card.aaxison
        text: qsTr("MATERIAL OFFSET PROBING ROUTINES")
        enabled: card.machineIdle
        Layout.fillWidth: true
        onClicked: if (card.probingPalette) card.probingPalette.open()
    }
    OCardView {
        objectName: "offsetXYCard"
        title: qsTr("MATERIAL OFFSET X & Y")
        showAutoUpdateTag: true
        Layout.fillWidth: true
        OSizeField {
            id: xField
            objectName: "offsetXField"
            title: "X"
            target: card.stock.placement.offset
            propertyName: "x"
            Layout.fillWidth: true
        }
        OSizeField {
            id: yField
            objectName: "offsetYField"
            title: "Y"
            target: card.stock.placement.offset
            propertyName: "y"
            Layout.fillWidth: true
        }
    }
    Heading { text: qsTr("ALIGNMENT") }
    RowLayout {
        ORadioButton {
            id: alignLeft
            objectName: "alignLeft"
            text: qsTr("Left")
            checked: !card.stock.placement.anchorRight
            readonly property var inForce: function() { return !card.stock.placement.anchorRight }
            enabled: !card.aaxison && !(card.viseAttached && !card.setup.lpv.horizontal)
            onClicked: card.align("anchorRight", false)
        }
        ORadioButton {
            id: alignRight
            objectName: "alignRight"
            text: qsTr("Right")
            checked: card.stock.placement.anchorRight
            readonly property var inForce: function() { return card.stock.placement.anchorRight }
            enabled: !card.aaxison && !(card.viseAttached && !card.setup.lpv.horizontal)
            onClicked: card.align("anchorRight", true)
        }
    }
    RowLayout {
        readonly property bool usable: !card.aaxison && !card.setup.bracket.attached && !(card.viseAttached && card.setup.lpv.horizontal)
        ORadioButton {
            id: alignFront
            objectName: "alignFront"
            text: qsTr("Front")
            checked: !card.stock.placement.anchorBack
            readonly property var inForce: function() { return !card.stock.placement.anchorBack }
            enabled: parent.usable
            onClicked: card.align("anchorBack", false)
        }
        ORadioButton {
            id: alignBack
            objectName: "alignBack"
            text: qsTr("Back")
            checked: card.stock.placement.anchorBack
            readonly property var inForce: function() { return card.stock.placement.anchorBack }
            enabled: parent.usable
            onClicked: card.align("anchorBack", true)
        }
    }
    OViseSurface {
        objectName: "placementViseSurface"
        visible: card.viseAttached
        title: qsTr("Vise Surface:")
        enabled: card.machineIdle
        stepChangeDialog: card.stepChangeDialog
    }
}
