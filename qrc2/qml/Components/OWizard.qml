import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11

// The frame of every machine wizard. Pages are the declared children; the
// footer shows the buttons the current page asks for and only reports
// clicks: whoever drives the wizard moves between pages.
ODialog {
    id: wizard

    readonly property int backButton: 0x001
    readonly property int nextButton: 0x002
    readonly property int startButton: 0x004
    readonly property int restartButton: 0x008
    readonly property int cancelButton: 0x010
    readonly property int okButton: 0x020
    readonly property int helpButton: 0x040
    readonly property int acceptButton: 0x080

    readonly property int successRole: 1
    readonly property int errorRole: 2

    property int startingPageIndex: 0
    property alias currentIndex: pageStack.currentIndex
    readonly property Item currentPage: pageStack.currentIndex >= 0 && pageStack.currentIndex < pageStack.children.length
                                        ? pageStack.children[pageStack.currentIndex] : null
    property string acceptButtonText: "ACCEPT"
    property bool acceptEnabled: true
    property bool nextEnabled: true
    property bool startEnabled: true
    property bool complete: false
    // The wizard's width is set, not taken from its pages: they get all of it.
    property bool fixedWidth: false
    default property alias pages: pageStack.data

    signal startClicked()
    signal restartClicked()
    signal cancelClicked()
    signal backClicked()
    signal nextClicked()
    signal acceptClicked()

    readonly property int pageButtons: currentPage ? currentPage.buttons : 0
    function shows(flag) { return (pageButtons & flag) !== 0 }

    helpButtonVisible: shows(helpButton)
    closeButtonVisible: false

    function isComplete() { return complete }
    function nextPage() { if (currentIndex < pageStack.children.length - 1) currentIndex++ }
    function previousPage() { if (currentIndex > 0) currentIndex-- }
    function gotoPage(num) { currentIndex = num }
    function pageIndexWithRole(role) {
        for (var i = 0; i < pageStack.children.length; ++i)
            if (pageStack.children[i].role === role) return i
        return -1
    }
    function showSuccessPage() {
        console.log("OWizard: showSuccessPage")
        complete = true
        var index = pageIndexWithRole(successRole)
        if (index >= 0) currentIndex = index
    }
    function showErrorPage() {
        console.log("OWizard: showErrorPage")
        var index = pageIndexWithRole(errorRole)
        if (index >= 0) currentIndex = index
    }

    onAboutToShow: {
        helpChecked = false
        currentIndex = startingPageIndex
        complete = false
    }

    contentItem: RowLayout {
        id: contentRow
        spacing: 24
        StackLayout {
            id: pageStack
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Left to the row, the stack of a wizard of fixed width shrank
            // to what its pages first asked for: on its first opening, a
            // page's text wrapped at the width of its picture.
            Layout.minimumWidth: wizard.fixedWidth ? contentRow.width - (toolTip.visible ? toolTip.width + contentRow.spacing : 0) : 0
            // The layout keeps the pages' first heights: a page text that
            // wraps onto another line once its bindings settle would run
            // under the buttons.
            Layout.preferredHeight: {
                var tallest = 0
                for (var i = 0; i < children.length; ++i)
                    tallest = Math.max(tallest, children[i].implicitHeight)
                return tallest
            }
        }
        OWizardToolTip {
            id: toolTip
            objectName: "wizardToolTip"
            visible: wizard.helpChecked
            title: wizard.helpChecked && wizard.currentPage ? wizard.currentPage.toolTipTitle : ""
            text: wizard.helpChecked && wizard.currentPage ? wizard.currentPage.toolTipText : ""
            Layout.alignment: Qt.AlignTop
        }
    }

    footer: Item {
        implicitHeight: Math.max(secondaryRow.implicitHeight, primaryRow.implicitHeight) + 2 * wizard.dialogPadding
        // The forward buttons keep a slot of their own at the right, as wide
        // as the widest of them, shown or not; CANCEL stands just left of it
        // on every page and BACK left of CANCEL. So CANCEL never appears
        // where NEXT or START was a moment before (or BACK), under a pointer
        // that meant to go on.
        Item {
            id: primarySlot
            anchors.right: parent.right
            anchors.rightMargin: wizard.dialogPadding
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(primaryRow.implicitWidth, nextButton.implicitWidth, startButton.implicitWidth,
                            restartButton.implicitWidth, okButton.implicitWidth, acceptButton.implicitWidth)
            height: primaryRow.implicitHeight
            Row {
                id: primaryRow
                objectName: "primaryRow"
                anchors.right: parent.right
                spacing: 8
                ONextRightButton {
                    id: nextButton
                    objectName: "nextButton"
                    visible: wizard.shows(wizard.nextButton)
                    enabled: wizard.nextEnabled
                    onClicked: wizard.nextClicked()
                }
                ONextButton {
                    id: startButton
                    objectName: "startButton"
                    text: "START"
                    visible: wizard.shows(wizard.startButton)
                    enabled: wizard.startEnabled
                    onClicked: wizard.startClicked()
                }
                ONextButton {
                    id: restartButton
                    objectName: "restartButton"
                    text: "RESTART"
                    visible: wizard.shows(wizard.restartButton)
                    onClicked: wizard.restartClicked()
                }
                ONextButton {
                    id: okButton
                    objectName: "okButton"
                    text: "OK"
                    visible: wizard.shows(wizard.okButton)
                    onClicked: wizard.accept()
                }
                ONextButton {
                    id: acceptButton
                    objectName: "acceptButton"
                    text: wizard.acceptButtonText
                    visible: wizard.shows(wizard.acceptButton)
                    enabled: wizard.acceptEnabled
                    onClicked: wizard.acceptClicked()
                }
            }
        }
        Row {
            id: secondaryRow
            objectName: "secondaryRow"
            anchors.right: primarySlot.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            ODialogButton {
                objectName: "backButton"
                text: "BACK"
                visible: wizard.shows(wizard.backButton)
                onClicked: wizard.backClicked()
            }
            ODialogButton {
                objectName: "cancelButton"
                text: "CANCEL"
                visible: wizard.shows(wizard.cancelButton)
                onClicked: wizard.cancelClicked()
            }
        }
    }
}
