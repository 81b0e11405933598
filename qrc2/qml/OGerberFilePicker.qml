import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import Qt.labs.platform 1.1 as Platform
import "Components"

// Between opening a Gerber top layer and importing its plan: shows the
// guessed layer files, lets the user change or clear them, then has the
// document import the plan or throw it away. Plans announced meanwhile wait
// their turn.
ODialog {
    id: picker
    objectName: "gerberFilePicker"
    title: qsTr("Choose Gerber Files")
    closeButtonVisible: false
    width: 480

    property var plan: null
    property var waitingPlans: []
    // From a plan's announcement until the last waiting plan is answered.
    readonly property bool asking: plan !== null
    // Whether the plan shown last is kept (accepted and imported).
    property bool planStays: false
    property var changingKey: null

    function planAnnounced(newPlan) {
        if (plan === null) openForPlan(newPlan)
        else waitingPlans = waitingPlans.concat([newPlan])
    }
    function openForPlan(newPlan) {
        plan = newPlan
        open()
    }
    // Straight from one plan to the next: the dialog keeps asking between them.
    function openNextOrFinish() {
        if (waitingPlans.length > 0) {
            var next = waitingPlans[0]
            waitingPlans = waitingPlans.slice(1)
            openForPlan(next)
        } else {
            plan = null
        }
    }

    // A plan that did not import is thrown away like a cancelled one, or
    // it would live on unlisted with its planner thread. Timers run while a
    // large board reads: the closing pause starts once the import answered,
    // or it would throw the plan away under its read.
    onAccepted: {
        planStays = Document.importPlan(plan)
        closingTimer.restart()
    }
    onRejected: {
        planStays = false
        closingTimer.restart()
    }

    Connections {
        target: Document
        ignoreUnknownSignals: true
        function onNeedsCompanionFilesForPlan(newPlan) { picker.planAnnounced(newPlan) }
    }

    // Keeps the plan set while the dialog closes, so its rows stay filled.
    Timer {
        id: closingTimer
        interval: 300
        onTriggered: {
            if (picker.plan === null) return
            if (!picker.planStays) Document.removePlan(picker.plan)
            picker.openNextOrFinish()
        }
    }

    OFileDialog {
        id: chooser
        objectName: "gerberChooser"
        title: qsTr("Choose Gerber")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("All Files (*)")]
        onAccepted: {
            if (picker.plan && picker.changingKey !== null) picker.plan.extraFileUrls.set(picker.changingKey, file)
            picker.changingKey = null
        }
        onRejected: picker.changingKey = null
    }

    contentItem: Column {
        spacing: 6
        Repeater {
            model: picker.plan ? picker.plan.extraFileUrls : null
            delegate: ColumnLayout {
                objectName: "gerberLayer_" + index
                readonly property string shownPath: relativePath === "" ? qsTr("<None>") : relativePath
                spacing: 4
                RowLayout {
                    spacing: 8
                    OText { text: keyName; Layout.preferredWidth: 60 }
                    ODialogButton {
                        objectName: "gerberLayerChange_" + index
                        visible: editable
                        text: qsTr("CHANGE")
                        onClicked: {
                            picker.changingKey = key
                            chooser.open()
                        }
                    }
                    ODialogButton {
                        objectName: "gerberLayerClear_" + index
                        visible: editable
                        text: qsTr("CLEAR")
                        onClicked: picker.plan.extraFileUrls.set(key, "")
                    }
                }
                OText {
                    objectName: "gerberLayerPath_" + index
                    text: parent.shownPath
                    textFormat: Text.PlainText
                    color: theme.descriptionTextColor
                    elide: Text.ElideMiddle
                    clip: true
                    Layout.leftMargin: 12
                    Layout.minimumWidth: 300
                    Layout.maximumWidth: 400
                    Layout.preferredWidth: 400
                }
            }
        }
    }

    footer: Item {
        implicitHeight: 90
        RowLayout {
            anchors { right: parent.right; bottom: parent.bottom; rightMargin: 30; bottomMargin: 40 }
            spacing: 30
            ODialogButton {
                objectName: "gerberPickerCancel"
                text: qsTr("CANCEL")
                implicitWidth: 120
                implicitHeight: 48
                onClicked: picker.reject()
            }
            ONextButton {
                objectName: "gerberPickerOk"
                text: qsTr("OK")
                implicitWidth: 120
                implicitHeight: 48
                onClicked: picker.accept()
            }
        }
    }
}
