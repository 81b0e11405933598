import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "Components/Markup.js" as Markup

// One message of a plan, with a link to its help article when it has one.
RowLayout {
    id: entry
    // An OPlanMessage.
    property var item: null
    readonly property string message: item ? item.message : ""
    readonly property string helpUrl: item && item.url ? String(item.url) : ""

    visible: message !== ""
    spacing: 0

    OText {
        objectName: "messageText"
        text: entry.message
        font: theme.descriptionText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    OText {
        objectName: "messageHelpLink"
        visible: entry.helpUrl !== ""
        text: "   - " + Markup.link(entry.helpUrl, qsTr("Help"))
        textFormat: Text.StyledText
        linkColor: "#bbf"
        font: theme.descriptionText
        onLinkActivated: mainWindow.openLink(link)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            cursorShape: Qt.PointingHandCursor
        }
    }
}
