import QtQuick 2.11
import "Components"

// SETTINGS: the application-wide preferences and the updates card.
OTabPanel {
    id: panel
    objectName: "settingsPanel"
    title: "SETTINGS"
    comment: "These settings affect the whole application; software updates are found here too."
    icon: "../images/Settings_Icon.svg"
    helpPage: "../help/SettingsHelpPage.html"

    OSettingsSettings {
        width: panel.width - 32
    }
    OSettingsUpdates {
        width: panel.width - 32
        onAboutClicked: aboutDialog.open()
        onConnectToWifiClicked: {
            networkManagerPage.gotoPage(0)
            networkManagerPage.title = "Connect to WiFi Network"
            actions.showFullScreenOrHide(networkManagerWindow)
        }
    }
}
