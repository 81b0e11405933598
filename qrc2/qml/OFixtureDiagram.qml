import QtQuick 2.11
import "Components"

// Sketches of a fixture seen from above, for the locating wizards' prompts:
// "aaxis" (the rotary axis with the gauge pin in its jaws), "viseX" and
// "viseY" (the vise's fixed clamp at the back or on the left, the probe at
// its end), "stopFirst" and "stopSecond" (stock against the clamp and an
// end-stop, the probe beside the stock).
Item {
    id: diagram
    property string kind: "aaxis"
    readonly property color metal: theme.toneLighterGray
    readonly property color probe: theme.toneLightBlue
    readonly property color stock: theme.toneDarkBlue
    width: 240
    height: 130

    Item {
        visible: diagram.kind === "aaxis"
        anchors.fill: parent
        Rectangle { x: 10; y: 25; width: 60; height: 80; color: diagram.metal }
        Rectangle { x: 70; y: 35; width: 14; height: 60; color: diagram.metal; opacity: 0.7 }
        Rectangle { objectName: "pin"; x: 84; y: 58; width: 120; height: 14; radius: 7; color: diagram.stock }
        Rectangle { x: 150; y: 22; width: 12; height: 12; radius: 6; color: diagram.probe }
    }
    Item {
        visible: diagram.kind === "viseX" || diagram.kind === "viseY"
        anchors.fill: parent
        readonly property bool alongX: diagram.kind === "viseX"
        Rectangle {
            x: parent.alongX ? 40 : 20; y: parent.alongX ? 10 : 10
            width: parent.alongX ? 180 : 30; height: parent.alongX ? 30 : 110
            color: diagram.metal
        }
        Rectangle {
            x: parent.alongX ? 22 : 56; y: parent.alongX ? 26 : 112
            width: 12; height: 12; radius: 6; color: diagram.probe
        }
    }
    Item {
        visible: diagram.kind === "stopFirst" || diagram.kind === "stopSecond"
        anchors.fill: parent
        readonly property bool first: diagram.kind === "stopFirst"
        Rectangle { x: 20; y: 10; width: 200; height: 24; color: diagram.metal }
        Rectangle { x: parent.first ? 40 : 188; y: 34; width: 12; height: 60; color: diagram.metal }
        Rectangle { x: parent.first ? 52 : 88; y: 34; width: 100; height: 60; color: diagram.stock }
        Rectangle { x: parent.first ? 156 : 70; y: 38; width: 12; height: 12; radius: 6; color: diagram.probe }
    }
}
