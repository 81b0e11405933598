import QtQuick 2.11
import QtQuick.Controls 2.4

// Turns presses into steps (longMode false) or into continuous jogs held
// down (longMode true). A continuous jog lasts at least the minimum time,
// so its cancel never comes before the jogging state was entered, and the
// button waits 1050 ms after it, longer than the driver's pause after a
// cancel.
Button {
    id: jogButton
    // The OJogAction. Not the button's own `action`: a click would trigger
    // it again, and a continuous jog must not step.
    property var jogAction: null
    property bool longMode: false
    property bool isHeld: false
    property bool sharedDisable: false
    property bool hardwareIsMk3: false
    property url stepIcon: ""
    property url continuousIcon: ""
    property url disabledIcon: ""
    property url activeIcon: ""
    property bool cancelWhenMinimumEnds: false

    focusPolicy: Qt.NoFocus
    enabled: !!jogAction && jogAction.enabled
    onSharedDisableChanged: if (jogAction) jogAction.explicitDisableTwo = sharedDisable

    function log(text) { console.log(text) }

    Timer {
        id: stepTimer
        interval: 200
        onTriggered: jogButton.isHeld = false
    }
    Timer {
        id: minimumTimer
        interval: jogButton.hardwareIsMk3 ? 300 : 150
        onTriggered: {
            if (!jogButton.cancelWhenMinimumEnds) return
            jogButton.log("... stop long jog (from timer)")
            jogButton.isHeld = false
            jogButton.jogAction.cancel()
            reenableTimer.start()
            jogButton.cancelWhenMinimumEnds = false
        }
    }
    Timer {
        id: reenableTimer
        interval: 1050
        onTriggered: jogButton.jogAction.explicitDisable = false
    }

    onPressed: {
        log("*jog onPressed")
        if (!longMode) {
            log("... short jog start")
            isHeld = true
            jogAction.trigger()
            stepTimer.start()
            return
        }
        log("... long jog start")
        isHeld = true
        jogAction.currentlyHeld = true
        jogAction.hold()
        minimumTimer.start()
    }
    onReleased: {
        if (!longMode) {
            isHeld = false
            return
        }
        if (!isHeld) return
        if (minimumTimer.running) {
            log("... waiting for cancel timer")
            jogAction.currentlyHeld = false
            jogAction.explicitDisable = true
            cancelWhenMinimumEnds = true
            return
        }
        log("... stop long jog (from onRelease)")
        isHeld = false
        jogAction.currentlyHeld = false
        jogAction.explicitDisable = true
        jogAction.cancel()
        reenableTimer.start()
    }
    onCanceled: {
        if (!isHeld) return
        log("*jog onCanceled...")
        isHeld = false
        jogAction.currentlyHeld = false
        jogAction.cancel()
    }

    icon.source: isHeld ? activeIcon
                        : !enabled ? disabledIcon
                        : longMode ? continuousIcon : stepIcon
    background: Rectangle {
        color: jogButton.down ? Qt.darker(theme.dialogColor, 1.2) : "transparent"
        radius: 4
        border.width: 1
        border.color: jogButton.enabled ? "#cccccc" : "#555555"
    }
    opacity: enabled ? 1 : 0.4
}
