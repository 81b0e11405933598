import QtQuick 2.11
import QtGraphicalEffects 1.0

DropShadow {
    radius: 6
    samples: 2 * radius + 1
    color: Qt.rgba(0, 0, 0, 0.5)
    horizontalOffset: 0
    verticalOffset: 2
}
