import QtQuick 2.11
import Qt.labs.platform 1.1 as Platform

// Every open and save dialog of the application. It holds no window: while
// it is open, STOP and PAUSE, their keys, Ctrl+Q and a window's close button
// still act, and the window it stands over stays on screen. Its parent
// window is the one it was opened from.
Platform.FileDialog {
    modality: Qt.NonModal
}
