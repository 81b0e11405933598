import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// One row of a recent list: the entry's icon and name; the whole row clicks.
Item {
    id: row
    property url rowFileUrl: ""
    property string rowFilePath: ""
    property string rowFileName: ""
    property bool rowIsDir: false

    signal selected(url fileUrl, string path, bool isDir)

    implicitWidth: 400
    implicitHeight: Math.max(40, name.implicitHeight + 8)

    RowLayout {
        anchors.fill: parent
        spacing: 12
        Image {
            objectName: "recentIcon"
            // A file deleted since it was recorded shows no icon.
            source: Dir.exists(row.rowFilePath) ? "image://fileIcon/" + row.rowFilePath : ""
            sourceSize: Qt.size(32, 32)
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
        }
        OText {
            id: name
            objectName: "recentName"
            text: row.rowFileName
            elide: Text.ElideRight
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            Layout.fillWidth: true
        }
    }
    MouseArea {
        objectName: "recentRowArea"
        anchors.fill: parent
        onClicked: row.selected(row.rowFileUrl, row.rowFilePath, row.rowIsDir)
    }
}
