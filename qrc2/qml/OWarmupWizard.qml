import QtQuick 2.11
import QtQuick.Controls 2.4
import "Components"

// The spindle warm-up wizard: mirrors the warm-up state machine (pages
// chosen on its states' entries) and forwards its buttons. CANCEL and Esc
// stop the routine up to the spindle run's end. When the emergency stop or
// a lost connection ends the routine, it stays open to say so.
OWizard {
    id: wizard
    objectName: "warmupWizard"
    title: qsTr("WARMUP CYCLE")
    modal: true
    width: 660
    // The page stack does not follow its pages' sizes: the page shown sets the height.
    contentHeight: currentPage ? currentPage.implicitHeight : 0

    property var stateMachine: null
    readonly property var sm: stateMachine
    readonly property bool machineActive: !!sm && sm.active
    readonly property string interruption: sm ? sm.interruption : ""
    readonly property int interruptedPage: 5

    onMachineActiveChanged: {
        if (machineActive) open()
        else if (interruption === "") close()
    }
    // Comes after or before the state machine's end, whichever way it ends.
    onInterruptionChanged: {
        if (interruption === "") return
        if (!visible) open()
        show(interruptedPage)
    }

    // Seconds of the spindle run left, from the time it started.
    property double now: Date.now()
    readonly property real elapsedSeconds: sm && sm.spindleStartedAt > 0
                                           ? Math.max(0, (now - sm.spindleStartedAt) / 1000) : 0
    readonly property real secondsLeft: sm ? Math.max(0, sm.totalSeconds - elapsedSeconds) : 0
    Timer {
        interval: 1000
        repeat: true
        running: wizard.visible && wizard.currentIndex === 2
        triggeredOnStart: true
        onTriggered: wizard.now = Date.now()
    }
    function minutesAndSeconds(seconds) {
        var whole = Math.ceil(seconds)
        var s = whole % 60
        return Math.floor(whole / 60) + ":" + (s < 10 ? "0" : "") + s
    }

    // The modal dialog keeps the main window's Esc from the machine: it stops the routine here.
    Shortcut {
        sequence: "Esc"
        enabled: wizard.opened && wizard.shows(wizard.cancelButton)
        onActivated: wizard.cancelClicked()
    }

    function show(page) { currentIndex = page }
    function forward(signalName) { if (sm && sm.active) sm[signalName]() }

    onStartClicked: forward("nextButtonPressed")
    onNextClicked: forward("nextButtonPressed")
    onAcceptClicked: forward("nextButtonPressed")
    onCancelClicked: forward("cancelButtonPressed")
    onRejected: forward("cancelButtonPressed")

    Connections { target: wizard.sm ? wizard.sm.startPrompt : null; function onEntered() { wizard.show(0) } }
    Connections { target: wizard.sm ? wizard.sm.rapidToWarmupPos : null; function onEntered() { wizard.show(1) } }
    Connections { target: wizard.sm ? wizard.sm.warmupInProgress : null; function onEntered() { wizard.show(2) } }
    Connections { target: wizard.sm ? wizard.sm.warmupFinished : null; function onEntered() { wizard.show(3) } }
    Connections { target: wizard.sm ? wizard.sm.cancelled : null; function onEntered() { wizard.show(4) } }

    OWizardPage {
        objectName: "warmupWizardPage0"
        buttons: wizard.startButton | wizard.cancelButton
        OText {
            width: 600; wrapMode: Text.WordWrap
            text: qsTr("Warming up the spindle can improve your results when the machine stands in a cold environment.")
        }
        OText {
            width: 600; wrapMode: Text.WordWrap
            text: qsTr("The carriage will move to the middle of the X axis (Y stays where it is), and the spindle will run at increasing "
                       + "speeds for about ten minutes.")
        }
        OText {
            width: 600; wrapMode: Text.WordWrap
            text: qsTr("CANCEL or Esc stops the spindle at any time. Press START to begin.")
        }
    }
    OWizardPage {
        objectName: "warmupWizardPage1"
        buttons: wizard.cancelButton
        OText { width: 600; wrapMode: Text.WordWrap; text: qsTr("Moving to warmup position.") }
    }
    OWizardPage {
        objectName: "warmupWizardPage2"
        buttons: wizard.cancelButton
        OText { width: 600; wrapMode: Text.WordWrap; text: qsTr("Spindle warm-up in progress. CANCEL or Esc stops the spindle.") }
        ProgressBar {
            objectName: "warmupProgress"
            width: 600
            from: 0
            to: wizard.sm ? wizard.sm.totalSeconds : 1
            value: wizard.elapsedSeconds
        }
        OText {
            objectName: "warmupTimeLeft"
            text: qsTr("About %1 left").arg(wizard.minutesAndSeconds(wizard.secondsLeft))
        }
    }
    OWizardPage {
        objectName: "warmupWizardPage3"
        OText { width: 600; wrapMode: Text.WordWrap; text: qsTr("Warm-up finished. Restoring spindle position.") }
    }
    OWizardPage {
        objectName: "warmupWizardPage4"
        OText { width: 600; wrapMode: Text.WordWrap; text: qsTr("Warm-up cancelled. Restoring spindle position.") }
    }
    OWizardPage {
        objectName: "warmupWizardPage5"
        buttons: wizard.okButton
        OText {
            objectName: "warmupInterruptedText"
            width: 600; wrapMode: Text.WordWrap
            text: wizard.interruption === "estop"
                  ? qsTr("Warm-up cancelled: the emergency stop was pressed. The spindle was stopped.")
                  : wizard.interruption === "disconnected"
                    ? qsTr("Warm-up cancelled: the machine was disconnected. Check the machine before you go on.")
                    : qsTr("Warm-up cancelled. The spindle was stopped.")
        }
    }
}
