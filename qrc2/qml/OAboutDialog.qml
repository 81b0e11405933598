import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "ShellRules.js" as Rules

// The application's identity, versions and milling times over the
// acknowledgements.
ODialog {
    id: dialog
    objectName: "aboutDialog"
    title: "About Korvex Tools"
    width: 1100
    height: 700
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    readonly property bool connected: Mill.machineState.connected
    readonly property var scene: mainWindow.millScene

    contentItem: ColumnLayout {
        spacing: 16
        RowLayout {
            spacing: 24
            Image { source: "../images/QVD-Logo-Diamond.svg"; sourceSize: Qt.size(128, 128) }
            ColumnLayout {
                spacing: 4
                OText { text: "Korvex Tools Bench Milling Machine Software"; font: theme.openSans_20_demi_bold }
                OText { objectName: "buildLine"; text: "Build: %1".arg(ZentraloqVersion) }
                OText { text: "Qt: %1".arg(QT_VERSION) }
                OText {
                    objectName: "firmwareLine"
                    text: dialog.connected ? "Firmware: %1 , %2".arg(Mill.firmwareVersionString).arg(Mill.firmwareVersionDetailedString)
                                           : "Firmware: %1 , %2".arg("No machine detected").arg("")
                }
                OText {
                    text: "OpenGL ES rendering: %1".arg(dialog.scene && dialog.scene.isOpenGLES ? "Yes" : "No")
                }
                OText {
                    visible: mainWindow.experimentalFeaturesOn
                    text: "OpenGL: " + GraphicsInfo.majorVersion + " " + GraphicsInfo.minorVersion + " "
                          + (GraphicsInfo.profile === GraphicsInfo.OpenGLCoreProfile ? "Core"
                             : GraphicsInfo.profile === GraphicsInfo.OpenGLCompatibilityProfile ? "Compatibility" : "No profile")
                }
                OText {
                    objectName: "totalTimeLine"
                    enabled: dialog.connected
                    text: "Total milling time since last update: %1".arg(Rules.recordedTimeText(mainWindow.totalMilledTime))
                }
                OText {
                    objectName: "maintenanceTimeLine"
                    enabled: dialog.connected
                    text: "Most recent maintenance time: %1".arg(Rules.recordedTimeText(mainWindow.lastMaintenanceTime))
                }
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            background: Rectangle { color: "white" }
            TextArea {
                objectName: "aboutText"
                readOnly: true
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.WordWrap
                text: AboutText
                color: "black"
                onLinkActivated: mainWindow.openLink(link)
            }
        }
    }
}
