import QtQuick 2.11
import "Components"
import "Components/Markup.js" as Markup

// A paragraph with one link to an article of the maker's support site, opened
// in the system browser; the site's host comes from the settings.
OText {
    id: paragraph
    property string before: ""
    property string linkText: qsTr("Click here")
    property string articlePath: ""
    property string after: ""

    readonly property url articleUrl: Settings.supportArticleUrl(articlePath)

    width: parent ? parent.width : 0
    wrapMode: Text.WordWrap
    font: theme.descriptionText
    textFormat: Text.StyledText
    text: Markup.escape(before) + Markup.link(articleUrl, linkText) + Markup.escape(after)
    linkColor: theme.toneDarkBlue
    onLinkActivated: mainWindow.openLink(link)
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: paragraph.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
