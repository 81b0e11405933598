import QtQuick 2.11

// The position overlay on the 3D view: X, Y, Z (and A with the rotary axis)
// and the frame, with the controller's modal state below.
Column {
    id: dro
    objectName: "dro"
    width: 200
    spacing: 2
    property bool aaxison: false
    DROPosition { id: position }
    // The readout on a backing of its own width, readable over dense toolpaths.
    Item {
        width: parent.width
        height: readout.height
        Rectangle {
            objectName: "droBacking"
            anchors { fill: readout; margins: -6 }
            color: theme.overlayBackingColor
            radius: 4
        }
        Column {
            id: readout
            anchors.right: parent.right
            spacing: 2
            ODROLabel {
                objectName: "droX"
                anchors.right: parent.right
                rawValue: position.position.x
                label: "X"
                font.pointSize: 14
            }
            ODROLabel {
                objectName: "droY"
                anchors.right: parent.right
                rawValue: position.position.y
                label: "Y"
                font.pointSize: 14
            }
            ODROLabel {
                objectName: "droZ"
                anchors.right: parent.right
                rawValue: position.position.z
                label: "Z"
                font.pointSize: 14
            }
            ODROLabel {
                objectName: "droA"
                anchors.right: parent.right
                visible: dro.aaxison
                rawValue: position.a
                label: "A"
                unitoverride: "\u00b0"
                noConversion: true
                font.pointSize: 14
            }
            Text {
                textFormat: Text.PlainText
                objectName: "droCaption"
                anchors.right: parent.right
                text: position.caption
                color: "white"
                font.pointSize: 10
            }
        }
    }
    // Wider rows grow to the left: the view's buttons stand on the right.
    OMachineStatus {
        anchors.right: parent.right
        width: Math.max(dro.width, implicitWidth)
        visible: ctx.machine.connected
    }
}
