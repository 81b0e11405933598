import QtQuick 2.11
import QtQuick.Controls 2.4
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"

// The update pages over stand-ins for the version updater, the network
// manager and the settings.
Item {
    id: root
    width: 800
    height: 800

    OTheme { id: theme }

    QtObject {
        id: fakeUpdater
        property string currentVersionSemver: "2.6.2"
        property string newVersionSemver: "?"
        property string releaseNotesUrl: "?"
        property string downloadUrl: "https://images.example.com/a.AppImage"
        property bool downloadAllowed: true
        property string downloadProblem: ""
        property int checks: 0
        signal newVersionFound()
        signal newVersionNotFound()
        signal newVersionError()
        function checkForNewVersionAsync() { checks++ }
        function openLink(url) { return false }
    }
    QtObject {
        id: fakeNetwork
        property string networkName: ""
        property string networkPass: ""
        property var ssidAvailable: ["Home Net", "Café ☕"]
        property string selectedCountry: ""
        property string httpUser: ""
        property string httpPass: ""
        property bool busy: false
        property int configures: 0
        property var downloads: []
        signal commandFinished(bool ok, string message)
        function getCountryNames() { return ["United States", "Canada", "Germany"] }
        function detectNetworks() {}
        function modifyWpaSupplicant() { configures++ }
        function downloadAppimage(url) { downloads = downloads.concat([url]) }
    }
    QtObject {
        id: fakeSettings
        property string imageServerUser: "panel"
        property string imageServerPassword: "pw"
    }
    QtObject {
        id: actions
        property var checkForVersionUpdates: Action { text: "CHECK FOR UPDATES" }
        property var updateFirmware: Action { text: "UPDATE FIRMWARE"; enabled: false }
    }

    OVersionUpdaterWindow { id: versionWindow; updater: fakeUpdater; network: fakeNetwork; settings: fakeSettings }
    OAppimageDownload {
        id: download
        width: 720; height: 720
        updater: fakeUpdater; network: fakeNetwork; settings: fakeSettings
    }
    ONetworkManagerWindow { id: networkPage; width: 720; height: 720; network: fakeNetwork }
    OSettingsUpdates { id: card; width: 600; updater: fakeUpdater; network: fakeNetwork; settings: fakeSettings }

    TestCase {
        name: "UpdatePages"
        when: windowShown

        function find(parentItem, name) { return findChild(parentItem, name) }

        // Before any check has reported.
        function initTestCase() {
            compare(versionWindow.lastDisplayStatus, "Version Unknown")
            compare(versionWindow.isUpdateAvailable, false)
            compare(find(download, "downloadStatus").text, "Version Unknown")
            verify(!find(download, "downloadAppimageButton").enabled)
            compare(card.isUpdateAvailable, false)
        }

        function test_versionWindowFollowsTheCheck() {
            var statuses = [
                [fakeUpdater.newVersionFound, "New Version!<br>Last check: ", true],
                [fakeUpdater.newVersionNotFound, "No new version.<br>Last check: ", false],
                [fakeUpdater.newVersionError, "Couldn't check for new version.<br>Last check: ", false]
            ]
            for (var i = 0; i < statuses.length; ++i) {
                statuses[i][0]()
                verify(versionWindow.lastDisplayStatus.indexOf(statuses[i][1]) === 0, versionWindow.lastDisplayStatus)
                verify(versionWindow.lastDisplayStatus.length > statuses[i][1].length)
                compare(versionWindow.isUpdateAvailable, statuses[i][2])
            }
            verify(versionWindow.visible)  // A new version shows the window.
            versionWindow.hide()
        }

        function test_downloadPageReportsANewVersionAndDownloadsWithCredentials() {
            var status = find(download, "downloadStatus")
            fakeUpdater.newVersionFound()
            compare(status.text, "New Appimage Version Found")
            var button = find(download, "downloadAppimageButton")
            verify(button.enabled)
            mouseClick(button)
            compare(fakeNetwork.httpUser, "panel")
            compare(fakeNetwork.httpPass, "pw")
            compare(fakeNetwork.downloads[fakeNetwork.downloads.length - 1], fakeUpdater.downloadUrl)
        }

        function test_networkPageConfiguresTheChosenNetwork() {
            var countries = find(networkPage, "countryBox")
            compare(countries.count, 3)
            countries.currentIndex = 2
            countries.activated(2)
            compare(fakeNetwork.selectedCountry, "Germany")
            var ssids = find(networkPage, "ssidBox")
            ssids.currentIndex = 1
            var pass = find(networkPage, "passField")
            compare(pass.text, "WiFi Password")
            pass.text = "it's \"secret\"; yes"
            mouseClick(find(networkPage, "configureNetworkButton"))
            compare(fakeNetwork.configures, 1)
            compare(fakeNetwork.networkName, "Café ☕")
            compare(fakeNetwork.networkPass, "it's \"secret\"; yes")
            fakeNetwork.commandFinished(false, "Configuring the network failed: no radio")
            compare(find(networkPage, "networkResult").text, "Configuring the network failed: no radio")
        }

        function test_cardButtonsFollowTheFlags_data() {
            return [
                { tag: "desktop", panel: false, available: true, user: "panel", allowed: true, shown: false, enabled: true },
                { tag: "panel, update", panel: true, available: true, user: "panel", allowed: true, shown: true, enabled: true },
                { tag: "panel, no update", panel: true, available: false, user: "panel", allowed: true, shown: true, enabled: false },
                { tag: "panel, no credentials", panel: true, available: true, user: "", allowed: true, shown: true, enabled: false },
                { tag: "panel, link refused", panel: true, available: true, user: "panel", allowed: false, shown: true, enabled: false },
            ]
        }
        function test_cardButtonsFollowTheFlags(data) {
            card.panelComputer = data.panel
            fakeSettings.imageServerUser = data.user
            fakeUpdater.downloadAllowed = data.allowed
            if (data.available) fakeUpdater.newVersionFound()
            else fakeUpdater.newVersionNotFound()
            compare(card.isUpdateAvailable, data.available)
            compare(find(card, "connectToWifiButton").visible, data.shown)
            var download = find(card, "downloadUpdatesButton")
            compare(download.visible, data.shown)
            if (data.shown) compare(download.enabled, data.enabled)
            verify(find(card, "aboutButton").visible)
            compare(find(card, "checkForUpdatesButton").text, "CHECK FOR UPDATES")
            compare(find(card, "updateFirmwareButton").enabled, false)
            fakeSettings.imageServerUser = "panel"
            fakeUpdater.downloadAllowed = true
        }
    }
}
