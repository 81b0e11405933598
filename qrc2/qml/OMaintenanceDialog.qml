import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "Components/Markup.js" as Markup
import "ShellRules.js" as Rules

// Suggests maintenance after long cutting. SKIP and DOING IT NOW! record the
// current total as the last maintenance; REMIND ME asks again after the
// next job.
ODialog {
    id: dialog
    objectName: "maintenanceDialog"
    title: qsTr("Mill Maintenance Suggested")
    width: 800
    closeButtonVisible: false
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    readonly property string articlePath: "/hc/en-us/articles/360059977333-Belt-Tensioning"
    readonly property url articleUrl: Settings.supportArticleUrl(articlePath)

    function markDone() {
        Mill.configuration.setMaintenanceDone()
        accept()
    }

    contentItem: Column {
        spacing: 16
        OText {
            objectName: "maintenanceTotalText"
            width: dialog.availableWidth
            wrapMode: Text.WordWrap
            text: qsTr("Congratulations! Your machine has now been milling for a total of %1.")
                  .arg(Rules.durationText(Mill.totalMilledTime, 2))
        }
        OText {
            width: dialog.availableWidth
            wrapMode: Text.WordWrap
            text: qsTr("Regular maintenance keeps your machine accurate: now is a good time to check and re-tension "
                       + "its belts.")
        }
        Text {
            objectName: "maintenanceArticleLink"
            width: dialog.availableWidth
            wrapMode: Text.WordWrap
            font: theme.openSans_16
            color: theme.defaultTextColor
            linkColor: theme.toneLightBlue
            textFormat: Text.StyledText
            text: Markup.link(dialog.articleUrl, qsTr("Click this link to see how to use your belt retensioning tool."))
            onLinkActivated: mainWindow.openLink(link)
        }
        OText {
            width: dialog.availableWidth
            wrapMode: Text.WordWrap
            text: qsTr("Choose REMIND ME to be reminded after your next job, or SKIP to be reminded only once "
                       + "another 20 hours of milling have passed.")
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        ODialogButton {
            objectName: "maintenanceSkip"
            text: qsTr("SKIP")
            Layout.bottomMargin: 16
            onClicked: dialog.markDone()
        }
        ODialogButton {
            objectName: "maintenanceRemindMe"
            text: qsTr("REMIND ME")
            Layout.bottomMargin: 16
            onClicked: dialog.reject()
        }
        ONextButton {
            objectName: "maintenanceDoingItNow"
            text: qsTr("DOING IT NOW!")
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: dialog.markDone()
        }
    }
}
