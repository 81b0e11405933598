import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import Zentraloq 1.0
import "Components"

// The tool installation wizard: mirrors a tool-change state machine (pages
// chosen on its states' entries) and forwards its buttons. Not modal, so the
// machine control panel's jog buttons stay usable. With changerSlots it is
// the changer slots' wizard. Esc acts as CANCEL wherever CANCEL shows.
OWizard {
    id: wizard
    objectName: changerSlots ? "toolMultiWizard" : "toolInstallWizard"
    title: changerSlots ? "ATC TOOL INSTALL" : "TOOL INSTALL"
    modal: false
    width: 660
    startingPageIndex: 1

    property var stateMachine: null
    property bool changerSlots: false
    property bool onControlScreen: false
    property bool aaxison: false
    // The tool chosen on page 2.
    property var toolPopUpSelection: null
    // While the user jogs the tool over the touch-off spot.
    property bool forceMachineControlOpen: false

    readonly property bool machineActive: !!stateMachine && stateMachine.active
    onMachineActiveChanged: {
        if (machineActive) {
            toolPopUpSelection = null
            toolCombo.currentIndex = -1
            open()
        } else {
            forceMachineControlOpen = false
            close()
        }
    }

    // On the main window Esc reaches the machine through the shared commands;
    // on the control screen the wizard takes it as CANCEL while CANCEL shows
    // (the screen's own Esc gives way meanwhile).
    readonly property bool takesEsc: onControlScreen && opened && shows(cancelButton)
    Shortcut {
        sequence: "Esc"
        enabled: wizard.takesEsc
        onActivated: wizard.cancelClicked()
    }

    function show(page) { currentIndex = page }
    function forward(signalName) { if (stateMachine) stateMachine[signalName]() }
    function commitSlot() {
        if (slotField.acceptableInput && stateMachine) stateMachine.whichSlot = parseInt(slotField.text, 10)
        else if (stateMachine) slotField.text = String(stateMachine.whichSlot)
    }

    onStartClicked: forward("nextButtonPressed")
    onNextClicked: {
        if (changerSlots && currentIndex === 2) commitSlot()
        forward("nextButtonPressed")
    }
    onCancelClicked: forward("cancelButtonPressed")
    onBackClicked: forward("backButtonPressed")
    onRejected: forward("cancelButtonPressed")

    readonly property var sm: stateMachine
    // The last touch-off found no surface (the page shown goes back to 3).
    readonly property bool touchoffFailed: !!sm && sm.touchoffFailed
    Connections { target: wizard.sm ? wizard.sm.rapidToToolChange : null; function onEntered() {
        wizard.show(1)
        if (wizard.changerSlots) { wizard.toolPopUpSelection = null; toolCombo.currentIndex = -1 }
    } }
    Connections { target: wizard.sm ? wizard.sm.selectAndAddTool : null; function onEntered() {
        wizard.show(2)
        if (wizard.changerSlots) slotField.text = String(wizard.sm.whichSlot)
    } }
    Connections { target: wizard.sm ? wizard.sm.rapidToVerifyPosition : null; function onEntered() { wizard.show(3) } }
    Connections { target: wizard.sm ? wizard.sm.verifyPosition : null; function onEntered() {
        wizard.show(3)
        wizard.forceMachineControlOpen = true
    } }
    Connections { target: wizard.sm ? wizard.sm.probeCycle : null; function onEntered() {
        wizard.show(4)
        wizard.forceMachineControlOpen = false
    } }
    Connections { target: wizard.sm ? wizard.sm.manualTouchOff : null; function onEntered() { wizard.show(4) } }
    Connections { target: wizard.sm ? wizard.sm.cancelled : null; function onEntered() {
        wizard.show(5)
        wizard.forceMachineControlOpen = false
    } }
    Connections { target: wizard.sm ? wizard.sm.done : null; function onEntered() {
        wizard.show(6)
        wizard.forceMachineControlOpen = false
    } }
    Connections { target: wizard.sm ? wizard.sm.addTool : null; function onEntered() { wizard.show(7) } }
    // Past the last slot the sequence ends by itself.
    Connections { target: wizard.sm ? wizard.sm.nextOrDone : null; function onEntered() {
        if (wizard.sm.whichSlot <= 8) wizard.show(8)
    } }

    readonly property string howToInsert: "Insert the tool into the collet so that its shank reaches well into it, "
        + "then tighten the collet nut with the two wrenches."
    readonly property string shortToolNote: "Short tools: seat the tool lower in the collet, so that its tip can "
        + "reach the touch-off surface."
    readonly property string touchOffSurface: aaxison && !changerSlots ? "the tool touch-off block" : "the bed"

    OWizardPage {
        objectName: wizard.objectName + "Page0"
        buttons: wizard.startButton
        OText { width: 600; wrapMode: Text.WordWrap; text: "Move to start position\u2026" }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page1"
        buttons: wizard.cancelButton
        OText {
            width: 600; wrapMode: Text.WordWrap
            text: "Initiating the install tool procedure: the machine is moving to a position that gives you good access to the tool."
        }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page2"
        buttons: wizard.cancelButton | (wizard.toolPopUpSelection ? wizard.nextButton : 0)
        OText {
            width: 600; wrapMode: Text.WordWrap
            text: wizard.changerSlots ? "Select the tool you are installing for an ATC slot." : "Select the tool you are installing"
        }
        OComboBox {
            id: toolCombo
            objectName: wizard.objectName + "ToolCombo"
            width: 400
            model: OMillToolLibrary.noNullModel
            textRole: "display"
            currentIndex: -1
            displayText: currentIndex < 0 ? "Choose a tool" : currentText
            onActivated: wizard.toolPopUpSelection = OMillToolLibrary.noNullModel.get(index)
        }
        OText {
            objectName: "toolChoiceHint"
            visible: !wizard.toolPopUpSelection
            width: 600; wrapMode: Text.WordWrap
            enabledTextColor: theme.warningColor2
            text: "Choose the tool from the list to go on."
        }
        OText {
            visible: wizard.changerSlots
            width: 600; wrapMode: Text.WordWrap
            text: "Select which ATC slot you want to save this tool to (an integer 1-8)"
        }
        OTextField {
            id: slotField
            objectName: "slotField"
            visible: wizard.changerSlots
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 1; top: 8 }
            text: wizard.sm && wizard.changerSlots ? String(wizard.sm.whichSlot) : "1"
            onActiveFocusChanged: {
                if (activeFocus) selectAll()
                else if (!acceptableInput && wizard.sm) text = String(wizard.sm.whichSlot)
            }
            onEditingFinished: wizard.commitSlot()
        }
        OText { width: 600; wrapMode: Text.WordWrap; text: wizard.howToInsert }
        OText { visible: !wizard.onControlScreen; width: 600; wrapMode: Text.WordWrap; text: wizard.shortToolNote }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page3"
        // BACK returns to the change position once the tool stands here.
        buttons: wizard.startButton | wizard.cancelButton
                 | (wizard.sm && wizard.sm.verifyPosition.active ? wizard.backButton : 0)
        OText {
            objectName: "verifyText"
            width: 600; wrapMode: Text.WordWrap
            text: (wizard.sm && wizard.sm.touchoffFailed
                   ? "Touch-off failed! The tool did not contact " + wizard.touchOffSurface + ". "
                     + "Check that the tool is above " + (wizard.aaxison && !wizard.changerSlots ? "the tool touch-off block" : "an empty spot on the bed")
                     + ". " + wizard.shortToolNote
                   : (wizard.aaxison && !wizard.changerSlots
                      ? "With the 4th Axis installed, verify that the tool is above the tool touch-off block."
                      : "Verify that the tool is above an empty spot on the bed; move the tool as needed."))
        }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page4"
        buttons: wizard.cancelButton
        OText { width: 600; wrapMode: Text.WordWrap; text: "Touch-off in progress..." }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page5"
        buttons: wizard.cancelButton
        OText { width: 600; wrapMode: Text.WordWrap; text: "Restoring previous position..." }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page6"
        buttons: wizard.okButton
        role: wizard.successRole
        OText { width: 600; wrapMode: Text.WordWrap; text: "Touch-off Successful. Saving tool offset and restoring previous position..." }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page7"
        buttons: wizard.nextButton | wizard.cancelButton
        OText {
            width: 600; wrapMode: Text.WordWrap
            text: "Install the required tool: " + (wizard.sm ? wizard.sm.newToolName : "none")
        }
        OText { width: 600; wrapMode: Text.WordWrap; text: wizard.howToInsert }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page8"
        buttons: wizard.nextButton | wizard.cancelButton
        OText {
            width: 600; wrapMode: Text.WordWrap
            text: "ATC slot " + (wizard.sm ? wizard.sm.whichSlot - 1 : 0)
                  + " finished. If you would like to install a tool for another slot "
                  + " press NEXT, otherwise press CANCEL to exit the wizard."
        }
    }
}
