import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "MachineRules.js" as MachineRules

// The running job's progress in lines with its pause/resume and stop
// buttons: the job status dialog and the control page show the same.
// Forwards its buttons as signals.
ColumnLayout {
    id: controls
    spacing: 12

    // The machine state machine's flags.
    property var stateMachine: null
    property bool smallModel: false
    // The job status dialog's stop is always enabled (it closes the dialog
    // outside a job); the control page's only while a job runs.
    property bool stopOnlyInJob: false
    // Keeps the controls' object names apart where two copies exist.
    property string namePrefix: ""
    property int buttonHeight: 48
    readonly property int totalLines: Timeline.totalLines
    readonly property int finishedLines: Timeline.finishedWorkplanLines
    readonly property int lineNumber: Mill.gcodeState.lineNumber
    // The controller counts each workplan's lines from its start; the bar,
    // its text and the count all show the line reached in the whole job.
    readonly property int jobLine: finishedLines + lineNumber
    readonly property bool jobRunning: !!stateMachine && stateMachine.runningJob
    readonly property bool interlockClosed: !!stateMachine && !stateMachine.interlock
    readonly property bool cutting: !!stateMachine && stateMachine.cutting
    property bool showsResume: false
    // The program's own stop (M0): the controller waits for CONTINUE.
    readonly property bool atProgramStop: cutting && Mill.machineState.programStop
    readonly property string programStopMessage: Mill.machineState.programStopMessage
    readonly property bool pauseLockedOut: pauseLockout.running

    signal paused()
    signal resumed()
    signal stopped()
    // STOP JOB while no job runs.
    signal stoppedOutsideJob()

    function pauseEntered() { showsResume = true }
    // Resumed from anywhere (the Space key, the other window): pause again.
    onCuttingChanged: if (cutting) showsResume = false
    function named(name) {
        return namePrefix === "" ? name : namePrefix + name.charAt(0).toUpperCase() + name.slice(1)
    }

    Timer { id: pauseLockout; interval: 4000 }
    Connections {
        target: controls.stateMachine
        function onResumeRefused() { controls.showsResume = true }
    }

    OText {
        objectName: controls.named("jobHoldText")
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.WordWrap
        text: controls.stateMachine ? controls.stateMachine.holdText : ""
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ProgressBar {
            id: progress
            objectName: controls.named("jobProgress")
            Layout.fillWidth: true
            value: MachineRules.jobProgress(controls.jobLine, controls.totalLines)
            background: Rectangle { implicitHeight: 24; color: theme.toneDarkGray; radius: 2 }
            contentItem: Item {
                implicitHeight: 24
                Rectangle {
                    width: progress.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: controls.showsResume ? "#898989" : theme.toneLightBlue
                }
                OText {
                    objectName: controls.named("jobLineText")
                    anchors.centerIn: parent
                    text: "Line " + controls.jobLine
                }
            }
        }
        OText {
            objectName: controls.named("jobLineCount")
            text: controls.jobLine + "/" + controls.totalLines
        }
    }
    OText {
        objectName: controls.named("programStopText")
        Layout.fillWidth: true
        visible: controls.atProgramStop
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        enabledTextColor: theme.warningColor2
        text: "The program stops here (M0) and waits"
              + (controls.programStopMessage !== "" ? ": \u201c" + controls.programStopMessage + "\u201d." : ".")
              + " Press CONTINUE to go on."
    }
    RowLayout {
        spacing: 8
        ODialogButton {
            objectName: controls.named("pauseButton")
            implicitWidth: 200
            implicitHeight: controls.buttonHeight
            text: controls.atProgramStop ? "CONTINUE"
                : controls.showsResume ? "RESUME JOB" : (controls.smallModel ? "PAUSE & RETRACT" : "PAUSE JOB")
            enabled: controls.jobRunning && controls.interlockClosed && !controls.pauseLockedOut
                     && (controls.atProgramStop || (controls.showsResume ? !controls.cutting : controls.cutting))
            onClicked: {
                if (controls.atProgramStop) {
                    controls.resumed()
                } else if (controls.showsResume) {
                    controls.showsResume = false
                    controls.resumed()
                } else {
                    controls.showsResume = true
                    controls.paused()
                }
                pauseLockout.restart()
            }
        }
        ODialogButton {
            objectName: controls.named("stopButton")
            implicitWidth: 160
            implicitHeight: controls.buttonHeight
            text: "STOP JOB"
            enabled: !controls.stopOnlyInJob || controls.jobRunning
            onClicked: {
                controls.showsResume = false
                if (controls.jobRunning) controls.stopped()
                else controls.stoppedOutsideJob()
            }
        }
    }
}
