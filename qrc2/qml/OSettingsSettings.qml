import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// The "PROGRAM SETTINGS" card: units, coordinates, tools and routines, the
// reminders and the machine type shown while none is connected.
OCardView {
    id: card
    objectName: "programSettingsCard"
    title: "PROGRAM SETTINGS"
    expanded: true

    readonly property bool machineConnected: Mill.machineState.connected
    readonly property bool machineIdle: mainWindow.stateMachine ? !!mainWindow.stateMachine.idle : false

    readonly property var machineTypes: [
        { button: "Set to PCB Mill", model: "Korvex Tools PCB Milling Machine" },
        { button: "Set to CNC Mill", model: "Korvex Tools Bench CNC Milling Machine" },
        { button: "Set to Ardentyl™", model: "Korvex Tools Ardentyl™ CNC Milling Machine" },
        { button: "Set to Elite", model: "Korvex Tools CNC Milling Machine Elite" }
    ]

    // Asked first: only OK changes the machine type.
    function setMachineType(n) {
        machineTypeRestartDialog.choice = n
        machineTypeRestartDialog.model = machineTypes[n].model
        machineTypeRestartDialog.open()
    }

    // Follows its setting; a click inverts the setting, not the switch.
    component SettingSwitch: RowLayout {
        id: settingRow
        property alias label: switchLabel.text
        property bool value: false
        property alias switchObjectName: toggle.objectName
        signal toggled()
        OText { id: switchLabel; Layout.fillWidth: true }
        OSwitch {
            id: toggle
            checked: settingRow.value
            onToggled: {
                settingRow.toggled()
                checked = Qt.binding(function() { return settingRow.value })
            }
        }
    }

    OText { text: "Display Units:" }
    RowLayout {
        ORadioButton {
            objectName: "unitsInches"
            text: "inches"
            checked: !Settings.unitsInMM
            onClicked: {
                Settings.unitsInMM = false
                checked = Qt.binding(function() { return !Settings.unitsInMM })
            }
        }
        ORadioButton {
            objectName: "unitsMM"
            text: "mm"
            checked: Settings.unitsInMM
            onClicked: {
                Settings.unitsInMM = true
                checked = Qt.binding(function() { return Settings.unitsInMM })
            }
        }
    }
    OText { text: "Display Coordinates:"; enabled: !mainWindow.aaxison }
    RowLayout {
        enabled: !mainWindow.aaxison
        ORadioButton {
            objectName: "bedRelative"
            text: "bed/fixture relative"
            checked: !Settings.stockRelCoords
            onClicked: {
                Settings.stockRelCoords = false
                checked = Qt.binding(function() { return !Settings.stockRelCoords })
            }
        }
        ORadioButton {
            objectName: "stockRelative"
            text: "stock relative"
            checked: Settings.stockRelCoords
            onClicked: {
                Settings.stockRelCoords = true
                checked = Qt.binding(function() { return Settings.stockRelCoords })
            }
        }
    }
    ODialogButton {
        objectName: "launchDebugConsoleButton"
        text: "LAUNCH DEBUG CONSOLE"
        Layout.fillWidth: true
        onClicked: mainWindow.toggleDebugConsole()
    }
    ODialogButton {
        objectName: "openToolLibraryButton"
        text: "OPEN TOOL LIBRARY"
        Layout.fillWidth: true
        onClicked: toolLibrary.launch()
    }
    ODialogButton {
        objectName: "warmupButton"
        text: "RUN WARM-UP ROUTINE"
        enabled: card.machineIdle
        Layout.fillWidth: true
        onClicked: mainWindow.stateMachine.runWarmup()
    }
    ODialogButton {
        objectName: "cleanupButton"
        text: "RUN CLEAN-UP WIZARD"
        enabled: card.machineIdle
        Layout.fillWidth: true
        onClicked: mainWindow.stateMachine.runCleanup()
    }
    // The screen rotation exists on the machine's own panel computer only.
    ODialogButton {
        objectName: "rotateLeftMount"
        visible: PanelComputer
        text: "Rotate Left Mount"
        enabled: Mill.canRotateLeftMount
        Layout.fillWidth: true
        onClicked: Mill.rotateLeftMount()
    }
    ODialogButton {
        objectName: "rotateRightMount"
        visible: PanelComputer
        text: "Rotate Right Mount"
        enabled: Mill.canRotateRightMount
        Layout.fillWidth: true
        onClicked: Mill.rotateRightMount()
    }
    ODialogButton {
        objectName: "rotateTopMount"
        visible: PanelComputer
        text: "Rotate Top Mount"
        enabled: Mill.canRotateTopMount
        Layout.fillWidth: true
        onClicked: Mill.rotateTopMount()
    }
    SettingSwitch {
        label: "Post-Job Clean-up Reminder: "
        switchObjectName: "promptCleanupSwitch"
        value: Settings.promptCleanup
        onToggled: Settings.promptCleanup = !Settings.promptCleanup
    }
    SettingSwitch {
        label: "Periodic Maintenance Reminder: "
        switchObjectName: "promptMaintenanceSwitch"
        value: Settings.promptMaintenance
        onToggled: Settings.promptMaintenance = !Settings.promptMaintenance
    }
    SettingSwitch {
        label: "Scale for Hi-DPI screens: "
        switchObjectName: "scaleForHiDPISwitch"
        value: Settings.scaleForHiDPI
        onToggled: Settings.scaleForHiDPI = !Settings.scaleForHiDPI
    }
    OText {
        text: "If part of the interface is cut off on your screen, select this option and restart the software (OSX only)."
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    SettingSwitch {
        label: "Disable Visualization: "
        switchObjectName: "disableVizSwitch"
        value: Settings.disableViz
        onToggled: Settings.disableViz = !Settings.disableViz
    }
    OText {
        text: "If you are experiencing degraded milling performance on a low-powered computer, select this option and restart the software to completely disable the 3D visualization."
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    GridLayout {
        columns: 2
        Layout.fillWidth: true
        Repeater {
            model: card.machineTypes
            delegate: ODialogButton {
                objectName: "machineType_" + index
                visible: index < 3 || mainWindow.experimentalFeaturesOn
                text: modelData.button
                enabled: !card.machineConnected
                Layout.fillWidth: true
                onClicked: card.setMachineType(index)
            }
        }
    }
    OText {
        text: "If you are not currently connected to a milling machine, you can select your machine type using the buttons above."
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    ODialogButton {
        objectName: "zeriConsoleButton"
        visible: mainWindow.experimentalFeaturesOn
        text: "DEBUG: ZERI CONSOLE"
        Layout.fillWidth: true
        onClicked: {
            if (controlWindow.visible) {
                controlWindow.hide()
            } else {
                if (typeof controlPage.gotoPage === "function") controlPage.gotoPage(0)
                controlPage.title = "Korvex Tools Control Demo"
                controlWindow.showFullScreen()
            }
        }
    }

    OMessageDialog {
        id: machineTypeRestartDialog
        objectName: "machineTypeRestartDialog"
        property string model: ""
        property int choice: -1
        parent: Overlay.overlay
        width: 900
        title: "Restart to change machine type"
        text: "Your default machine type will be changed to the " + model + ".\n"
              + "Click OK to change it and quit, then restart your application for this change to take effect, "
              + "or CANCEL to keep your machine type.\n"
              + "Note that this setting will be overridden when you connect to mill hardware."
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: {
            Mill.millSetup.setMillVersionInt(choice)
            mainWindow.actions.quitApplication.trigger()
        }
    }
}
