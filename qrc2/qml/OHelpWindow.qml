import QtQuick 2.11
import QtQuick.Controls 2.4
import "Components"

// The help pages of the panels and dialogs; links open in the browser.
ODialog {
    id: dialog
    objectName: "helpWindow"
    modal: false
    width: mainWindow.width - 750
    height: 584

    readonly property bool hasController: typeof HelpWindowController !== "undefined" && HelpWindowController !== null
    // A page missing from the resources shows nothing.
    readonly property bool empty: helpText.length === 0

    function show(windowTitle, fileUrl) {
        title = windowTitle
        if (hasController) HelpWindowController.setCurrentPage(fileUrl)
        open()
    }

    contentItem: ScrollView {
        clip: true
        TextArea {
            id: helpText
            objectName: "helpText"
            readOnly: true
            wrapMode: TextEdit.WordWrap
            textFormat: TextEdit.RichText
            color: theme.descriptionTextColor
            font: theme.openSans_16
            text: dialog.hasController ? HelpWindowController.htmlText : ""
            onLinkActivated: mainWindow.openLink(link)
            background: null
        }
    }
}
