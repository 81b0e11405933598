import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"
import "ShellRules.js" as Rules

// The command log with colours by kind: filter, clear, save, and lines
// typed by the user sent to the controller. Used as a popup over the main
// window or inside a window of its own.
Rectangle {
    id: console_
    objectName: "debugConsole"

    property var logModel: Mill.commandLog
    property bool detached: false
    readonly property int historyLimit: 200
    property var history: []
    // -1: the field holds what is being typed, not a recalled command.
    property int historyIndex: -1

    signal detach()
    signal attach()
    signal closeClicked()
    signal helpRequested(url fileUrl)

    color: theme.dialogColor
    radius: 4

    function send() {
        var text = input.text
        if (text !== "") {
            history = Rules.pushHistory(history, text, historyLimit)
            historyIndex = -1
        }
        logModel.sourceModel.requestSendLine(text)
        input.text = ""
    }
    function recall(step) {
        var next = historyIndex + step
        if (next < -1 || next >= history.length) return
        historyIndex = next
        input.text = next < 0 ? "" : history[next]
    }
    function saveTo(fileUrl) {
        if (logModel.sourceModel.saveDataToFile(fileUrl)) {
            saveError.text = ""
        } else {
            saveError.text = "Failed to open file: " + Dir.urlToLocalPath(fileUrl)
        }
    }
    function colourOf(type) {
        switch (type) {
        case 0: return theme.primaryButtonEnabledColor
        case 1: return theme.defaultTextColor
        case 2: return "orange"
        case 3: return "red"
        case 4: return "grey"
        default: return Qt.rgba(0, 0, 0, 1)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            spacing: 8
            OText { text: "Console"; font: theme.title }
            Item { Layout.fillWidth: true }
            OTextField {
                id: filterField
                objectName: "consoleFilter"
                placeholderText: "Filter"
                implicitWidth: 260
                onTextChanged: console_.logModel.setFilterRegExp(text)
            }
            ODialogButton {
                objectName: "clearFilterButton"
                flat: true
                iconSource: "../images/close.svg"
                implicitWidth: 48
                onClicked: filterField.text = ""
            }
            ODialogButton { objectName: "consoleClear"; text: "CLEAR"; action: actions.clearDebugConsole }
            ODialogButton {
                objectName: "consoleSave"
                text: "SAVE"
                onClicked: saveLogDialog.open()
            }
            ODialogButton {
                objectName: "consoleDetach"
                text: console_.detached ? "ATTACH" : "DETACH"
                onClicked: console_.detached ? console_.attach() : console_.detach()
            }
            ODialogButton {
                objectName: "consoleHelp"
                flat: true
                iconSource: "../images/help.svg"
                implicitWidth: 48
                onClicked: console_.helpRequested("../help/DebugConsoleHelpPage.html")
            }
            ODialogButton {
                objectName: "consoleClose"
                flat: true
                iconSource: "../images/close.svg"
                implicitWidth: 48
                onClicked: console_.closeClicked()
            }
        }
        OText {
            id: saveError
            objectName: "consoleSaveError"
            visible: text !== ""
            color: theme.warningColor
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: theme.toneDarkGray
            clip: true
            // Empty striped rows below the last entry.
            Column {
                y: Math.max(0, logView.contentHeight - logView.contentY)
                Repeater {
                    model: Math.ceil(logView.height / 28) + 1
                    Rectangle {
                        width: logView.width
                        height: 28
                        color: (logView.count + index) % 2 ? theme.toneMediumGray : theme.toneDarkGray
                    }
                }
            }
            ListView {
                id: logView
                objectName: "consoleLog"
                anchors.fill: parent
                model: console_.logModel
                contentWidth: 3000
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                ScrollBar.vertical: ScrollBar {}
                ScrollBar.horizontal: ScrollBar {}
                delegate: Rectangle {
                    width: 3000
                    height: 28
                    color: index % 2 ? theme.toneMediumGray : theme.toneDarkGray
                    TextInput {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 8
                        readOnly: true
                        selectByMouse: true
                        text: model.line
                        color: console_.colourOf(model.type)
                        font: theme.descriptionText
                    }
                }
                onCountChanged: positionViewAtEnd()
            }
        }
        RowLayout {
            spacing: 8
            TextArea {
                id: input
                objectName: "consoleInput"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(48, implicitHeight)
                color: theme.defaultTextColor
                font: theme.openSans_16
                background: Rectangle { color: theme.textFieldColor; border.color: theme.descriptionTextColor }
                Keys.onPressed: {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && (event.modifiers & Qt.AltModifier)) {
                        console_.send()
                        event.accepted = true
                    } else if (event.key === Qt.Key_Up && text.lastIndexOf("\n", cursorPosition - 1) < 0) {
                        console_.recall(1)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Down && text.indexOf("\n", cursorPosition) < 0) {
                        console_.recall(-1)
                        event.accepted = true
                    }
                }
            }
            ONextButton { objectName: "consoleSend"; text: "SEND COMMAND"; onClicked: console_.send() }
            ODialogButton {
                objectName: "consoleSendCancel"
                visible: mainWindow.experimentalFeaturesOn
                text: "SEND CANCEL"
                onClicked: Mill.cancel()
            }
        }
    }
}
