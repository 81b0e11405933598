import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "ShellRules.js" as Rules

// The "JOG MILLING BED" panel: homing, origin and loading moves, tool
// installation, the rotary zero and the jog buttons, with the position.
Rectangle {
    id: panel
    objectName: "machineControlPanel"
    // The main window's actions and state machine.
    property var actions: null
    property var stateMachine: null
    property bool wizardOpen: false
    property bool aaxison: false
    property bool hardwareIsMk3: false
    property bool detached: false
    property url helpPage: "../help/MillingBedJogHelpPage.html"
    property bool longJog: false
    readonly property bool anyLongJogWait: [jogLeftButton, jogRightButton, jogForwardButton, jogBackwardButton,
        jogUpButton, jogDownButton].some(function(b) { return b.jogAction && b.jogAction.explicitDisable })
    readonly property bool smIdle: !!stateMachine && stateMachine.idle

    signal helpRequested(url fileUrl)
    signal closeClicked()
    signal detach()
    signal attach()

    width: 694
    height: 546
    radius: detached ? 0 : 4
    color: theme.panelColor

    DROPosition { id: position; forPanel: true }

    RowLayout {
        id: titleRow
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        Text {
            text: "JOG MILLING BED"
            font: theme.dialogTitle
            color: theme.defaultTextColor
            Layout.fillWidth: true
        }
        ODialogButton {
            objectName: "machineControlDetach"
            text: panel.detached ? "ATTACH" : "DETACH"
            onClicked: panel.detached ? panel.attach() : panel.detach()
        }
        ODialogButton {
            objectName: "machineControlHelp"
            flat: true
            buttonBorderWidth: 0
            iconSource: "../images/help.svg"
            implicitWidth: 40
            implicitHeight: 40
            onClicked: panel.helpRequested(panel.helpPage)
        }
        ODialogButton {
            objectName: "machineControlClose"
            flat: true
            buttonBorderWidth: 0
            iconSource: "../images/close.svg"
            implicitWidth: 40
            implicitHeight: 40
            onClicked: panel.closeClicked()
        }
    }

    ColumnLayout {
        id: leftColumn
        anchors { left: parent.left; top: titleRow.bottom; bottom: parent.bottom; margins: 16 }
        width: 240
        spacing: 12
        Text {
            text: "Home the machine, move it to origin, move it to a loading position, or jog it manually."
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            color: theme.defaultTextColor
            Layout.fillWidth: true
        }
        ONextButton {
            objectName: "machineControlHome"
            text: panel.actions ? panel.actions.homeMachine.buttonText : "HOME"
            enabled: !!panel.actions && panel.actions.homeMachine.enabled
            onClicked: panel.actions.homeMachine.trigger()
            Layout.fillWidth: true
        }
        ODialogButton {
            objectName: "machineControlSetA0"
            text: "SET A0"
            visible: panel.aaxison
            enabled: panel.smIdle
            onClicked: setA0Confirmation.open()
            Layout.fillWidth: true
        }
        ODialogButton {
            objectName: "machineControlOrigin"
            text: "ORIGIN"
            enabled: !!panel.actions && panel.actions.rapidToHome.enabled
            onClicked: panel.actions.rapidToHome.trigger()
            Layout.fillWidth: true
        }
        ODialogButton {
            objectName: "machineControlLoading"
            text: "LOADING"
            enabled: !!panel.actions && panel.actions.rapidToLoading.enabled
            onClicked: panel.actions.rapidToLoading.trigger()
            Layout.fillWidth: true
        }
        ODialogButton {
            objectName: "machineControlInstallTool"
            text: "INSTALL TOOL"
            enabled: panel.smIdle && !panel.wizardOpen
            onClicked: panel.stateMachine.setupTool(null)
            Layout.fillWidth: true
        }
        Item { Layout.fillHeight: true }
    }

    ColumnLayout {
        anchors { left: leftColumn.right; right: parent.right; top: titleRow.bottom; bottom: parent.bottom; margins: 16 }
        spacing: 6
        Text { text: "Current Position"; font: theme.sectionTitle; color: theme.defaultTextColor }
        Text {
            textFormat: Text.PlainText
            objectName: "machineControlCaption"
            text: position.caption
            font: theme.descriptionText
            color: theme.defaultTextColor
        }
        RowLayout {
            spacing: 16
            ODROLabel { objectName: "panelX"; rawValue: position.position.x; label: "X"; font: theme.openSans_16 }
            ODROLabel { objectName: "panelY"; rawValue: position.position.y; label: "Y"; font: theme.openSans_16 }
            ODROLabel { objectName: "panelZ"; rawValue: position.position.z; label: "Z"; font: theme.openSans_16 }
            ODROLabel {
                objectName: "panelA"
                visible: panel.aaxison
                rawValue: position.aFromZero
                label: "A"
                unitoverride: "\u00b0"
                noConversion: true
                font: theme.openSans_16
            }
        }
        RowLayout {
            Text {
                text: "SPINDLE CONTROL"
                font: theme.sectionTitle
                color: theme.defaultTextColor
                Layout.fillWidth: true
            }
            Text { text: "STEP"; font: theme.descriptionText; color: theme.defaultTextColor }
            OSwitch {
                objectName: "machineControlJogMode"
                checked: panel.longJog
                onToggled: panel.longJog = checked
            }
            Text { text: "JOG"; font: theme.descriptionText; color: theme.defaultTextColor }
        }
        GridLayout {
            columns: 5
            columnSpacing: 8
            rowSpacing: 8
            Layout.alignment: Qt.AlignHCenter
            component PanelJogButton: OJogButton {
                longMode: panel.longJog
                sharedDisable: panel.anyLongJogWait
                hardwareIsMk3: panel.hardwareIsMk3
                implicitWidth: 64
                implicitHeight: 64
                font: theme.openSans_16_demi_bold
                palette.buttonText: "white"
            }
            Item { width: 64; height: 64 }
            PanelJogButton { id: jogForwardButton; objectName: "jogButtonPlusY"; text: "+Y"; jogAction: panel.actions ? panel.actions.jogForward : null }
            Item { width: 64; height: 64 }
            Item { width: 16; height: 64 }
            PanelJogButton { id: jogUpButton; objectName: "jogButtonPlusZ"; text: "+Z"; jogAction: panel.actions ? panel.actions.jogUp : null }
            PanelJogButton { id: jogLeftButton; objectName: "jogButtonMinusX"; text: "-X"; jogAction: panel.actions ? panel.actions.jogLeft : null }
            Item { width: 64; height: 64 }
            PanelJogButton { id: jogRightButton; objectName: "jogButtonPlusX"; text: "+X"; jogAction: panel.actions ? panel.actions.jogRight : null }
            Item { width: 16; height: 64 }
            Item { width: 64; height: 64 }
            Item { width: 64; height: 64 }
            PanelJogButton { id: jogBackwardButton; objectName: "jogButtonMinusY"; text: "-Y"; jogAction: panel.actions ? panel.actions.jogBackward : null }
            Item { width: 64; height: 64 }
            Item { width: 16; height: 64 }
            PanelJogButton { id: jogDownButton; objectName: "jogButtonMinusZ"; text: "-Z"; jogAction: panel.actions ? panel.actions.jogDown : null }
            PanelJogButton { objectName: "jogButtonPlusA"; text: "+A"; visible: panel.aaxison; jogAction: panel.actions ? panel.actions.jogCW : null }
            PanelJogButton { objectName: "jogButtonMinusA"; text: "-A"; visible: panel.aaxison; jogAction: panel.actions ? panel.actions.jogCCW : null }
        }
        Text {
            textFormat: Text.PlainText
            text: panel.longJog ? "Jog" : "Step move by:"
            font: theme.sectionTitle
            color: theme.defaultTextColor
        }
        RowLayout {
            visible: !panel.longJog
            spacing: 8
            Repeater {
                model: panel.actions ? [panel.actions.largeJogStep, panel.actions.mediumJogStep, panel.actions.tinyJogStep] : []
                ODialogButton {
                    objectName: "machineControlStep" + index
                    text: modelData.buttonText
                    checkable: true
                    checked: modelData.checked
                    enabled: modelData.enabled
                    buttonBackgroundColor: checked ? theme.primaryButtonEnabledColor : theme.secondaryButtonColor
                    onClicked: modelData.trigger()
                    implicitWidth: 100
                }
            }
        }
        Text {
            visible: panel.longJog
            text: "Hold buttons down for distance movement."
            font: theme.descriptionText
            color: theme.defaultTextColor
        }
        Item { Layout.fillHeight: true }
    }

    OMessageDialog {
        id: setA0Confirmation
        objectName: "setA0Confirmation"
        parent: Overlay.overlay
        modal: false
        title: "Set A-axis to Zero?"
        markup: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        text: "When the Korvex Tools Bench CNC Milling Machine is powered on the current position of the A-axis is set to zero (A0)."
              + " If you would like to adjust this, use the jog controls to rotate the A-axis to the desired position and click Confirm to reset the Zero (Home) position."
              + "<br><br>"
              + "Note: This is an advanced feature and will not be needed in most workflows."
              + " If you are trying to return the Korvex Tools Bench CNC 4th Axis Accessory to the existing A0 position, please use the Origin button."
        // Non-modal: the machine may have left idle meanwhile.
        onAccepted: {
            if (!panel.smIdle) return
            var lines = Rules.aAxisResetLines(ctx.gcode.mpos.a).slice(1)
            lines.forEach(function(line) { Mill.commandLog.sourceModel.requestSendLine(line) })
        }
    }
}
