import QtQuick 2.11
import QtQuick.Window 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "UpdateRules.js" as UpdateRules
import "Components/Markup.js" as Markup
import "Components/Browser.js" as Browser

// The new-version window: the result of the last version check, its links,
// and on the panel computer the image download.
Window {
    id: window
    objectName: "versionUpdaterWindow"
    title: "Update Korvex Tools"
    width: 720
    // Grows with what the last check has to say.
    height: Math.max(minimumHeight, content.implicitHeight + 2 * content.anchors.margins)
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
    // Set when a link could not be opened: the sentence and the address.
    property string linkFailure: ""
    // A check runs: the last answer is history until it ends.
    readonly property bool checking: !!updater && !!updater.checking
    // The offer of the last answer, while no newer check runs.
    readonly property bool showsOffer: isUpdateAvailable && !checking

    function lastCheck(text) { return text.arg(new Date().toLocaleTimeString()) }

    function openLink(address) {
        window.linkFailure = window.updater && window.updater.openLink(address) ? "" : Browser.unopenedText(address)
    }

    // A link's address belongs to the answer that offered it.
    onCheckingChanged: linkFailure = ""
    // Shown over the main window, never behind it; once it is on screen: a
    // window not yet shown takes no keys.
    onVisibleChanged: if (visible) Qt.callLater(comeForward)
    function comeForward() {
        raise()
        requestActivate()
    }

    Connections {
        target: window.updater
        ignoreUnknownSignals: true
        function onNewVersionFound() {
            window.linkFailure = ""
            window.show()
            window.isUpdateAvailable = true
            window.checkResult = "newer"
            window.lastDisplayStatus = window.lastCheck("New Version!\nLast check: %1")
        }
        function onNewVersionNotFound() {
            window.linkFailure = ""
            window.isUpdateAvailable = false
            window.checkResult = "current"
            window.lastDisplayStatus = window.lastCheck("No new version.\nLast check: %1")
        }
        function onNewVersionError() {
            window.linkFailure = ""
            window.isUpdateAvailable = false
            window.checkResult = "error"
            window.lastDisplayStatus = window.lastCheck("Couldn't check for new version. " + window.updater.checkProblem
                                                        + "\nLast check: %1")
        }
    }

    RowLayout {
        id: content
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
                text: window.checking ? "Checking for a new version\u2026" : window.lastDisplayStatus
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            GridLayout {
                columns: 2
                columnSpacing: 12
                OText { text: "Your version:" }
                OText { text: window.updater ? window.updater.currentVersionSemver : "" }
                OText { text: "Newest version:"; visible: window.showsOffer }
                OText {
                    objectName: "newestVersion"
                    text: window.updater ? window.updater.newVersionSemver : ""
                    visible: window.showsOffer
                }
                OText { text: "Read:"; visible: releaseNotesLink.visible }
                OText {
                    id: releaseNotesLink
                    objectName: "releaseNotesLink"
                    text: Markup.link(window.updater ? window.updater.releaseNotesLink : "", "Release notes")
                    textFormat: Text.StyledText
                    visible: window.showsOffer && !window.panelComputer && !!window.updater
                             && window.updater.releaseNotesLink !== ""
                    linkColor: theme.toneLightBlue
                    onLinkActivated: window.openLink(link)
                }
                OText { text: "Download:"; visible: downloadLink.visible }
                OText {
                    id: downloadLink
                    objectName: "downloadLink"
                    text: Markup.link(window.updater ? window.updater.downloadLink : "", "Korvex Tools Software")
                    textFormat: Text.StyledText
                    visible: window.showsOffer && !window.panelComputer && !!window.updater
                             && window.updater.downloadLink !== ""
                    linkColor: theme.toneLightBlue
                    onLinkActivated: window.openLink(link)
                }
            }
            OText {
                objectName: "linkProblems"
                visible: window.showsOffer && text !== ""
                // Why a link of the version document is not offered.
                text: !window.updater ? ""
                      : [window.panelComputer ? "" : window.updater.releaseNotesProblem,
                         window.panelComputer ? UpdateRules.downloadProblem(window.updater, window.settings)
                                              : window.updater.downloadProblem]
                        .filter(function (sentence) { return sentence !== "" }).join("\n")
                color: theme.warningColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            OText {
                visible: !window.panelComputer
                text: "Learn more about " + Markup.link(window.makerWebSite, "Korvex Tools")
                textFormat: Text.StyledText
                linkColor: theme.toneLightBlue
                onLinkActivated: window.openLink(link)
            }
            TextEdit {
                // Selectable, so that the address can be copied.
                objectName: "linkFailure"
                visible: text !== ""
                text: window.linkFailure
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: theme.tabText
                color: theme.warningColor
                Layout.fillWidth: true
            }
            ODialogButton {
                objectName: "downloadAppimageButton"
                visible: window.panelComputer
                text: "Download Appimage"
                enabled: UpdateRules.downloadEnabled(window.showsOffer, window.updater, window.network, window.settings)
                onClicked: installResult.start()
            }
            OInstallResult {
                id: installResult
                objectName: "installResult"
                visible: window.panelComputer && text !== ""
                updater: window.updater
                network: window.network
                settings: window.settings
                Layout.fillWidth: true
            }
        }
    }
}
