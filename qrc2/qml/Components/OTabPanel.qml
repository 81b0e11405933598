import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11

// A work panel of the stack: header with icon, title and help, then
// scrolling content.
Rectangle {
    id: panel
    property string title: ""
    property string comment: ""
    property url helpPage: ""
    property url icon: ""
    property size iconSize: Qt.size(32, 32)
    property url helpIcon: "../../images/help.svg"
    property size helpIconSize: Qt.size(24, 24)
    property bool collapsed: false
    default property alias content: contentColumn.data

    signal nextClicked()
    signal backClicked()
    signal helpRequested(url fileUrl)

    color: theme.panelColor

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: !panel.collapsed
        spacing: 12
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Image { visible: panel.icon != ""; source: panel.icon; sourceSize: panel.iconSize }
            Text {
                textFormat: Text.PlainText
                text: panel.title
                font: theme.title
                color: theme.defaultTextColor
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text { text: "HELP"; font: theme.descriptionText; color: theme.descriptionTextColor }
            ODialogButton {
                objectName: panel.objectName + "Help"
                flat: true
                buttonBorderWidth: 0
                implicitWidth: 36
                implicitHeight: 36
                iconSource: panel.helpIcon
                iconSourceSize: panel.helpIconSize
                onClicked: panel.helpRequested(panel.helpPage)
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: panel.comment !== ""
            text: panel.comment
            font: theme.descriptionText
            color: theme.descriptionTextColor
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Flickable {
                id: flick
                anchors.fill: parent
                clip: true
                contentHeight: contentColumn.implicitHeight
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: contentColumn
                    width: flick.width
                    spacing: 12
                }
            }
            // Fading edges tell that more content lies above or below.
            Rectangle {
                visible: !Q_OS_LINUX && !flick.atYBeginning
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 24
                gradient: Gradient {
                    GradientStop { position: 0; color: theme.panelColor }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            Rectangle {
                visible: !Q_OS_LINUX && !flick.atYEnd
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 24
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: theme.panelColor }
                }
            }
        }
    }
}
