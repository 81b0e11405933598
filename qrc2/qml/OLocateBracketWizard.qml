import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "ProbingRules.js" as ProbingRules

// The bracket locating wizard: follows its routine's states onto its pages
// (numbered 1 to 11; 6 is not used) and forwards its buttons.
OWizard {
    id: wizard
    objectName: "locateBracketWizard"
    title: qsTr("LOCATE BRACKET")
    modal: false
    closeButtonVisible: true
    width: 514

    // The routine state it follows, set by the routine on entry.
    property var stateMachine: null
    readonly property var sm: stateMachine
    readonly property bool shouldShow: !!sm && sm.active
    onShouldShowChanged: shouldShow ? open() : close()

    // The page numbers of the stack's pages, in order.
    readonly property var pageNumbers: [1, 2, 3, 4, 5, 7, 8, 9, 10, 11]
    readonly property int pageNumber: currentIndex >= 0 ? pageNumbers[currentIndex] : -1
    function showPage(number) { gotoPage(pageNumbers.indexOf(number)) }
    readonly property string base: sm ? sm.base : "bed"
    readonly property string toolSentence: ProbingRules.toolSentence(ctx.tool, Settings.unitsInMM)

    function forward(signalName) { if (sm) sm[signalName]() }
    onStartClicked: forward("nextButtonPressed")
    onNextClicked: forward("nextButtonPressed")
    onRestartClicked: forward("nextButtonPressed")
    // The refusal's only way on is to locate the bracket again.
    acceptButtonText: qsTr("LOCATE AGAIN")
    onAcceptClicked: forward("nextButtonPressed")
    onBackClicked: forward("backButtonPressed")
    onCancelClicked: forward("cancelButtonPressed")
    onRejected: if (sm && sm.active) sm.cancelButtonPressed()

    Connections { target: wizard.sm ? wizard.sm.rapidToStartPosition : null; function onEntered() { wizard.showPage(1) } }
    // After a failure the tool goes back to the loading position first.
    Connections { target: wizard.sm ? wizard.sm.clearOfBracket : null; function onEntered() { wizard.showPage(1) } }
    Connections { target: wizard.sm ? wizard.sm.attachBracket : null; function onEntered() { wizard.showPage(2) } }
    Connections { target: wizard.sm ? wizard.sm.insertProbe : null; function onEntered() { wizard.showPage(3) } }
    Connections { target: wizard.sm ? wizard.sm.probing : null; function onEntered() { wizard.showPage(4) } }
    Connections { target: wizard.sm ? wizard.sm.succeeded : null; function onEntered() { wizard.showPage(5) } }
    Connections { target: wizard.sm ? wizard.sm.fittingFailed : null; function onEntered() { wizard.showPage(7) } }
    Connections { target: wizard.sm ? wizard.sm.probeTouchedOffEarly : null; function onEntered() { wizard.showPage(8) } }
    Connections { target: wizard.sm ? wizard.sm.probeFailed : null; function onEntered() { wizard.showPage(9) } }
    Connections { target: wizard.sm ? wizard.sm.probeTouchOffFailed : null; function onEntered() { wizard.showPage(10) } }
    Connections { target: wizard.sm ? wizard.sm.refused : null; function onEntered() { wizard.showPage(11) } }

    component PageText: OText {
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        font: theme.descriptionText
    }

    OWizardPage {
        objectName: "rapidPage"
        buttons: wizard.cancelButton
        PageText { text: qsTr("Moving to start position...\nThe machine is moving to a position that gives you good access to the bed.") }
    }
    OWizardPage {
        objectName: "attachPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText {
            objectName: "attachText"
            text: qsTr("Remove all material from the ") + wizard.base + qsTr(". Attach the bracket and securely tighten the screws.")
        }
    }
    OWizardPage {
        objectName: "insertProbePage"
        buttons: wizard.cancelButton | wizard.startButton
        PageText {
            objectName: "insertProbeText"
            text: wizard.toolSentence + "\n\n"
                  + qsTr("Flip the tool upside down in the collet so that its shank points down, or use a purpose-made probe tool. ")
                  + qsTr("To probe with another tool, click Cancel and install that tool first. ")
                  + qsTr("Tools thinner than 1/32\" are easily damaged: do not use them for this step.")
        }
    }
    OWizardPage {
        objectName: "probingPage"
        buttons: wizard.cancelButton
        PageText { text: qsTr("The mill is probing the bracket position...") }
    }
    OWizardPage {
        objectName: "succeededPage"
        buttons: wizard.okButton
        role: wizard.successRole
        PageText { text: qsTr("Probing Successful. The mill has located the bracket and is restoring previous position...") }
    }
    OWizardPage {
        objectName: "fittingFailedPage"
        buttons: wizard.backButton | wizard.nextButton | wizard.cancelButton
        role: wizard.errorRole
        PageText { text: qsTr("Unusual bracket shape detected! The probe may have touched something other than the bracket, or the screws may be loose.") }
    }
    OWizardPage {
        objectName: "touchedOffEarlyPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText {
            text: qsTr("Bracket touch-off detected too early! The probe may have touched something other than the bracket. Make sure the ")
                  + wizard.base + qsTr(" is clear.")
        }
    }
    OWizardPage {
        objectName: "probeFailedPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText {
            text: qsTr("No touch-off detected! The probe couldn't find your bracket. Make sure it is firmly attached to the ")
                  + wizard.base + "."
        }
        PageText {
            objectName: "failureMessage"
            text: wizard.sm ? wizard.sm.failureMessage : ""
            visible: text !== ""
            color: theme.ourRed
        }
    }
    OWizardPage {
        objectName: "touchOffFailedPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText { text: qsTr("Failed to touch off probe! Make sure that the probe tool is inserted and over a clear spot on the bed.") }
    }
    OWizardPage {
        objectName: "refusedPage"
        buttons: wizard.acceptButton | wizard.cancelButton
        role: wizard.errorRole
        PageText {
            objectName: "refusalText"
            readonly property var tool: wizard.sm ? wizard.sm.probingTool : null
            text: qsTr("Bracket location refused! ") + (wizard.sm ? wizard.sm.refusalReason : "") + "\n\n"
                  + qsTr("Check that the tool in the spindle is the tool chosen")
                  + (tool ? " (" + tool.name + qsTr(", shank ") + (2 * tool.shankRadius).toFixed(3) + " mm)" : "")
                  + qsTr(", and that the bracket sits flat on the ") + wizard.base
                  + qsTr(" with its screws tight. The bracket was left as it was; click LOCATE AGAIN to probe it again.")
        }
    }
}
