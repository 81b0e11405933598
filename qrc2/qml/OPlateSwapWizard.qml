import QtQuick 2.11
import "Components"
import "Components/Markup.js" as Markup
import "MaterialRules.js" as Rules

// Leads through exchanging the bed plate, then tells the bed setup which
// plate is fitted. The model comes from the bed setup, so that it works
// while disconnected.
OWizard {
    id: wizard
    objectName: "plateSwapWizard"
    title: qsTr("SWAP BED")
    modal: false
    width: 514

    property bool toFixturing: false
    property bool toPCB: false
    property bool smallMachine: false
    property var stateMachine: null

    onCancelClicked: close()
    onNextClicked: {
        if (stateMachine && stateMachine.canRapidToLoading) stateMachine.startRapidToLoading()
        nextPage()
    }
    onAcceptClicked: {
        var setup = Mill.millSetup
        if (toPCB) {
            setup.fixturingPlateAttached = false
            setup.thirdPalletAttached = true
        } else if (toFixturing) {
            setup.thirdPalletAttached = false
            setup.fixturingPlateAttached = true
        } else {
            setup.fixturingPlateAttached = false
            setup.thirdPalletAttached = false
        }
        close()
    }

    component PageText: OText {
        width: wizard.availableWidth
        wrapMode: Text.WordWrap
        font: theme.descriptionText
        textFormat: Text.StyledText
        linkColor: "#bbf"
        onLinkActivated: mainWindow.openLink(link)
    }

    OWizardPage {
        objectName: "swapIntroPage"
        buttons: wizard.cancelButton | wizard.nextButton
        PageText {
            objectName: "swapIntroText"
            text: qsTr("This dialog will walk you through installing the ") + Rules.swapTarget(wizard.toFixturing, wizard.toPCB)
                  + qsTr(" for your ")
                  + (wizard.smallMachine ? qsTr("Korvex Tools Ardentyl™ CNC Milling Machine. ") : qsTr("Korvex Tools Bench CNC Machine. "))
                  + Markup.link(Settings.supportArticleUrl(Rules.kPalletArticlePath), qsTr("Click here"))
                  + qsTr(" for more detailed instructions in our Support Center. ")
                  + qsTr("Hit NEXT to move the bed forward for access.")
        }
    }
    OWizardPage {
        objectName: "swapPlatePage"
        buttons: wizard.cancelButton | wizard.acceptButton
        PageText {
            objectName: "swapPlateText"
            readonly property string screws: Rules.screwCount(wizard.smallMachine)
            text: qsTr("After removing any other fixturing, remove the ") + screws + qsTr(" large screws holding the current plate. ")
                  + qsTr("Remove the old plate and affix the new one with the same ") + screws
                  + qsTr(" screws, being careful not to over-tighten them. ")
                  + qsTr("Hit ACCEPT to switch the software visualization to the new plate.")
        }
    }
}
