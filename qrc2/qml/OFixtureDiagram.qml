import QtQuick 2.11
import "Components"

// Sketches of a fixture seen from above, drawn to the item's size, for the
// locating wizards' prompts: "aaxis" (the rotary axis with the gauge pin in
// its jaws), "aaxisFace" (the rotary axis seen from its end, jaws turned
// clear of the top, beside a side view of the probe moving over the pin
// toward the face), "viseX" and "viseY" (the vise's fixed clamp at the back or on
// the left, the probe at its end), "stopFirst" and "stopSecond" (stock
// against the clamp at the back and the left or right end-stop, the probe
// beside the stock's end in front of the stop) and "stopFirstY" and
// "stopSecondY" (the same with the clamp on the left and the front or back
// stop).
Item {
    id: diagram
    property string kind: "aaxis"
    readonly property color metal: theme.toneLighterGray
    readonly property color probe: theme.toneLightBlue
    readonly property color stock: theme.toneDarkBlue
    readonly property real u: Math.min(width / 24, height / 13)
    width: 240
    height: 130

    component Probe: Rectangle { width: 1.2 * diagram.u; height: width; radius: width / 2; color: diagram.probe }

    Item {
        visible: diagram.kind === "aaxis"
        anchors.fill: parent
        Rectangle { x: diagram.u; y: 2.5 * diagram.u; width: 6 * diagram.u; height: 8 * diagram.u; color: diagram.metal }
        Rectangle { x: 7 * diagram.u; y: 3.5 * diagram.u; width: 1.4 * diagram.u; height: 6 * diagram.u; color: diagram.metal; opacity: 0.7 }
        Rectangle { x: 8.4 * diagram.u; y: 5.8 * diagram.u; width: 12 * diagram.u; height: 1.4 * diagram.u; radius: 0.7 * diagram.u; color: diagram.stock }
        Probe { x: 15 * diagram.u; y: 2.2 * diagram.u }
    }
    Item {
        id: faceView
        objectName: "aaxisFaceDiagram"
        visible: diagram.kind === "aaxisFace"
        anchors.fill: parent
        readonly property real cx: 6 * diagram.u
        readonly property real cy: 7 * diagram.u
        // The chuck from its end: no jaw points up, where the probe passes.
        Rectangle {
            x: faceView.cx - 4.5 * diagram.u; y: faceView.cy - 4.5 * diagram.u
            width: 9 * diagram.u; height: width; radius: width / 2; color: diagram.metal; opacity: 0.6
        }
        Repeater {
            model: [90, 210, 330]
            Item {
                x: faceView.cx; y: faceView.cy
                rotation: modelData
                transformOrigin: Item.TopLeft
                // A stepped jaw, pointing right before the turn (clockwise:
                // one down, two 30 degrees above level).
                Rectangle { x: 0.8 * diagram.u; y: -0.9 * diagram.u; width: 2.2 * diagram.u; height: 1.8 * diagram.u; color: diagram.metal }
                Rectangle { x: 3 * diagram.u; y: -0.6 * diagram.u; width: 2 * diagram.u; height: 1.2 * diagram.u; color: diagram.metal }
            }
        }
        Rectangle {
            x: faceView.cx - 0.7 * diagram.u; y: faceView.cy - 0.7 * diagram.u
            width: 1.4 * diagram.u; height: width; radius: width / 2; color: diagram.stock
        }
        Probe { x: faceView.cx - 0.6 * diagram.u; y: 0.2 * diagram.u }
        // From the side: the face on the left, the pin, the probe's path over it.
        Rectangle { x: 13 * diagram.u; y: 2.5 * diagram.u; width: 1.5 * diagram.u; height: 9 * diagram.u; color: diagram.metal }
        Rectangle { x: 14.5 * diagram.u; y: 6.3 * diagram.u; width: 8 * diagram.u; height: 1.4 * diagram.u; radius: 0.7 * diagram.u; color: diagram.stock }
        Rectangle { x: 14.6 * diagram.u; y: 3.7 * diagram.u; width: 5.8 * diagram.u; height: 0.15 * diagram.u; color: diagram.probe }
        OText {
            x: 14.5 * diagram.u; y: 3.775 * diagram.u - height / 2
            text: "\u25c0"; color: diagram.probe; font.pixelSize: 1.4 * diagram.u
        }
        Probe { x: 20.4 * diagram.u; y: 3.2 * diagram.u }
    }
    Item {
        visible: diagram.kind === "viseX"
        anchors.fill: parent
        Rectangle { x: 4 * diagram.u; y: diagram.u; width: 18 * diagram.u; height: 3 * diagram.u; color: diagram.metal }
        Probe { x: 2.2 * diagram.u; y: 2 * diagram.u }
    }
    Item {
        visible: diagram.kind === "viseY"
        anchors.fill: parent
        Rectangle { x: 2 * diagram.u; y: diagram.u; width: 3 * diagram.u; height: 10 * diagram.u; color: diagram.metal }
        Probe { x: 2.9 * diagram.u; y: 11.3 * diagram.u }
    }
    // An end-stop holds the stock's end; the stock reaches further from the
    // clamp than the stop, and the probe stands in front of the stop, beside
    // that end, to touch it moving along the vise toward the stock.
    Item {
        id: stopView
        objectName: "stopDiagram"
        visible: /^stop(First|Second)Y?$/.test(diagram.kind)
        anchors.fill: parent
        readonly property bool first: /^stopFirst/.test(diagram.kind)
        readonly property bool alongX: !/Y$/.test(diagram.kind)
        // [x, y, width, height] in units, the drawing's y pointing to the front.
        readonly property var clampRect: alongX ? [2, 1, 20, 2.4] : [1, 0.5, 2.4, 12]
        readonly property var stockRect: alongX ? [first ? 5.2 : 8.8, 3.4, 10, 6] : [3.4, 2, 6, 8]
        readonly property var stopRect: alongX ? [first ? 4 : 18.8, 3.4, 1.2, 3] : [3.4, first ? 10 : 0.8, 3, 1.2]
        readonly property var probeAt: alongX ? [first ? 3.8 : 19.0, 7.6] : [7.2, first ? 10.2 : 0.6]
        component Part: Rectangle {
            property var rect: [0, 0, 0, 0]
            x: rect[0] * diagram.u; y: rect[1] * diagram.u; width: rect[2] * diagram.u; height: rect[3] * diagram.u
        }
        Part { rect: stopView.clampRect; color: diagram.metal }
        Part { objectName: "stopDiagramStop"; rect: stopView.stopRect; color: diagram.metal }
        Part { objectName: "stopDiagramStock"; rect: stopView.stockRect; color: diagram.stock }
        Probe { objectName: "stopDiagramProbe"; x: stopView.probeAt[0] * diagram.u; y: stopView.probeAt[1] * diagram.u }
    }
}
