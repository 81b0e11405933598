import QtQuick 2.11
import QtQuick.Controls 2.4
import "Components"

// Asks the user to home the machine; START HOMING emits the state
// machine's home request. Its buttons are named after the prompt, so the
// main window's and the control screen's copies can be told apart.
OMessageDialog {
    id: prompt
    // The machine state machine.
    property var stateMachine: null
    width: 552
    title: "HOME MACHINE"
    helpPage: "../help/HomingPromptHelpPage.html"
    modal: false
    closeButtonVisible: false
    markup: true
    text: "The Korvex Tools Milling Machine doesn't know where it is yet. "
          + "Make sure nothing is obstructing the X, Y & Z carriages. "
          + "<br><br>"
          + "When ready, home the machine to get started!"
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        padding: prompt.dialogPadding
        spacing: 8
        background: Item {}
        ODialogButton {
            objectName: prompt.objectName + "Cancel"
            text: "CANCEL"
            implicitWidth: 120
            implicitHeight: 48
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        ONextButton {
            objectName: prompt.objectName + "Start"
            text: "START HOMING"
            implicitWidth: 180
            implicitHeight: 48
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: if (stateMachine) stateMachine.home()
}
