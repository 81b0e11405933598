import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// How to colour an SVG so that one file carries several operations: the
// colours the reader sorts shapes by, and an example with its result.
ODialog {
    id: dialog
    objectName: "advSVGHowtoDialog"
    title: qsTr("Advanced SVG Support")
    width: 670
    height: 610

    contentItem: RowLayout {
        spacing: 24
        ColumnLayout {
            Layout.preferredWidth: 400
            Layout.alignment: Qt.AlignTop
            spacing: 12
            OText { text: qsTr("COLOR LAYERING"); font: theme.sectionTitle }
            OText {
                text: qsTr("Color layering lets you set colors in your SVG to assign multiple operations in a single file.")
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            GridLayout {
                columns: 2
                columnSpacing: 24
                rowSpacing: 12
                Repeater {
                    model: [
                        { color: "#FF0000", name: qsTr("CUTOUT"), rgb: "255,0,0" },
                        { color: "#00FF00", name: qsTr("OUTER CUTOUT"), rgb: "0,255,0" },
                        { color: "#0000FF", name: qsTr("ENGRAVING"), rgb: "0,0,255" },
                        { color: "#FF00FF", name: qsTr("SINGLE LINE"), rgb: "255,0,255" }
                    ]
                    delegate: RowLayout {
                        spacing: 10
                        Rectangle { width: 60; height: 60; radius: 6; color: modelData.color }
                        ColumnLayout {
                            spacing: 2
                            OText { text: modelData.name; font: theme.smallBold }
                            OText { text: modelData.rgb; color: theme.descriptionTextColor }
                        }
                    }
                }
            }
            OText { text: qsTr("MULTIPLE CUTOUTS"); font: theme.sectionTitle; Layout.topMargin: 12 }
            OText {
                text: qsTr("You can put multiple cutout and outer cutouts in the same file. ")
                      + qsTr("This lets you have as many engraving and cutout operations as you need. ")
                      + qsTr("All other colors are ignored.")
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 12
            OText { text: qsTr("EXAMPLE SVG"); font: theme.sectionTitle }
            Image {
                source: "../images/WendlorSVG.png"
                sourceSize: Qt.size(148, 178)
                Layout.preferredWidth: 148
                Layout.preferredHeight: 178
            }
            OText { text: qsTr("3D LAYOUT RESULT"); font: theme.sectionTitle }
            Image {
                source: "../images/WendlorResult.png"
                sourceSize: Qt.size(200, 200)
                Layout.preferredWidth: 200
                Layout.preferredHeight: 200
            }
        }
    }
}
