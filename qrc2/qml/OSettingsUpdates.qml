import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "UpdateRules.js" as UpdateRules

// The "UPDATES" card of the settings: about, Wi-Fi and image download on the
// panel computer, the version check and the firmware update.
OCardView {
    id: card
    objectName: "settingsUpdates"
    title: "UPDATES"
    expanded: true

    // What the card reads; tests put in stand-ins.
    property var updater: typeof VersionUpdater !== "undefined" ? VersionUpdater : null
    property var network: typeof networkManager !== "undefined" ? networkManager : null
    property var settings: typeof Settings !== "undefined" ? Settings : null
    property bool panelComputer: typeof PanelComputer !== "undefined" && PanelComputer
    property var checkForUpdatesAction: actions.checkForVersionUpdates
    property var updateFirmwareAction: actions.updateFirmware

    property bool isUpdateAvailable: false

    signal aboutClicked()
    signal connectToWifiClicked()

    Connections {
        target: card.updater
        ignoreUnknownSignals: true
        function onNewVersionFound() { card.isUpdateAvailable = true }
        function onNewVersionNotFound() { card.isUpdateAvailable = false }
        function onNewVersionError() { card.isUpdateAvailable = false }
    }

    ODialogButton {
        Layout.fillWidth: true
        objectName: "aboutButton"
        text: "ABOUT"
        onClicked: card.aboutClicked()
    }
    ODialogButton {
        Layout.fillWidth: true
        objectName: "connectToWifiButton"
        text: "CONNECT TO WIFI"
        visible: card.panelComputer
        onClicked: card.connectToWifiClicked()
    }
    ODialogButton {
        Layout.fillWidth: true
        objectName: "checkForUpdatesButton"
        text: card.checkForUpdatesAction.text
        onClicked: card.checkForUpdatesAction.trigger()
    }
    ODialogButton {
        Layout.fillWidth: true
        objectName: "downloadUpdatesButton"
        text: "DOWNLOAD UPDATES"
        visible: card.panelComputer
        enabled: UpdateRules.downloadEnabled(card.isUpdateAvailable, card.updater, card.network, card.settings)
        onClicked: installResult.start()
    }
    OInstallResult {
        id: installResult
        objectName: "installResult"
        visible: card.panelComputer && text !== ""
        updater: card.updater
        network: card.network
        settings: card.settings
        Layout.fillWidth: true
    }
    OText {
        objectName: "downloadProblem"
        visible: card.panelComputer && card.isUpdateAvailable && text !== ""
        text: UpdateRules.downloadProblem(card.updater, card.settings)
        color: theme.warningColor
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ODialogButton {
        Layout.fillWidth: true
        objectName: "updateFirmwareButton"
        text: card.updateFirmwareAction.text
        enabled: card.updateFirmwareAction.enabled
        onClicked: card.updateFirmwareAction.trigger()
    }
}
