import QtQuick 2.11

// The help area of a wizard page: title, text and a picture area.
Column {
    id: root
    property string title: ""
    property string text: ""
    spacing: 12
    Text {
        textFormat: Text.PlainText
        width: 385
        text: root.title
        font: theme.openSans_20_bold
        color: theme.defaultTextColor
        wrapMode: Text.WordWrap
    }
    Text {
        textFormat: Text.PlainText
        width: 385
        text: root.text
        font: theme.openSans_20
        color: theme.defaultTextColor
        wrapMode: Text.WordWrap
    }
    Rectangle {
        width: 385
        height: 234
        color: "#beccdf"
        border.color: "#979797"
    }
}
