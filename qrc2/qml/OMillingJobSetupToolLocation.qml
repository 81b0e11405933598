import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "JobSetupRules.js" as Rules

// INSTALL TOOL: the installed tool and the way to install one; in
// development builds also the automatic tool changer's slots and commands.
OCardView {
    id: card
    objectName: "toolLocation"
    title: qsTr("INSTALL TOOL")

    readonly property string promptText: qsTr("Install and calibrate the tool length now or opt to do it later. You’ll be prompted to do so before a milling job will start.")
    readonly property string installedText: qsTr("Current installed tool: ") + Rules.toolName(ctx.tool)
    readonly property bool isValid: !!ctx.tool
    readonly property bool changerShown: experimentalFeaturesOn && hardwareIsMk3
    readonly property bool machineIdle: !!stateMachine && stateMachine.idle

    // The changer's slots as last read: "ATC tool N: name" lines.
    property var atcReadout: readAtcSlots(2)
    // Bumped by the readout button, so the swap buttons ask again.
    property int atcRevision: 0

    summary: promptText + " " + installedText

    function readAtcSlots(count) {
        var lines = []
        for (var slot = 1; slot <= count; ++slot)
            lines.push(qsTr("ATC tool %1: ").arg(slot) + Rules.toolName(Mill.getAtcTool(slot)))
        return lines
    }
    function updateAtcReadout() {
        atcReadout = readAtcSlots(8)
        atcRevision++
    }
    // A changer command: one line to the controller, only while idle.
    function sendChangerLine(line) {
        if (!machineIdle) return
        Mill.commandLog.sourceModel.requestSendLine(line)
    }

    OText {
        text: card.promptText
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    OText {
        objectName: "installedToolText"
        text: card.installedText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    ONextButton {
        objectName: "installToolButton"
        text: qsTr("INSTALL TOOL")
        enabled: card.machineIdle && !mainWindow.wizardOpen
        Layout.fillWidth: true
        onClicked: stateMachine.setupTool(null)
    }

    ColumnLayout {
        objectName: "atcSection"
        visible: card.changerShown
        spacing: 8
        Layout.fillWidth: true
        ODialogButton {
            objectName: "installAtcToolsButton"
            text: qsTr("INSTALL ATC TOOLS")
            enabled: card.machineIdle && !mainWindow.wizardOpen
            Layout.fillWidth: true
            onClicked: stateMachine.setupToolMulti(null)
        }
        Repeater {
            model: card.atcReadout
            delegate: OText { text: modelData; font: theme.descriptionText }
        }
        ODialogButton {
            objectName: "updateAtcReadoutButton"
            text: qsTr("update ATC tool readout")
            Layout.fillWidth: true
            onClicked: card.updateAtcReadout()
        }
        ODialogButton {
            objectName: "clearInstalledToolButton"
            text: qsTr("Clear Current Installed Tool")
            Layout.fillWidth: true
            onClicked: Mill.setTool(null, 0)
        }
        OCardView {
            objectName: "swapToAtcToolCard"
            title: qsTr("SWAP TO ATC TOOL")
            Layout.fillWidth: true
            Repeater {
                model: 8
                delegate: ODialogButton {
                    readonly property int slot: index + 1
                    objectName: "swapToAtcTool" + slot
                    text: qsTr("Set current tool data to ATC tool %1").arg(slot)
                    enabled: { card.atcRevision; return Mill.isAtcToolValid(slot) }
                    Layout.fillWidth: true
                    onClicked: Mill.configuration.setToolFromATC(Mill.getAtcTool(slot))
                }
            }
        }
        OCardView {
            objectName: "atcShortcutsCard"
            title: qsTr("ATC COMMAND SHORTCUTS")
            Layout.fillWidth: true
            Repeater {
                model: [
                    { label: qsTr("Carriage Pickup ( + )"), line: "+" },
                    { label: qsTr("Lower Z ( | )"), line: "|" },
                    { label: qsTr("Raise Z ( # )"), line: "#" },
                    { label: qsTr("Tool Pickup ( & )"), line: "&" },
                    { label: qsTr("Return Carriage ( ^ )"), line: "^" },
                    { label: qsTr("Abort ( _ )"), line: "_" }
                ]
                delegate: ODialogButton {
                    objectName: "atcShortcut" + index
                    text: modelData.label
                    enabled: card.machineIdle
                    Layout.fillWidth: true
                    onClicked: card.sendChangerLine(modelData.line)
                }
            }
        }
    }
}
