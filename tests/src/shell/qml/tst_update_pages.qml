import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Window 2.11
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
        property string downloadLink: downloadUrl
        property string releaseNotesLink: ""
        property string releaseNotesProblem: ""
        property string checkProblem: "The version host could not be reached."
        property bool checking: false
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
    // The real updater against a version host of the test's own.
    OVersionUpdaterWindow { id: checkedWindow; updater: TestSupport.versionUpdater(); settings: fakeSettings }
    // The panel computer's window over a real network manager (set per test).
    OVersionUpdaterWindow { id: panelWindow; panelComputer: true; updater: fakeUpdater; settings: fakeSettings }
    OAppimageDownload {
        id: download
        width: 720; height: 720
        updater: fakeUpdater; network: fakeNetwork; settings: fakeSettings
    }
    ONetworkManagerWindow { id: networkPage; width: 720; height: 720; network: fakeNetwork }
    Component {
        id: networkPageComponent
        ONetworkManagerWindow { width: 720; height: 720; network: fakeNetwork }
    }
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
                [fakeUpdater.newVersionFound, "New Version!\nLast check: ", true],
                [fakeUpdater.newVersionNotFound, "No new version.\nLast check: ", false],
                [fakeUpdater.newVersionError,
                 "Couldn't check for new version. The version host could not be reached.\nLast check: ", false]
            ]
            for (var i = 0; i < statuses.length; ++i) {
                statuses[i][0]()
                verify(versionWindow.lastDisplayStatus.indexOf(statuses[i][1]) === 0, versionWindow.lastDisplayStatus)
                verify(versionWindow.lastDisplayStatus.length > statuses[i][1].length)
                compare(versionWindow.isUpdateAvailable, statuses[i][2])
            }
            verify(versionWindow.visible)  // A new version shows the window.
            versionWindow.hide()
            panelWindow.hide()
            checkedWindow.hide()
        }

        // Every label of the window that reads markup, with its text.
        function richLabels(item, found) {
            found = found || []
            if (item.textFormat !== undefined && item.textFormat !== Text.PlainText && item.visible)
                found.push(item.text)
            for (var i = 0; i < item.children.length; ++i) richLabels(item.children[i], found)
            return found
        }

        // Each row: the document, the result word, what the status line
        // starts with, the links offered (as the labels' text) and the
        // sentence about links not offered.
        function test_versionDocuments_data() {
            var host = TestSupport.versionHost()
            function document(major, minor, patch, notes, download) {
                return JSON.stringify({ major_version: major, minor_version: minor, patch_version: patch,
                                        release_notes_url: notes, download_url: download })
            }
            var notes = "https://" + host + "/notes"
            var image = "https://images.example.com/a.AppImage"
            var notVersion = "Couldn't check for new version. The version host " + host
                    + " sent no version: a version document holds \"major_version\", \"minor_version\" and "
                    + "\"patch_version\", each a whole number from 0 to 99999. Check that the setting "
                    + "v0/updates/versionHost names the version host.\nLast check: "
            var notesLink = "<a href=\"" + notes + "\">Release notes</a>"
            var imageLink = "<a href=\"" + image + "\">Korvex Tools Software</a>"
            return [
                { tag: "newer", body: document(2, 7, 0, notes, image), word: "newer", status: "New Version!\nLast check: ",
                  links: [notesLink, imageLink], problems: "" },
                { tag: "same", body: document(2, 6, 2, notes, image), word: "current",
                  status: "No new version.\nLast check: ", links: [], problems: "" },
                { tag: "older", body: document(2, 5, 9, notes, image), word: "current",
                  status: "No new version.\nLast check: ", links: [], problems: "" },
                { tag: "empty array", body: "[]", word: "error", status: notVersion, links: [], problems: "" },
                { tag: "array of numbers", body: "[2, 7, 0]", word: "error", status: notVersion, links: [], problems: "" },
                { tag: "versions as strings", body: document("3", "0", "0", notes, image), word: "error",
                  status: notVersion, links: [], problems: "" },
                { tag: "out of range", body: "{\"major_version\": 1e300, \"minor_version\": 0, \"patch_version\": 0}",
                  word: "error", status: notVersion, links: [], problems: "" },
                { tag: "invalid JSON", body: "{\"major_version\": 3,", word: "error",
                  status: "Couldn't check for new version. The version host " + host + " sent something that is not JSON",
                  links: [], problems: "" },
                { tag: "over 64 KiB", body: document(3, 0, 0, notes + "?" + "x".repeat(70000), image), word: "error",
                  status: "Couldn't check for new version. The version host " + host + " sent more than 64 KiB, "
                          + "which is no version document. Check that the setting v0/updates/versionHost names the "
                          + "version host.\nLast check: ", links: [], problems: "" },
                { tag: "release notes with markup",
                  body: document(2, 7, 0, notes + "\"><font size=\"7\" color=\"red\">INSTALL NOW: run it</font><a href=\"x", image),
                  word: "newer", status: "New Version!\nLast check: ", links: [imageLink],
                  problems: "The release notes link is not a valid web address. The release notes are not offered." },
                { tag: "release notes on the support host with a query",
                  body: document(2, 7, 0, "https://support.example.com/notes?a=1&b='x'", image),
                  word: "newer", status: "New Version!\nLast check: ",
                  links: ["<a href=\"https://support.example.com/notes?a=1&b=%27x%27\">Release notes</a>", imageLink],
                  problems: "" },
                { tag: "http link", body: document(2, 7, 0, notes, "http://images.example.com/a.AppImage"),
                  word: "newer", status: "New Version!\nLast check: ", links: [notesLink],
                  problems: "The download link is not a secure (https) address. No download is offered." },
                { tag: "another host's link", body: document(2, 7, 0, notes, "https://evil.example.org/a.AppImage"),
                  word: "newer", status: "New Version!\nLast check: ", links: [notesLink],
                  problems: "The download link leads to evil.example.org, which is not images.example.com or "
                            + "support.example.com. No download is offered." },
            ]
        }
        function test_versionDocuments(data) {
            verify(checkedWindow.updater, "no certificate for the version host")
            TestSupport.serveVersionDocument(data.body)
            checkedWindow.checkResult = "unknown"
            mouseClick(find(checkedWindow.contentItem, "checkForNewVersionButton"))
            tryCompare(checkedWindow, "checkResult", data.word, 20000)
            var status = find(checkedWindow.contentItem, "versionStatus")
            compare(status.textFormat, Text.PlainText)
            verify(status.text.indexOf(data.status) === 0, status.text)
            // The only markup shown: the links the window makes itself.
            var links = richLabels(checkedWindow.contentItem)
            compare(links.filter(function (text) { return text.indexOf("Learn more") !== 0 }), data.links)
            var problems = find(checkedWindow.contentItem, "linkProblems")
            compare(problems.visible ? problems.text : "", data.problems)
            compare(problems.textFormat, Text.PlainText)
            checkedWindow.hide()
        }

        // The stand-in updater opens no browser, as where none is installed.
        function test_aLinkThatCannotBeOpenedShowsItsAddress() {
            fakeUpdater.releaseNotesLink = "https://support.example.com/notes?a=1&b=2"
            fakeUpdater.newVersionFound()
            var link = find(versionWindow.contentItem, "releaseNotesLink")
            verify(link.visible)
            var failure = find(versionWindow.contentItem, "linkFailure")
            verify(!failure.visible)
            waitForRendering(link)  // laid out where the link now shows
            mouseClick(link, 5, link.height / 2)
            compare(failure.text, "No web browser could be opened. Open this address in one yourself:\n"
                                  + "https://support.example.com/notes?a=1&b=2")
            verify(failure.visible)
            // The address belongs to the answer that offered the link.
            fakeUpdater.releaseNotesLink = ""
            fakeUpdater.newVersionNotFound()
            verify(!failure.visible)
            versionWindow.hide()
        }

        // While a check runs the window says so and offers nothing of the
        // answer before; the next answer shows again.
        function test_versionWindowSaysWhileACheckRuns() {
            fakeUpdater.newVersionFound()
            var status = find(versionWindow.contentItem, "versionStatus")
            var newest = find(versionWindow.contentItem, "newestVersion")
            verify(newest.visible)
            fakeUpdater.checking = true
            compare(status.text, "Checking for a new version\u2026")
            verify(!newest.visible)
            fakeUpdater.checking = false
            fakeUpdater.newVersionNotFound()
            verify(status.text.indexOf("No new version.") === 0, status.text)
            verify(!newest.visible)
            versionWindow.hide()
        }

        function test_panelInstallShowsItsResultInTheVersionWindow_data() {
            return [
                { tag: "exit 0", sudo: "exit 0\n", shown: "The new version is installed. Restart the application to use it.",
                  againEnabled: false },
                { tag: "exit 1 without a sudo rule", sudo: "echo 'sudo: a password is required' >&2\nexit 1\n",
                  shown: "Installing the new version failed: sudo: a password is required\n"
                         + "This computer does not let the application run the installer: its sudo rule for "
                         + "/bin/replaceAppimage.sh is missing. Have it set up as the panel computer's installation "
                         + "notes describe, then try again.", againEnabled: true },
            ]
        }
        function test_panelInstallShowsItsResultInTheVersionWindow(data) {
            var manager = TestSupport.networkManager(data.sudo)
            verify(manager)
            panelWindow.network = manager
            fakeUpdater.newVersionFound()
            var result = find(panelWindow.contentItem, "installResult")
            mouseClick(find(panelWindow.contentItem, "downloadAppimageButton"))
            tryCompare(result, "text", data.shown, 20000)
            verify(result.visible)
            // Installed once, the image is not offered again.
            compare(find(panelWindow.contentItem, "downloadAppimageButton").enabled, data.againEnabled)
            panelWindow.network = null
            TestSupport.discard(manager)
            panelWindow.hide()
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

        // The country box shows no country until one is chosen, and then
        // the one used; the pass phrase field starts empty, masked, and sends
        // only what was typed.
        function test_networkPageConfiguresTheChosenNetwork() {
            // An install's end is not this page's result.
            fakeNetwork.commandFinished(true, "The new version is installed.")
            compare(find(networkPage, "networkResult").text, "")
            var countries = find(networkPage, "countryBox")
            compare(countries.count, 3)
            compare(countries.currentIndex, -1)
            compare(countries.displayText, "Choose the country")
            var pass = find(networkPage, "passField")
            compare(pass.text, "")
            compare(pass.placeholderText, "WiFi Password")
            compare(pass.echoMode, TextInput.Password)
            // Nothing typed: nothing but the empty field goes out.
            fakeNetwork.networkPass = "left from before"
            mouseClick(find(networkPage, "configureNetworkButton"))
            compare(fakeNetwork.networkPass, "")
            countries.currentIndex = 2
            countries.activated(2)
            compare(fakeNetwork.selectedCountry, "Germany")
            compare(countries.displayText, "Germany")
            var ssids = find(networkPage, "ssidBox")
            ssids.currentIndex = 1
            // The version windows come to the front as they show (a new
            // version shows them): the keys go to this window again.
            versionWindow.hide()
            panelWindow.hide()
            checkedWindow.hide()
            root.Window.window.requestActivate()
            tryCompare(root.Window.window.contentItem, "activeFocus", true)
            mouseClick(pass)
            var typed = "password123"
            for (var i = 0; i < typed.length; ++i) keyClick(typed[i])
            compare(pass.text, "password123")
            var show = find(networkPage, "showPassButton")
            mouseClick(show)
            compare(pass.echoMode, TextInput.Normal)
            mouseClick(show)
            compare(pass.echoMode, TextInput.Password)
            pass.text = "it's \"secret\"; yes"
            mouseClick(find(networkPage, "configureNetworkButton"))
            compare(fakeNetwork.configures, 2)
            compare(fakeNetwork.networkName, "Café ☕")
            compare(fakeNetwork.networkPass, "it's \"secret\"; yes")
            fakeNetwork.commandFinished(false, "Configuring the network failed: no radio")
            compare(find(networkPage, "networkResult").text, "Configuring the network failed: no radio")
        }

        // A page made while a country is in use shows that one.
        function test_networkPageShowsTheCountryInUse() {
            fakeNetwork.selectedCountry = "Canada"
            var page = createTemporaryObject(networkPageComponent, root)
            compare(find(page, "countryBox").displayText, "Canada")
            fakeNetwork.selectedCountry = ""
        }

        // The card that started an install shows how it ended; another
        // command's end (a Wi-Fi configuration) is not taken for it.
        function test_cardShowsTheResultOfItsInstall() {
            card.panelComputer = true
            fakeUpdater.newVersionFound()
            var result = find(card, "installResult")
            fakeNetwork.commandFinished(true, "Configuring the network succeeded.")
            verify(!result.visible)
            mouseClick(find(card, "downloadUpdatesButton"))
            fakeNetwork.commandFinished(false, "Installing the new version failed: no network\nCheck the network connection.")
            compare(result.text, "Installing the new version failed: no network\nCheck the network connection.")
            verify(result.visible)
            card.panelComputer = false
            versionWindow.hide()
            panelWindow.hide()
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
