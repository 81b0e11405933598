import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// The panel computer's Wi-Fi page: scan, choose a network, type its pass
// phrase and country, and configure the wireless client.
Rectangle {
    id: page
    objectName: "networkManagerPage"
    color: theme.dialogColor
    property string title: "Network Manager"

    property var network: typeof networkManager !== "undefined" ? networkManager : null
    property var countryNames: []
    property string lastResult: ""
    // Only the end of a command this page started is its result (an
    // install started elsewhere is not).
    property bool requested: false

    signal closeClicked()

    // The page has a single page; kept for the callers that open page 0.
    function gotoPage(index) {}

    Component.onCompleted: {
        countryNames = network ? network.getCountryNames() : []
        console.log("++++++++++ NMW oncomp country strings: " + countryNames)
        // The box shows the country in use, or that none is chosen.
        countryBox.currentIndex = network ? countryNames.indexOf(network.selectedCountry) : -1
    }
    Connections {
        target: page.network
        ignoreUnknownSignals: true
        function onCommandFinished(ok, message) {
            if (!page.requested) return
            page.requested = false
            page.lastResult = message
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 16
        OText { objectName: "networkPageTitle"; text: page.title; font: theme.openSans_20_bold }
        ODialogButton {
            objectName: "scanNetworksButton"
            text: "Scan Networks"
            enabled: !!page.network && !page.network.busy
            onClicked: {
                page.requested = true
                page.network.detectNetworks()
            }
        }
        OText { text: "Select wifi network:" }
        OComboBox {
            id: ssidBox
            objectName: "ssidBox"
            Layout.fillWidth: true
            model: page.network ? page.network.ssidAvailable : []
        }
        // Only what the user types is sent; masked unless asked to show.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            OTextField {
                id: passField
                objectName: "passField"
                Layout.fillWidth: true
                placeholderText: "WiFi Password"
                echoMode: showPassButton.checked ? TextInput.Normal : TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            }
            ODialogButton {
                id: showPassButton
                objectName: "showPassButton"
                checkable: true
                text: checked ? "HIDE" : "SHOW"
            }
        }
        OComboBox {
            id: countryBox
            objectName: "countryBox"
            Layout.fillWidth: true
            model: page.countryNames
            currentIndex: -1
            displayText: currentIndex < 0 ? "Choose the country" : currentText
            onActivated: {
                console.log("Setting selected country to " + currentText)
                page.network.selectedCountry = currentText
            }
        }
        ODialogButton {
            objectName: "configureNetworkButton"
            text: "Configure Network"
            enabled: !!page.network && !page.network.busy
            onClicked: {
                page.network.networkPass = passField.text
                page.network.networkName = ssidBox.currentText
                page.requested = true
                page.network.modifyWpaSupplicant()
            }
        }
        OText { objectName: "networkResult"; text: page.lastResult; wrapMode: Text.Wrap; Layout.fillWidth: true }
        Item { Layout.fillHeight: true }
        ODialogButton {
            objectName: "networkCloseButton"
            text: "CLOSE"
            Layout.alignment: Qt.AlignRight
            onClicked: page.closeClicked()
        }
    }
}
