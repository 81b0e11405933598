import QtQuick 2.11
import QtQuick.Controls 2.4
import "Components"

// The clean-up wizard: mirrors the clean-up state machine (pages chosen on
// its states' entries) and forwards its buttons; FINISH is the accept
// button. The main window and the control screen each hold one.
OWizard {
    id: wizard
    objectName: "cleanupWizard"
    title: qsTr("CLEANUP WIZARD")
    modal: true
    width: 660
    // The page stack does not follow its pages' sizes: the page shown sets the height.
    contentHeight: currentPage ? currentPage.implicitHeight : 0
    closeButtonVisible: true
    acceptButtonText: qsTr("FINISH")

    property var stateMachine: null
    property bool aaxison: false
    readonly property var sm: stateMachine
    readonly property bool machineActive: !!sm && sm.active

    onMachineActiveChanged: machineActive ? open() : close()

    function show(page) { currentIndex = page }
    function forward(signalName) { if (sm && sm.active) sm[signalName]() }

    onStartClicked: forward("nextButtonPressed")
    onNextClicked: forward("nextButtonPressed")
    onAcceptClicked: forward("acceptButtonPressed")
    onCancelClicked: forward("cancelButtonPressed")
    // Closing counts as cancel; the dialog stays while the spindle returns.
    onRejected: {
        forward("cancelButtonPressed")
        if (!machineActive) return
        startingPageIndex = currentIndex
        open()
        startingPageIndex = 0
    }

    Connections { target: wizard.sm ? wizard.sm.startPrompt : null; function onEntered() { wizard.show(0) } }
    Connections { target: wizard.sm ? wizard.sm.rapidToCleanup1 : null; function onEntered() { wizard.show(1) } }
    Connections { target: wizard.sm ? wizard.sm.rapidToCleanup2 : null; function onEntered() { wizard.show(1) } }
    Connections { target: wizard.sm ? wizard.sm.rapidToCleanup3 : null; function onEntered() { wizard.show(1) } }
    Connections { target: wizard.sm ? wizard.sm.probeToCleanup3 : null; function onEntered() { wizard.show(1) } }
    Connections { target: wizard.sm ? wizard.sm.firstCleanPrompt : null; function onEntered() { wizard.show(2) } }
    Connections { target: wizard.sm ? wizard.sm.secondCleanPrompt : null; function onEntered() { wizard.show(3) } }
    Connections { target: wizard.sm ? wizard.sm.thirdCleanPrompt : null; function onEntered() { wizard.show(4) } }
    Connections { target: wizard.sm ? wizard.sm.cleanupFinished : null; function onEntered() { wizard.show(5) } }
    Connections { target: wizard.sm ? wizard.sm.cancelled : null; function onEntered() { wizard.show(6) } }

    readonly property int textWidth: width - 60

    OWizardPage {
        objectName: wizard.objectName + "Page0"
        buttons: wizard.startButton | wizard.cancelButton
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("This wizard guides you through cleaning chips and dust from your machine.")
        }
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("Have your vacuum ready, then press START to move the motors to the origin position.")
        }
        OText {
            objectName: "cleanupRotaryAxisNote"
            visible: wizard.aaxison
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("The 4th axis is attached: make sure that its jaws do not block the X carriage.")
        }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page1"
        buttons: wizard.cancelButton
        OText { width: wizard.textWidth; wrapMode: Text.WordWrap; text: qsTr("Moving to the next position.") }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page2"
        buttons: wizard.cancelButton | wizard.nextButton
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("Vacuum the chips from the front half of the machine.")
        }
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("Then remove the vacuum and your hands from the machine and press NEXT.")
        }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page3"
        buttons: wizard.acceptButton | wizard.nextButton
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("Vacuum the chips from the back half of the machine. Mind the limit switches behind the bed "
                       + "and to the left of the spindle tracks.")
        }
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("Press NEXT to lower the spindle housing so that you can clean its top (remove the tool and "
                       + "the stock first), or FINISH to return the spindle and exit.")
        }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page4"
        buttons: wizard.cancelButton | wizard.nextButton
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("Vacuum the chips from the top of the spindle.")
        }
        OText {
            width: wizard.textWidth; wrapMode: Text.WordWrap
            text: qsTr("Then press NEXT to return the spindle and exit.")
        }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page5"
        buttons: wizard.cancelButton
        OText { width: wizard.textWidth; wrapMode: Text.WordWrap; text: qsTr("Clean-up finished. Restoring spindle position.") }
    }
    OWizardPage {
        objectName: wizard.objectName + "Page6"
        buttons: wizard.cancelButton
        OText { width: wizard.textWidth; wrapMode: Text.WordWrap; text: qsTr("Clean-up cancelled. Restoring spindle position.") }
    }
}
