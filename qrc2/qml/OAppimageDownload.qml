import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "UpdateRules.js" as UpdateRules

// The panel computer's download page: checks for a new version and hands
// its application image to the network manager.
Rectangle {
    id: page
    objectName: "appimageDownload"
    color: theme.dialogColor
    property string title: "Download Manager"

    property var updater: typeof VersionUpdater !== "undefined" ? VersionUpdater : null
    property var network: typeof networkManager !== "undefined" ? networkManager : null
    property var settings: typeof Settings !== "undefined" ? Settings : null

    property string status: "Version Unknown"
    property bool isUpdateAvailable: false
    property string lastResult: ""

    signal closeClicked()

    Connections {
        target: page.updater
        ignoreUnknownSignals: true
        function onNewVersionFound() { page.status = "New Appimage Version Found"; page.isUpdateAvailable = true }
        function onNewVersionNotFound() { page.isUpdateAvailable = false }
        function onNewVersionError() { page.isUpdateAvailable = false }
    }
    Connections {
        target: page.network
        ignoreUnknownSignals: true
        function onCommandFinished(ok, message) { page.lastResult = message }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 16
        OText { text: page.title; font: theme.openSans_20_bold }
        OText { text: "Download Test Window" }
        ODialogButton {
            objectName: "downloadCheckButton"
            text: "Check for new version"
            onClicked: if (page.updater) page.updater.checkForNewVersionAsync()
        }
        OText { objectName: "downloadStatus"; text: page.status }
        ODialogButton {
            objectName: "downloadAppimageButton"
            text: "Download Appimage"
            enabled: UpdateRules.downloadEnabled(page.isUpdateAvailable, page.updater, page.network, page.settings)
            onClicked: UpdateRules.startDownload(page.updater, page.network, page.settings)
        }
        OText {
            objectName: "downloadMessage"
            text: page.isUpdateAvailable && UpdateRules.downloadProblem(page.updater, page.settings) !== ""
                  ? UpdateRules.downloadProblem(page.updater, page.settings) : page.lastResult
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Item { Layout.fillHeight: true }
        ODialogButton {
            objectName: "downloadCloseButton"
            text: "CLOSE"
            Layout.alignment: Qt.AlignRight
            onClicked: page.closeClicked()
        }
    }
}
