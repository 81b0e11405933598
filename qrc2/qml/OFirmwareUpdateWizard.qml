import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import QtQuick.Window 2.11
import QtQml.StateMachine 1.0 as DSM
import Qt.labs.platform 1.1 as Platform
import "Components"

// The firmware update wizard: a state machine over the machine object's
// firmware flasher. It opens by itself when a controller sits in its boot
// loader, and once per run of the application when the connected
// controller's firmware is out of date. Of several copies only the wanted
// one does so, so that one flash runs at a time.
OWizard {
    id: wizard
    objectName: "firmwareUpdateWizard"
    title: "Update Firmware"
    closeButtonVisible: false

    // What the wizard drives; tests put in stand-ins.
    property var mill: typeof Mill !== "undefined" ? Mill : null
    property var flasher: mill && mill.firmwareFlasher ? mill.firmwareFlasher : null
    // The emergency stop is pressed (the machine pages' state machine knows).
    property bool estopPressed: !!(mill && mill.machineState && mill.machineState.estop)
    property string supportEmail: "support@korvex-tools.com"

    property url customFirmware: ""
    // Why the chosen firmware may not go to the machine; empty when it may.
    property string firmwareRefusal: ""
    // How long a restarted controller may take to show up in its boot loader.
    property int bootLoaderWaitMs: 60000
    property bool outOfDateVersionChecked: false
    // Whether the machine's triggers show this copy.
    property bool wanted: true
    // Between prepareAndShow() and the state machine's start, which comes
    // on the next turn of the event loop.
    property bool starting: false
    // The controller sat in its boot loader when the wizard was shown.
    property bool unexpectedBootLoader: false
    readonly property string firmwareVersion: mill && mill.firmwareVersionString ? mill.firmwareVersionString : ""
    readonly property bool firmwareMustBeReplaced: firmwareVersion !== "" && Number(firmwareVersion) < 100.0
    readonly property bool running: starting || stateMachine.running
    // START needs an image: a chosen file, or one built in for the model.
    readonly property bool hasImageToFlash: customFirmware != "" || !!(flasher && flasher.hasBuiltInImage)
    // Page texts span the dialog and centre themselves.
    readonly property real pageWidth: availableWidth

    signal okClicked()
    // The flasher's signals, forwarded so that the states never name a
    // missing flasher.
    signal flasherReadyChanged()
    signal flashSucceeded()
    signal flashFailed()

    // Nothing reaches the controller for a file that the boot loader would
    // refuse: the restart alone leaves it unusable until an image is written.
    onStartClicked: if (checkChosenFirmware()) okClicked()
    onNextClicked: okClicked()
    // A wizard that opens by itself is seen: its window comes to the front.
    onOpened: {
        var window = parent ? parent.Window.window : null
        if (window) {
            window.raise()
            window.requestActivate()
        }
    }

    // The state's page, kept when the dialog shows again.
    function showPage(index) {
        startingPageIndex = index
        gotoPage(index)
    }
    function prepareAndShow() {
        customFirmware = ""
        firmwareRefusal = ""
        unexpectedBootLoader = flasher !== null && flasher.readyToFlash
        starting = !stateMachine.running
        stateMachine.start()
    }
    function showForBootLoader() {
        if (wanted && flasher && flasher.readyToFlash && !running) prepareAndShow()
    }
    function showForOutOfDateFirmware() {
        if (wanted && mill && mill.outOfDateFirmware && !running && !outOfDateVersionChecked) {
            outOfDateVersionChecked = true
            prepareAndShow()
        }
    }
    function checkChosenFirmware() {
        firmwareRefusal = flasher ? flasher.firmwareRefusal(customFirmware) : ""
        return firmwareRefusal === ""
    }
    function chosenFirmwareText() {
        if (customFirmware == "")
            return hasImageToFlash ? "Default (%1)".arg(flasher.versionHintString)
                                   : "None: choose a firmware file (.bin) with Change..."
        // The path as the user typed it, not as a URL spells it.
        if (typeof Dir !== "undefined") return Dir.urlToLocalPath(customFirmware)
        return decodeURIComponent(customFirmware.toString().replace(/^file:\/\//, ""))
    }

    Component.onCompleted: {
        showForBootLoader()
        showForOutOfDateFirmware()
    }
    Connections {
        target: wizard.flasher
        ignoreUnknownSignals: true
        function onReadyToFlashChanged() {
            wizard.flasherReadyChanged()
            wizard.showForBootLoader()
        }
        function onSuccess() { wizard.flashSucceeded() }
        function onFailed() { wizard.flashFailed() }
    }
    Connections {
        target: wizard.mill
        ignoreUnknownSignals: true
        function onOutOfDateFirmwareChanged() { wizard.showForOutOfDateFirmware() }
    }

    DSM.StateMachine {
        id: stateMachine
        initialState: startState
        running: false
        onRunningChanged: if (running) wizard.starting = false

        // Start: the page that fits the machine; START asks for flashing.
        DSM.State {
            id: startState
            onEntered: {
                wizard.open()
                if (wizard.estopPressed) wizard.showPage(6)
                else if (wizard.mill && wizard.mill.hardwareVersion === 1) wizard.showPage(3)
                else wizard.showPage(0)
            }
            DSM.SignalTransition {
                targetState: flashingState
                signal: wizard.okClicked
                guard: wizard.hasImageToFlash && wizard.flasher !== null && wizard.flasher.readyToFlash
            }
            DSM.SignalTransition {
                targetState: bootloaderState
                signal: wizard.okClicked
                guard: wizard.hasImageToFlash && (wizard.flasher === null || !wizard.flasher.readyToFlash)
            }
            DSM.SignalTransition { targetState: closedState; signal: wizard.cancelClicked }
            DSM.SignalTransition { targetState: closedState; signal: wizard.rejected }
        }
        // Waiting for the controller to come back in its boot loader; it may
        // never come, so CANCEL leaves (a boot loader that shows up later
        // opens the wizard again).
        DSM.State {
            id: bootloaderState
            onEntered: {
                wizard.showPage(1)
                console.log("Rebooting mill")
                wizard.mill.rebootToBootloader()
                bootLoaderWait.restart()
            }
            onExited: bootLoaderWait.stop()
            DSM.SignalTransition {
                targetState: flashingState
                signal: wizard.flasherReadyChanged
                guard: wizard.flasher !== null && wizard.flasher.readyToFlash
            }
            DSM.SignalTransition { targetState: closedState; signal: wizard.cancelClicked }
            DSM.SignalTransition { targetState: closedState; signal: wizard.rejected }
        }
        // No way out while pages are written: a stopped write leaves the
        // board without firmware. A link that stops answering fails the run.
        DSM.State {
            id: flashingState
            onEntered: {
                // OK on the error page retries, and it closed the dialog.
                wizard.open()
                wizard.showPage(2)
                console.log("Starting flash")
                wizard.outOfDateVersionChecked = true
                if (wizard.customFirmware == "") wizard.flasher.startFlash()
                else wizard.flasher.startFlash(wizard.customFirmware)
            }
            DSM.SignalTransition { targetState: successState; signal: wizard.flashSucceeded }
            DSM.SignalTransition { targetState: errorState; signal: wizard.flashFailed }
        }
        DSM.State {
            id: successState
            onEntered: wizard.showPage(4)
            DSM.SignalTransition { targetState: closedState; signal: wizard.accepted }
            DSM.SignalTransition { targetState: closedState; signal: wizard.rejected }
            DSM.SignalTransition { targetState: closedState; signal: wizard.okClicked }
        }
        // OK retries with the same choice of firmware.
        DSM.State {
            id: errorState
            onEntered: wizard.showPage(5)
            DSM.SignalTransition { targetState: flashingState; signal: wizard.accepted }
            DSM.SignalTransition { targetState: closedState; signal: wizard.cancelClicked }
            DSM.SignalTransition { targetState: closedState; signal: wizard.rejected }
        }
        DSM.FinalState {
            id: closedState
            onEntered: wizard.close()
        }
    }

    // Still waiting for the boot loader: the page says what to do. A boot
    // loader that shows up later still starts the update.
    Timer {
        id: bootLoaderWait
        interval: wizard.bootLoaderWaitMs
        onTriggered: wizard.showPage(7)
    }

    OFileDialog {
        id: firmwareFileDialog
        title: "Select Firmware File"
        nameFilters: ["Binary files (*.bin)"]
        fileMode: Platform.FileDialog.OpenFile
        onAccepted: {
            wizard.customFirmware = file
            wizard.checkChosenFirmware()
        }
    }

    // A line or paragraph of a page, centred across the dialog (the page
    // column itself is only as wide as the stack gives it).
    component PageText: OText {
        width: wizard.pageWidth
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }
    component PageTitle: PageText {
        font: theme.openSans_20_demi_bold
    }
    component Progress: ProgressBar {
        width: Math.min(480, wizard.pageWidth)
        from: 0
        to: wizard.flasher ? wizard.flasher.totalPages : 0
        value: wizard.flasher ? wizard.flasher.currentPage : 0
        x: (wizard.pageWidth - width) / 2
    }

    // Page 0: start.
    OWizardPage {
        objectName: "startPage"
        buttons: (wizard.hasImageToFlash ? wizard.startButton : 0) | wizard.cancelButton
        PageText {
            objectName: "bootLoaderText"
            visible: wizard.unexpectedBootLoader
            text: "Your machine is unexpectedly in firmware update mode!\n"
                  + "It needs a firmware update before it can be used again."
        }
        PageText {
            objectName: "unsupportedFirmwareText"
            visible: wizard.firmwareMustBeReplaced
            text: "Your machine's firmware is not supported by this software.\n"
                  + "Please update your firmware to continue."
        }
        Row {
            x: (wizard.pageWidth - width) / 2
            spacing: 8
            OText { text: "Current Version:" }
            OText {
                objectName: "currentVersionText"
                text: wizard.firmwareVersion !== "" ? wizard.firmwareVersion : "Unknown"
            }
        }
        Row {
            x: (wizard.pageWidth - width) / 2
            spacing: 8
            OText { text: "New Firmware:"; anchors.verticalCenter: parent.verticalCenter }
            ODialogButton {
                objectName: "changeFirmwareButton"
                text: "Change..."
                onClicked: firmwareFileDialog.open()
            }
        }
        PageText {
            objectName: "newFirmwareText"
            text: wizard.chosenFirmwareText()
            wrapMode: Text.NoWrap
            elide: Text.ElideMiddle
        }
        PageText {
            objectName: "firmwareRefusalText"
            visible: wizard.firmwareRefusal !== ""
            color: theme.warningColor
            text: wizard.firmwareRefusal + ". Nothing was sent to your machine. "
                  + "Choose the firmware file made for it with Change..."
        }
        PageText {
            objectName: "interruptionWarning"
            color: theme.warningColor
            // Shown on every platform; the heading names the Windows users only there.
            text: (typeof Q_OS_WIN !== "undefined" && Q_OS_WIN ? "WINDOWS USERS PLEASE NOTE:\n" : "")
                  + "Interruption of the update process can leave your device in a nonfunctional state. If your "
                  + "machine is functioning normally or you cannot accept possible downtime it is recommended "
                  + "you wait to flash any firmware updates.\n"
                  + "If the progress bar does not begin to fill after 2 minutes, please unplug and replug your "
                  + "USB cable. DO NOT power off your machine.\n"
                  + "If you still have issues please reach out to " + wizard.supportEmail
                  + " for further assistance."
        }
    }

    // Page 1: waiting for the boot loader.
    OWizardPage {
        objectName: "bootLoaderPage"
        buttons: wizard.cancelButton
        PageTitle { text: "Starting firmware update..." }
        Progress {}
        PageText { text: "Keep your mill connected and powered on until the update is complete." }
    }

    // Page 2: in progress.
    OWizardPage {
        objectName: "progressPage"
        PageTitle { text: "Firmware update in progress" }
        Progress { objectName: "progressBar" }
        PageText { text: "Keep your mill connected and powered on until the update is complete." }
    }

    // Page 3: unsupported hardware.
    OWizardPage {
        objectName: "unsupportedPage"
        buttons: wizard.cancelButton
        PageTitle { text: "Unsupported hardware" }
        PageText { text: "Korvex Tools Milling Machine Software isn't able to\nupdate this type of machine" }
    }

    // Page 4: complete.
    OWizardPage {
        objectName: "successPage"
        buttons: wizard.okButton
        PageTitle { text: "Firmware update complete" }
        PageText {
            text: "Your machine's firmware was successfully updated. Please power cycle your machine to allow "
                  + "the update to complete. Happy milling!"
        }
    }

    // Page 5: error. An interrupted update left boot from flash off: the
    // chip starts its boot loader again after a replug.
    OWizardPage {
        objectName: "errorPage"
        buttons: wizard.okButton | wizard.cancelButton
        PageTitle { text: "Error updating firmware" }
        PageText {
            objectName: "errorText"
            text: (wizard.flasher ? wizard.flasher.lastError : "")
                  + ".\n\nPlease try again. If the update still fails after several retries,\ncontact "
                  + wizard.supportEmail + "."
        }
        PageText {
            objectName: "recoveryText"
            text: wizard.flasher && wizard.flasher.readyToFlash
                  ? "Your machine waits in firmware update mode. To get it running again, update it with "
                    + "the firmware made for it: press OK to try again, or CANCEL and then UPDATE FIRMWARE "
                    + "to choose the firmware file with Change..."
                  : "Your machine is no longer found in firmware update mode. Unplug its USB cable and plug "
                    + "it in again: this wizard opens as soon as it is found, and the update can go on."
        }
    }

    // Page 6: emergency stop pressed.
    OWizardPage {
        objectName: "estopPage"
        buttons: wizard.cancelButton
        PageText {
            text: "Firmware cannot be updated while the E-Stop button is pressed.\n"
                  + "Please cancel this wizard, disengage the E-Stop, and then run Update Firmware again."
        }
    }

    // Page 7: the boot loader did not show up in time.
    OWizardPage {
        objectName: "bootLoaderLatePage"
        buttons: wizard.cancelButton
        PageTitle { text: "Your machine did not start its firmware update mode" }
        PageText {
            text: "It was asked to restart for the update " + Math.round(wizard.bootLoaderWaitMs / 1000)
                  + " seconds ago and has not been found since. Unplug its USB cable and plug it in "
                  + "again: the update goes on as soon as the machine is found. If it starts as usual "
                  + "instead, run UPDATE FIRMWARE again."
        }
    }
}
