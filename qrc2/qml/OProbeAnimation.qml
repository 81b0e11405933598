import QtQuick 2.11

// The probe coming down onto the stock's corner, on the first page of the
// conductive probing wizards.
Item {
    objectName: "probeAnimation"
    width: 240
    height: 120
    Rectangle { x: 40; y: 80; width: 160; height: 30; color: theme.toneLighterGray }
    Rectangle {
        x: 70; width: 8; height: 50
        color: theme.toneLightBlue
        SequentialAnimation on y {
            loops: Animation.Infinite
            NumberAnimation { from: 0; to: 30; duration: 1200 }
            NumberAnimation { from: 30; to: 0; duration: 600 }
        }
    }
}
