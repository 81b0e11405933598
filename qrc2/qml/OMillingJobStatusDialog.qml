import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "MachineRules.js" as MachineRules

// The running job: its file, its progress in lines, pause/resume and stop,
// and the feed-rate and spindle overrides. Forwards its buttons as signals.
ODialog {
    id: dialog
    objectName: "jobStatusDialog"
    title: "MILLING"
    width: 550
    modal: false
    closeButtonVisible: false
    helpPage: "../help/MillingControlHelpPage.html"

    // The machine state machine's flags.
    property var stateMachine: null
    property bool smallModel: false
    property bool aaxison: false
    readonly property var workplan: Timeline.currentWorkplan
    readonly property alias showsResume: runControls.showsResume
    readonly property bool overridesLockedOut: overrideLockout.running

    signal paused()
    signal resumed()
    signal stopped()

    function pauseEntered() { runControls.pauseEntered() }
    function sendLines(lines) { lines.forEach(function(line) { Mill.commandLog.sourceModel.requestSendLine(line) }) }
    function lockOverrides() { overrideLockout.restart() }

    onAboutToShow: {
        runControls.showsResume = false
        feedRow.value = 1.0
        spindleRow.value = 1.0
    }

    Timer { id: overrideLockout; interval: 200 }

    contentItem: ColumnLayout {
        spacing: 12
        OText {
            objectName: "jobFileName"
            Layout.fillWidth: true
            elide: Text.ElideMiddle
            text: dialog.workplan && dialog.workplan.plan ? dialog.workplan.plan.name : "Unknown"
        }
        OJobRunControls {
            id: runControls
            Layout.fillWidth: true
            stateMachine: dialog.stateMachine
            smallModel: dialog.smallModel
            onPaused: dialog.paused()
            onResumed: dialog.resumed()
            onStopped: dialog.stopped()
            onStoppedOutsideJob: dialog.close()
        }
        ODialogButton {
            id: overrideHeader
            objectName: "overrideHeader"
            property bool expanded: false
            Layout.fillWidth: true
            implicitHeight: 40
            text: "FEED RATE"
            onClicked: expanded = !expanded
        }
        ColumnLayout {
            objectName: "overrideCard"
            visible: overrideHeader.expanded
            Layout.fillWidth: true
            spacing: 8
            OText {
                objectName: "overridesUnavailable"
                visible: dialog.aaxison
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Rate overrides are not available while the 4th Axis Accessory is in use."
            }
            OverrideRow {
                id: feedRow
                name: "feed"
                label: "Feed rate"
                reported: Mill.gcodeState.feedrateOverride
                onSend: dialog.sendLines(MachineRules.feedOverrideLines(value))
            }
            OverrideRow {
                id: spindleRow
                name: "spindle"
                label: "Spindle speed"
                reported: Mill.gcodeState.spindleSpeedOverride
                onSend: dialog.sendLines(MachineRules.spindleOverrideLines(value))
            }
        }
    }

    // A slider from 10 % to 200 % with one-step buttons, a reset and a
    // readout of the rate the controller reports it runs at (the slider
    // shows what was asked for). Sends on every change that is not a drag in
    // progress, and when a drag ends.
    component OverrideRow: RowLayout {
        id: row
        property string name
        property alias label: labelText.text
        property alias value: slider.value
        property real reported: 1.0
        signal send(real value)
        Layout.fillWidth: true
        spacing: 6
        function step(delta) {
            slider.value = Math.max(slider.from, Math.min(slider.to, Math.round(slider.value * 100 + delta) / 100))
            dialog.lockOverrides()
        }
        OText { id: labelText; Layout.preferredWidth: 110 }
        ODialogButton {
            objectName: row.name + "Minus"
            implicitWidth: 40; implicitHeight: 40
            text: "-"
            enabled: !dialog.aaxison && !dialog.overridesLockedOut
            onClicked: row.step(-1)
        }
        Slider {
            id: slider
            objectName: row.name + "Slider"
            Layout.fillWidth: true
            from: 0.1; to: 2.0; stepSize: 0.01; value: 1.0
            enabled: !dialog.aaxison
            onValueChanged: if (!pressed) row.send(value)
            onPressedChanged: if (!pressed) { row.send(value); dialog.lockOverrides() }
        }
        ODialogButton {
            objectName: row.name + "Plus"
            implicitWidth: 40; implicitHeight: 40
            text: "+"
            enabled: !dialog.aaxison && !dialog.overridesLockedOut
            onClicked: row.step(1)
        }
        OText {
            objectName: row.name + "Readout"
            text: Math.round(row.reported * 100) + "%"
            Layout.preferredWidth: 50
        }
        ODialogButton {
            objectName: row.name + "Reset"
            implicitWidth: 80; implicitHeight: 40
            text: "RESET"
            enabled: !dialog.aaxison && !dialog.overridesLockedOut
            onClicked: { slider.value = 1.0; dialog.lockOverrides() }
        }
    }
}
