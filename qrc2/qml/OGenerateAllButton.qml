import QtQuick 2.12
import QtQuick.Controls 2.4
import "Components"

// A button of the action "Generate All GCode...": the action's icon, and its
// tip (why plans failed) on hover. The tip matters most once nothing is left
// to generate, while the button is disabled and gets no hover of its own:
// the frame around it notices the pointer instead.
Item {
    id: root
    property Action action: null
    readonly property string tip: action ? action.tip : ""
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    ODialogButton {
        id: button
        anchors.fill: parent
        action: root.action
        iconSource: root.action ? root.action.iconSource : ""
    }
    HoverHandler { id: hover }
    OToolTip {
        objectName: root.objectName + "Tip"
        visible: (hover.hovered || button.hovered) && root.tip !== ""
        delay: 750
        text: root.tip
    }
}
