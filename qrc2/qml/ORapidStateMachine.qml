import QtQuick 2.11
import "MachineRules.js" as MachineRules

// A rapid move in machine coordinates: Z up to machine 0 first, then the
// given axes (NaN leaves an axis alone). Skipped when already there.
ORunGCodeStateMachine {
    id: rapid
    property real xpos: NaN
    property real ypos: NaN
    property real apos: NaN
    property string name: "rapid"
    property var mpos: Mill.gcodeState.mpos

    gcode: "({{name}})\nG53 G00 Z0\nG53 G00 {{xpos}} {{ypos}} {{apos}}"
    vars: ({
        name: rapid.name,
        xpos: MachineRules.axisWord("X", rapid.xpos),
        ypos: MachineRules.axisWord("Y", rapid.ypos),
        apos: MachineRules.axisWord("A", rapid.apos)
    })
    runCondition: MachineRules.rapidNeeded({ x: xpos, y: ypos, a: apos },
                                           { x: mpos.x, y: mpos.y, z: mpos.z, a: mpos.a })
}
