import QtQuick 2.11
import QtQml.StateMachine 1.0 as DSM

// An on/off state following a flag. Children of the on or off half go into
// contentWhenOn or contentWhenOff.
DSM.State {
    id: binary
    property bool isOn: false
    property string name: ""
    readonly property alias onActive: onHalf.active
    readonly property alias offActive: offHalf.active
    readonly property alias onState: onHalf
    readonly property alias offState: offHalf
    property alias contentWhenOn: onHalf.children
    property alias contentWhenOff: offHalf.children
    property alias initialWhenOn: onHalf.initialState
    property alias initialWhenOff: offHalf.initialState
    property alias childModeWhenOff: offHalf.childMode

    signal changed(bool arg)
    onIsOnChanged: changed(isOn)

    initialState: isOn ? onHalf : offHalf

    DSM.State {
        id: onHalf
        onEntered: console.log(binary.name, "on")
        DSM.SignalTransition { signal: binary.changed; guard: !arg; targetState: offHalf }
    }
    DSM.State {
        id: offHalf
        onEntered: console.log(binary.name, "off")
        DSM.SignalTransition { signal: binary.changed; guard: arg; targetState: onHalf }
    }
}
