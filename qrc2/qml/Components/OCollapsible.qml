import QtQuick 2.11
import QtQuick.Layouts 1.11

// A label above content that folds on double-click.
Rectangle {
    id: root
    property alias label: labelText.text
    property bool closed: false
    property color openColor: Qt.rgba(0, 0, 0, 0.1)
    property color closedColor: "transparent"
    default property alias content: contentColumn.data

    state: closed || !enabled ? "closed" : "open"
    Layout.preferredHeight: implicitHeight
    implicitWidth: Math.max(labelText.implicitWidth, contentColumn.implicitWidth)

    MouseArea {
        anchors.fill: parent
        onDoubleClicked: {
            if (!root.enabled) return
            root.closed = !root.closed
            if (root.closed && root.parent) root.parent.forceActiveFocus()
        }
    }
    OText {
        id: labelText
        anchors { left: parent.left; right: parent.right; top: parent.top }
        font: theme.sectionTitle
    }
    Column {
        id: contentColumn
        anchors { left: parent.left; right: parent.right; top: labelText.bottom }
    }

    states: [
        State {
            name: "open"
            PropertyChanges { target: root; color: root.openColor; implicitHeight: labelText.height + contentColumn.height + 6 }
            PropertyChanges { target: contentColumn; visible: true; opacity: 1 }
        },
        State {
            name: "closed"
            PropertyChanges { target: root; color: root.closedColor; implicitHeight: labelText.height }
            PropertyChanges { target: contentColumn; visible: false; opacity: 0 }
        }
    ]
    transitions: Transition {
        SequentialAnimation {
            ParallelAnimation {
                ColorAnimation { target: root; duration: 200 }
                NumberAnimation { target: root; property: "implicitHeight"; duration: 100; easing.type: Easing.InOutCubic }
            }
            PropertyAction { target: contentColumn; property: "visible" }
            NumberAnimation { target: contentColumn; property: "opacity"; duration: 100 }
        }
    }
}
