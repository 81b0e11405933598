import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// Asks whether a job with collision warnings may run; its text is the
// waiting workplan's collision description, set by the state machine.
ODialog {
    id: dialog
    objectName: "jobConfirmationDialog"
    title: "ISSUES DETECTED"
    width: 660
    closeButtonVisible: false
    helpPage: "../help/JobConfirmationHelpPage.html"

    property var stateMachine: null
    property string text: ""
    // Whether ignoring the warnings can give a cut at all: a stock out of the
    // machine's reach cannot be cut, so there CANCEL is the choice offered.
    property bool ignoreAdvised: true
    // Whether this copy is the one in sight while a job waits.
    property bool wanted: false
    onWantedChanged: wanted ? open() : close()

    contentItem: Text {
        textFormat: Text.PlainText
        objectName: "confirmationText"
        text: dialog.text
        font: theme.openSans_16_demi_bold
        color: theme.warningColor2
        wrapMode: Text.WordWrap
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        ODialogButton {
            objectName: "confirmationCancel"
            text: "CANCEL"
            implicitHeight: 48
            highlighted: !dialog.ignoreAdvised
            buttonBackgroundColor: highlighted ? theme.primaryButtonEnabledColor : theme.secondaryButtonColor
            buttonBorderWidth: highlighted ? 0 : 2
            Layout.bottomMargin: 16
            onClicked: { dialog.close(); if (dialog.stateMachine) dialog.stateMachine.cancel() }
        }
        ODialogButton {
            objectName: "confirmationChangeTool"
            text: "CHANGE TOOL"
            implicitHeight: 48
            Layout.bottomMargin: 16
            onClicked: if (dialog.stateMachine) dialog.stateMachine.setupTool(Mill.configuration.tool)
        }
        ODialogButton {
            objectName: "confirmationIgnore"
            text: "IGNORE AND START MILLING"
            implicitHeight: 48
            highlighted: dialog.ignoreAdvised
            buttonBackgroundColor: highlighted ? theme.primaryButtonEnabledColor : theme.secondaryButtonColor
            buttonBorderWidth: highlighted ? 0 : 2
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: { dialog.close(); if (dialog.stateMachine) dialog.stateMachine.provideUserVerification() }
        }
    }
}
