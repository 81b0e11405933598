import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "ProbingRules.js" as ProbingRules

// The frame of every probing wizard: it follows its routine's states onto
// the standard pages and turns its buttons into the routine's signals. The
// wizards fill in texts and the contents of the jog, choice and
// confirmation pages; the frame holds no logic of the routine.
OWizard {
    id: wizard
    // The routine state it follows, set by the routine on entry.
    property var stateMachine: null
    // The plan whose placement the routine sets (plan-placing wizards).
    property var wizplan: null
    // The main window's machine control panel, opened for the jog prompt.
    property var machineControl: null
    // The second instance on the control screen.
    property bool controlScreen: false
    // Whether page 1 opens the machine control panel (routines without a
    // jog prompt keep it as it is).
    property bool jogPageOpensControl: true

    readonly property bool unitsInMM: Settings.unitsInMM
    readonly property string unit: ProbingRules.unit(unitsInMM)
    function displayValue(mm) { return ProbingRules.displayValue(mm, unitsInMM) }
    function rawConverter(input) { return ProbingRules.rawConverter(input, unitsInMM) }
    function shown(mm) { return displayValue(mm) + unit }
    function suggested(inches) { return ProbingRules.suggestedLength(inches, unitsInMM) }
    readonly property string toolSentence: ProbingRules.toolSentence(ctx.tool, unitsInMM)
    readonly property string conductivityText: "Make sure your stock is making direct contact with the T-slot bed or spoilboard and is also electrically conductive. "
                                                + "Aluminum, brass, copper, and most steels are conductive."

    property string introText: ""
    // The intro holds the wizard's own markup (a link); plain otherwise.
    property bool introIsMarkup: false
    property Component introExtra: null
    property string jogText: ""
    property Component jogContent: null
    property Component choiceContent: null
    property string confirmText: ""
    // The confirmation's first words: a result that cannot be accepted says
    // first that it was refused.
    property string refusedHeading: qsTr("These results were refused.")
    readonly property string resultHeading: !stateMachine || stateMachine.canAccept !== false ? qsTr("Probing finished!")
                                                                                             : refusedHeading
    property Component confirmContent: null
    // Plan-placing wizards let the results be selected for copying.
    property bool selectableResults: false
    property string probingText: "The mill is probing the material. Hit the escape key or cancel if anything looks wrong."
    property string touchoffFailedText: "The tool did not detect your material when probing. Try again?"
    // Pages of routine states the standard naming does not place (name to index).
    property var statePages: ({})
    // Pages that open the machine control panel for jogging.
    property var jogPages: [ProbingRules.kJogPage]
    property string earlyContactText: "The tool unexpectedly ran into the material while moving to the next position. Try again?"
    property string startedTouchingText: "The probe was touching the material before it moved, so it could not probe from there. Try again?"
    property string thicknessFailedText: "The tool did not find a material with sufficient thickness to probe. Try again?"
    // Shown under the text of page 7 (a routine's own prompt there).
    property Component thicknessContent: null
    // Why the last step was not sent, from the routine.
    readonly property string failureMessage: stateMachine ? stateMachine.failureMessage : ""

    modal: false
    closeButtonVisible: true
    width: controlScreen ? 700 : 514
    fixedWidth: true

    readonly property bool shouldShow: !!stateMachine && stateMachine.active
    onShouldShowChanged: shouldShow ? open() : close()

    // Entering a followed state selects its page.
    property var _followed: []
    onStateMachineChanged: {
        _followed.forEach(function(entry) { entry.state.entered.disconnect(entry.handler) })
        _followed = []
        if (!stateMachine) return
        var states = stateMachine.followedStates()
        for (var name in states) {
            var page = statePages.hasOwnProperty(name) ? statePages[name] : ProbingRules.pageForState(name)
            if (page < 0) continue
            var handler = followPage.bind(null, page)
            states[name].entered.connect(handler)
            _followed.push({ state: states[name], handler: handler })
        }
    }
    function followPage(page) {
        gotoPage(page)
        if (!machineControl) return
        if (jogPages.indexOf(page) >= 0) machineControl.forceOpen = jogPageOpensControl
        else if (page === ProbingRules.kProbingPage || page === ProbingRules.kDonePage) machineControl.forceOpen = false
    }

    // Inputs of the showing page are written to the routine before it moves on.
    function pushInputs() {
        var loaders = [jogLoader, choiceLoader]
        for (var i = 0; i < loaders.length; ++i) {
            var item = loaders[i].item
            if (item && item.visible && typeof item.push === "function" && !item.push()) return false
        }
        return true
    }
    // A size refused on the showing page holds the routine back until mended.
    function refusedOn(page, loader) { return currentPage === page && !!loader.item && loader.item.refused === true }
    startEnabled: !refusedOn(jogPage, jogLoader)
    nextEnabled: !refusedOn(choicePage, choiceLoader)
    function forwardNext() { if (stateMachine && pushInputs()) stateMachine.nextButtonPressed() }
    onStartClicked: forwardNext()
    onNextClicked: forwardNext()
    onAcceptClicked: if (stateMachine && stateMachine.canAccept) stateMachine.nextButtonPressed()
    acceptEnabled: !stateMachine || stateMachine.canAccept
    onBackClicked: if (stateMachine) stateMachine.backButtonPressed()
    onCancelClicked: if (stateMachine) stateMachine.cancelButtonPressed()
    onRejected: if (stateMachine && stateMachine.active) stateMachine.cancelButtonPressed()

    component PageText: OText {
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        font: theme.descriptionText
    }

    OWizardPage {
        objectName: "introPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText {
            objectName: "introText"
            text: wizard.introText
            textFormat: wizard.introIsMarkup ? Text.StyledText : Text.PlainText
            visible: text !== ""
            linkColor: "#bbf"
            onLinkActivated: mainWindow.openLink(link)
        }
        Loader { sourceComponent: wizard.introExtra; active: !!wizard.introExtra }
    }
    OWizardPage {
        id: jogPage
        objectName: "jogPage"
        buttons: wizard.startButton | wizard.cancelButton
        PageText { objectName: "jogText"; text: wizard.jogText }
        Loader { id: jogLoader; sourceComponent: wizard.jogContent; active: !!wizard.jogContent }
    }
    OWizardPage {
        objectName: "probingPage"
        buttons: wizard.cancelButton
        PageText { text: wizard.probingText }
    }
    OWizardPage {
        objectName: "movingPage"
        buttons: wizard.cancelButton
        PageText { text: "The mill is moving to the next position. Hit the escape key or cancel if anything looks wrong." }
    }
    OWizardPage {
        objectName: "confirmPage"
        buttons: wizard.backButton | wizard.acceptButton
        TextEdit {
            objectName: "confirmText"
            width: parent ? parent.width : 0
            text: wizard.stateMachine ? wizard.confirmText : "Error: No probe results"
            readOnly: true
            selectByMouse: wizard.selectableResults
            wrapMode: Text.WordWrap
            font: theme.descriptionText
            color: theme.defaultTextColor
            selectionColor: theme.toneDarkBlue
        }
        Loader { sourceComponent: wizard.confirmContent; active: !!wizard.confirmContent && !!wizard.stateMachine }
    }
    OWizardPage {
        objectName: "touchoffFailedPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText { objectName: "touchoffFailedText"; text: wizard.touchoffFailedText }
        PageText { objectName: "failureMessage"; text: wizard.failureMessage; visible: text !== ""; color: theme.ourRed }
    }
    OWizardPage {
        objectName: "earlyContactPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText {
            objectName: "earlyContactText"
            text: wizard.stateMachine && wizard.stateMachine.startedTouching === true ? wizard.startedTouchingText
                                                                                      : wizard.earlyContactText
        }
        PageText { objectName: "earlyContactMessage"; text: wizard.failureMessage; visible: text !== ""; color: theme.ourRed }
    }
    OWizardPage {
        objectName: "thicknessFailedPage"
        buttons: wizard.nextButton | wizard.cancelButton
        PageText { text: wizard.thicknessFailedText }
        Loader { sourceComponent: wizard.thicknessContent; active: !!wizard.thicknessContent }
    }
    OWizardPage {
        objectName: "donePage"
        buttons: wizard.okButton
        role: wizard.successRole
        PageText { text: "Probing finished" }
    }
    OWizardPage {
        id: choicePage
        objectName: "choicePage"
        buttons: wizard.nextButton | wizard.cancelButton
        Loader { id: choiceLoader; sourceComponent: wizard.choiceContent; active: !!wizard.choiceContent }
    }
}
