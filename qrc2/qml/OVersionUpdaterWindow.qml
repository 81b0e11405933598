import QtQuick 2.11
import QtQuick.Window 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "UpdateRules.js" as UpdateRules

// The new-version window: the result of the last version check, its links,
// and on the panel computer the image download.
Window {
    id: window
    objectName: "versionUpdaterWindow"
    title: "Update Korvex Tools"
    width: 640
    height: 380
    minimumWidth: 600
    minimumHeight: 360
    color: theme.dialogColor

    // What the window reads; tests put in stand-ins.
    property var updater: typeof VersionUpdater !== "undefined" ? VersionUpdater : null
    property var network: typeof networkManager !== "undefined" ? networkManager : null
    property var settings: typeof Settings !== "undefined" ? Settings : null
    property bool panelComputer: typeof PanelComputer !== "undefined" && PanelComputer
    property string makerWebSite: "https://www.korvex-tools.com"

    property string lastDisplayStatus: "Version Unknown"
    property bool isUpdateAvailable: false
    // The last check's result in one word: "unknown", "newer", "current" or "error".
    property string checkResult: "unknown"

    function lastCheck(text) { return text.arg(new Date().toLocaleTimeString()) }

    Connections {
        target: window.updater
        ignoreUnknownSignals: true
        function onNewVersionFound() {
            window.show()
            window.isUpdateAvailable = true
            window.checkResult = "newer"
            window.lastDisplayStatus = window.lastCheck("New Version!<br>Last check: %1")
        }
        function onNewVersionNotFound() {
            window.isUpdateAvailable = false
            window.checkResult = "current"
            window.lastDisplayStatus = window.lastCheck("No new version.<br>Last check: %1")
        }
        function onNewVersionError() {
            window.isUpdateAvailable = false
            window.checkResult = "error"
            window.lastDisplayStatus = window.lastCheck("Couldn't check for new version.<br>Last check: %1")
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24
        Image {
            Layout.alignment: Qt.AlignTop
            source: "../images/QVD-Logo-Diamond.svg"
            sourceSize: Qt.size(152, 182)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 12
            OText {
                text: "Korvex Tools Bench Milling Machine Software"
                font: theme.openSans_20_bold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ODialogButton {
                objectName: "checkForNewVersionButton"
                text: "Check for new version"
                onClicked: if (window.updater) window.updater.checkForNewVersionAsync()
            }
            OText {
                objectName: "versionStatus"
                text: window.lastDisplayStatus
                textFormat: Text.StyledText
            }
            GridLayout {
                columns: 2
                columnSpacing: 12
                OText { text: "Your version:" }
                OText { text: window.updater ? window.updater.currentVersionSemver : "" }
                OText { text: "Newest version:"; visible: window.isUpdateAvailable }
                OText {
                    objectName: "newestVersion"
                    text: window.updater ? window.updater.newVersionSemver : ""
                    visible: window.isUpdateAvailable
                }
                OText { text: "Read:"; visible: window.isUpdateAvailable && !window.panelComputer }
                OText {
                    text: "<a href=\"%1\">Release notes</a>".arg(window.updater ? window.updater.releaseNotesUrl : "")
                    textFormat: Text.StyledText
                    visible: window.isUpdateAvailable && !window.panelComputer
                    linkColor: theme.toneLightBlue
                    onLinkActivated: window.updater.openLink(link)
                }
                OText { text: "Download:"; visible: window.isUpdateAvailable && !window.panelComputer }
                OText {
                    text: "<a href=\"%1\">Korvex Tools Software</a>".arg(window.updater ? window.updater.downloadUrl : "")
                    textFormat: Text.StyledText
                    visible: window.isUpdateAvailable && !window.panelComputer
                    linkColor: theme.toneLightBlue
                    onLinkActivated: window.updater.openLink(link)
                }
            }
            OText {
                visible: !window.panelComputer
                text: "Learn more about <a href=\"%1\">Korvex Tools</a>".arg(window.makerWebSite)
                textFormat: Text.StyledText
                linkColor: theme.toneLightBlue
                    onLinkActivated: window.updater.openLink(link)
            }
            ODialogButton {
                objectName: "downloadAppimageButton"
                visible: window.panelComputer
                text: "Download Appimage"
                enabled: UpdateRules.downloadEnabled(window.isUpdateAvailable, window.updater, window.network, window.settings)
                onClicked: UpdateRules.startDownload(window.updater, window.network, window.settings)
            }
            OText {
                objectName: "downloadProblem"
                visible: window.panelComputer && window.isUpdateAvailable && text !== ""
                text: UpdateRules.downloadProblem(window.updater, window.settings)
                color: theme.warningColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
