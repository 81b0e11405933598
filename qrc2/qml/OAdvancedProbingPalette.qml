import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// The routines that place a plan (`wizplan`) by probing or by eye. Each
// button hands the plan to its wizard, starts it and closes the palette;
// all are enabled only while the machine is idle.
ODialog {
    id: palette
    objectName: "probingDialog"
    property var wizplan: null
    property var stateMachine: null
    // Wizards by routine: singleAxis, manual, corner, boss, bore, rect, pocket.
    property var wizards: ({})
    readonly property bool machineIdle: !!stateMachine && !!stateMachine.idle

    title: "PROBING ROUTINES"
    modal: false
    width: 480

    function handOver(name) {
        var wizard = wizards[name]
        if (wizard) wizard.wizplan = wizplan
        return wizard
    }
    function startRoutine(name, start) {
        handOver(name)
        close()
        start()
    }
    function openWizard(name) {
        var wizard = handOver(name)
        close()
        if (wizard && typeof wizard.open === "function") wizard.open()
        else if (wizard) wizard.visible = true
    }

    contentItem: ColumnLayout {
        spacing: 8
        ORoutineButton {
            objectName: "singleAxisPlanProbing"
            text: "Single-axis Plan Probing"
            descText: "Locate conductive edges using single-axis probing"
            enabled: palette.machineIdle
            Layout.fillWidth: true
            onClicked: palette.openWizard("singleAxis")
        }
        ORoutineButton {
            objectName: "manualPlanLocation"
            text: "Manual Plan Location"
            descText: "Manually set plan on nonconductive material"
            enabled: palette.machineIdle
            Layout.fillWidth: true
            onClicked: palette.openWizard("manual")
        }
        OCardView {
            objectName: "advancedProbingCard"
            title: "ADVANCED PROBING"
            expanded: true
            Layout.fillWidth: true
            ORoutineButton {
                objectName: "rectangularOuterCorner"
                text: "Rectangular Outer Corner"
                descText: "Probe an outer corner of a rectangular feature"
                enabled: palette.machineIdle
                Layout.fillWidth: true
                onClicked: palette.startRoutine("corner", palette.stateMachine.probeCorner)
            }
            ORoutineButton {
                objectName: "bossCenterpoint"
                text: "Boss Centerpoint"
                descText: "Locate the centerpoint of a protruding cylinder"
                enabled: palette.machineIdle
                Layout.fillWidth: true
                onClicked: palette.startRoutine("boss", palette.stateMachine.probeBoss)
            }
            ORoutineButton {
                objectName: "boreCenterpoint"
                text: "Bore Centerpoint"
                descText: "Locate the centerpoint of a recessed cylinder"
                enabled: palette.machineIdle
                Layout.fillWidth: true
                onClicked: palette.startRoutine("bore", palette.stateMachine.probeBore)
            }
            ORoutineButton {
                objectName: "webCenterline"
                text: "Web Centerline"
                descText: "Locate the center of a rectangular feature in X or Y"
                enabled: palette.machineIdle
                Layout.fillWidth: true
                onClicked: palette.startRoutine("rect", palette.stateMachine.probeRect)
            }
            ORoutineButton {
                objectName: "pocketCenterline"
                text: "Pocket Centerline"
                descText: "Locate the center of a rectangular pocket in X or Y"
                enabled: palette.machineIdle
                Layout.fillWidth: true
                onClicked: palette.startRoutine("pocket", palette.stateMachine.probePocket)
            }
        }
    }
}
