import QtQuick 2.11
import QtQuick.Controls 2.4
import "Components"

// The stock probing and location routines. Each button acts, then closes
// the palette; all are enabled only while the machine is idle.
ODialog {
    id: palette
    objectName: controlScreen ? "controlMaterialPlacementDialog" : "materialPlacementDialog"
    property var stateMachine: null
    property bool aaxison: false
    // Shown on the control screen, or that screen is open.
    property bool controlScreen: false
    property bool controlOpen: false
    // The wizards it opens: singleAxis, manual (this screen's own).
    property var wizards: ({})
    readonly property bool machineIdle: !!stateMachine && !!stateMachine.idle
    readonly property bool noControl: !controlScreen && !controlOpen

    title: qsTr("PROBE MATERIAL")
    modal: false
    width: controlScreen ? 700 : 480

    function act(start) {
        close()
        start()
    }
    function openWizard(name) {
        var wizard = wizards[name]
        close()
        if (wizard) wizard.open()
    }

    contentItem: Column {
        spacing: 8
        ORoutineButton {
            objectName: "automaticStockProbing"
            text: qsTr("Automatic Stock Probing")
            descText: qsTr("Locate conductive material's front-left in one step")
            visible: !palette.aaxison
            enabled: palette.machineIdle
            width: parent.width
            onClicked: palette.act(function() { palette.stateMachine.probeMaterial(false) })
        }
        ORoutineButton {
            objectName: "zOnlyStockProbing"
            text: qsTr("Z-only Stock Probing")
            descText: qsTr("Measure thickness of conductive material")
            visible: !palette.aaxison
            enabled: palette.machineIdle
            width: parent.width
            onClicked: palette.act(function() { palette.stateMachine.probeMaterial(true) })
        }
        ORoutineButton {
            objectName: "rotaryLengthProbing"
            text: qsTr("4th Axis Stock Length Probing")
            descText: qsTr("Locate conductive material's right edge")
            visible: palette.aaxison && palette.noControl
            enabled: palette.machineIdle
            width: parent.width
            onClicked: palette.act(function() { palette.stateMachine.probeMaterial4Alength() })
        }
        ORoutineButton {
            objectName: "rotaryDiameterProbing"
            text: qsTr("4th Axis Stock Diameter Probing")
            descText: qsTr("Determine conductive cylindrical material's diameter")
            visible: palette.aaxison && palette.noControl
            enabled: palette.machineIdle
            width: parent.width
            onClicked: palette.act(function() { palette.stateMachine.probeMaterial4Aradius() })
        }
        ORoutineButton {
            objectName: "singleAxisStockProbing"
            text: qsTr("Single-Axis Stock Probing")
            descText: qsTr("Locate conductive material via single-axis probing")
            visible: palette.noControl
            enabled: palette.machineIdle
            width: parent.width
            onClicked: palette.openWizard("singleAxis")
        }
        ORoutineButton {
            objectName: "manualStockLocation"
            text: qsTr("Manual Stock Location")
            descText: qsTr("Locate non-conductive material via jog")
            enabled: palette.machineIdle
            width: parent.width
            onClicked: palette.openWizard("manual")
        }
    }
}
