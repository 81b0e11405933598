import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// The vertical tab bar on the main window's left edge: one exclusive tab per
// page (the objectName is the page id) and the JOG button above settings.
Rectangle {
    id: panel

    readonly property string homePage: "home"
    readonly property string estimatePage: "estimate"
    readonly property string materialSetupPage: "materialSetup"
    readonly property string millingJobSetupPage: "millingJobSetup"
    readonly property string summaryRunPage: "summaryRun"
    readonly property string settingsPage: "settings"

    readonly property var currentPage: tabs.checkedButton ? tabs.checkedButton.objectName : null
    property alias machineControlChecked: jogButton.checked
    property bool machineControlVisible: false
    property bool estimateComplete: false
    property bool materialSetupComplete: false
    property bool millingJobSetupComplete: false

    // A click on a tab selects its page and unfolds the work panels.
    signal tabClicked(string pageId)
    signal jogClicked()

    function setCurrentPage(pageId) {
        var tabsById = [homeTab, materialSetupTab, estimateTab, millingJobSetupTab, summaryRunTab, settingsTab]
        for (var i = 0; i < tabsById.length; ++i)
            if (tabsById[i].objectName === pageId) tabsById[i].checked = true
    }

    implicitWidth: 120
    color: theme.navigationColor

    ButtonGroup { id: tabs; exclusive: true }

    component NavigationTab: Button {
        id: tab
        property bool complete: false
        property url iconSource: ""
        ButtonGroup.group: tabs
        checkable: true
        focusPolicy: Qt.NoFocus
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        onClicked: panel.tabClicked(objectName)
        contentItem: Item {
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: tab.text !== ""
                text: tab.text
                horizontalAlignment: Text.AlignHCenter
                font: theme.openSans_16_demi_bold
                color: tab.checked ? theme.defaultTextColor : theme.descriptionTextColor
            }
            Image {
                anchors.centerIn: parent
                visible: tab.iconSource != ""
                source: tab.iconSource
                sourceSize: Qt.size(32, 32)
            }
            Image {
                objectName: tab.objectName + "CheckMark"
                visible: tab.complete
                anchors { top: parent.top; right: parent.right; margins: 4 }
                source: "../images/circle-check.svg"
                sourceSize: Qt.size(18, 18)
            }
        }
        background: Rectangle { color: tab.checked ? theme.navigationSelectionColor : "transparent" }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        NavigationTab { id: homeTab; objectName: panel.homePage; text: "HOME" }
        NavigationTab {
            id: materialSetupTab
            objectName: panel.materialSetupPage
            text: "MATERIAL\nSETUP"
            complete: panel.materialSetupComplete
        }
        NavigationTab {
            id: estimateTab
            objectName: panel.estimatePage
            text: "FILE\nSETUP"
            complete: panel.estimateComplete
        }
        NavigationTab {
            id: millingJobSetupTab
            objectName: panel.millingJobSetupPage
            text: "PLAN\nSETUP"
            complete: panel.millingJobSetupComplete
        }
        NavigationTab { id: summaryRunTab; objectName: panel.summaryRunPage; text: "SUMMARY\nRUN JOB" }
        Item { Layout.fillHeight: true }
        Button {
            id: jogButton
            objectName: "jogButton"
            text: "JOG"
            checkable: true
            focusPolicy: Qt.NoFocus
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            onClicked: panel.jogClicked()
            contentItem: Text {
                textFormat: Text.PlainText
                text: jogButton.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: theme.openSans_16_demi_bold
                color: theme.defaultTextColor
            }
            background: Rectangle { color: panel.machineControlVisible ? theme.navigationSelectionColor : "transparent" }
        }
        NavigationTab {
            id: settingsTab
            objectName: panel.settingsPage
            iconSource: "../images/Settings_Icon.svg"
            Layout.preferredHeight: 72
        }
    }
}
