import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11

// The dialog frame: modal, closed only by its own buttons.
Dialog {
    id: dialog
    property int dialogBorderRadius: 2
    property int dialogHeaderSeparatorSize: 2
    property int dialogPadding: 16
    property bool closeButtonVisible: true
    property bool extraButtonVisible: false
    property bool settingsButtonVisible: false
    property url helpPage: ""
    property bool helpButtonVisible: helpPage != ""
    property alias helpChecked: helpButton.checked

    signal helpRequested(url fileUrl)
    signal settingsClicked()

    modal: true
    closePolicy: Popup.NoAutoClose
    padding: dialogPadding

    header: Item {
        implicitHeight: headerRow.implicitHeight + dialog.dialogHeaderSeparatorSize
        RowLayout {
            id: headerRow
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors.leftMargin: dialog.dialogPadding
            anchors.rightMargin: dialog.dialogPadding / 2
            spacing: 4
            Text {
                textFormat: Text.PlainText
                objectName: "dialogTitle"
                text: dialog.title
                font: theme.dialogTitle
                color: theme.defaultTextColor
                elide: Text.ElideRight
                // Only the buttons that show take room from the title.
                Layout.maximumWidth: headerRow.width - [helpButton, settingsButton, extraButton, closeButton].reduce(
                    function(room, button) { return room + (button.visible ? button.implicitWidth + headerRow.spacing : 0) }, 0)
                Layout.topMargin: 12
                Layout.bottomMargin: 12
            }
            ODialogButton {
                id: helpButton
                objectName: "helpButton"
                visible: dialog.helpButtonVisible
                checkable: true
                flat: true
                buttonBorderWidth: 0
                iconSource: "../../images/help.svg"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: dialog.helpRequested(dialog.helpPage)
            }
            Item { Layout.fillWidth: true }
            ODialogButton {
                id: settingsButton
                objectName: "settingsButton"
                visible: dialog.settingsButtonVisible
                flat: true
                buttonBorderWidth: 0
                iconSource: "../../images/gear.svg"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: dialog.settingsClicked()
            }
            ODialogButton {
                id: extraButton
                objectName: "extraButton"
                visible: dialog.extraButtonVisible
                flat: true
                buttonBorderWidth: 0
                iconSource: "../../images/eye.svg"
                implicitWidth: 40
                implicitHeight: 40
                // The page's own signal: the control window hides itself on it.
                onClicked: if (typeof dialog.closeClicked === "function") dialog.closeClicked()
            }
            ODialogButton {
                id: closeButton
                objectName: "closeButton"
                visible: dialog.closeButtonVisible
                flat: true
                buttonBorderWidth: 0
                iconSource: "../../images/close.svg"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: dialog.reject()
            }
        }
        ODivider {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: dialog.dialogHeaderSeparatorSize
        }
    }

    background: Item {
        ODropShadow {
            anchors.fill: backgroundRect
            source: backgroundRect
        }
        Rectangle {
            id: backgroundRect
            anchors.fill: parent
            radius: dialog.dialogBorderRadius
            color: theme.dialogColor
        }
    }
}
