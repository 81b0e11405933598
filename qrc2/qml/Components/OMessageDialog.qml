import QtQuick 2.11
import QtQuick.Controls 2.4

// A message with standard buttons, centred on its parent.
ODialog {
    id: dialog
    property string text: ""
    // Plain text keeps its line breaks and shows "<" and "&" as they are (a
    // file name may hold them); with markup the text is styled HTML and its
    // line breaks still count.
    property bool markup: false

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 560

    contentItem: Text {
        text: dialog.markup ? dialog.text.replace(/\n/g, "<br>") : dialog.text
        font: theme.openSans_16
        color: theme.defaultTextColor
        wrapMode: Text.WordWrap
        textFormat: dialog.markup ? Text.StyledText : Text.PlainText
        linkColor: theme.toneLightBlue
        onLinkActivated: mainWindow.openLink(link)
    }

    footer: DialogButtonBox {
        visible: count > 0
        alignment: Qt.AlignRight
        padding: dialog.dialogPadding
        spacing: 8
        background: Item {}
        delegate: ODialogButton {
            implicitWidth: 110
            implicitHeight: 48
        }
    }
}
