import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "MachineRules.js" as MachineRules

// The controller's modal state as a folding grid of captions and values.
OCollapsible {
    id: status
    objectName: "machineStatus"
    label: (closed ? "\u25ba" : "\u25bc") + " G-code state"
    closed: true
    readonly property var g: ctx.gcode
    readonly property bool aaxison: ctx.millSetup.aaxis.attached
    readonly property bool unitsInMM: g.units === 0
    function coords(c) {
        var axes = [c.x, c.y, c.z].concat(aaxison ? [c.a] : [])
        return axes.map(function(v) { return v.toFixed(3) }).join(", ")
    }
    readonly property var rows: [
        ["Machine Position:", coords(g.mpos)],
        ["G55:", coords(g.g55)],
        ["Bracket Rotation:", MachineRules.bracketRotationText(ctx.millSetup.bracket.attached,
                                                               ctx.millSetup.bracket.rotationDegrees)],
        ["Work offset:", MachineRules.workOffsetText(g.coordinateSystem)],
        ["Distance mode:", MachineRules.distanceModeText(g.distanceMode !== 0)],
        ["Feedrate:", MachineRules.feedrateText(g.feedrate, g.feedrateOverride, g.feedrateMode, unitsInMM)],
        ["Line number:", MachineRules.lineNumberText(g.lineNumber)],
        ["Feedrate mode:", MachineRules.feedrateModeText(g.feedrateMode)],
        ["Movement plane:", MachineRules.planeText(g.arcPlaneMode)],
        ["Path mode:", MachineRules.pathModeText(g.pathMode)],
        ["Spindle mode:", MachineRules.spindleModeText(g.spindleMode)],
        ["Spindle speed:", MachineRules.spindleSpeedText(g.spindleSpeed, g.spindleSpeedOverride)],
        ["Units:", MachineRules.unitsText(unitsInMM)]
    ]
    GridLayout {
        columns: 2
        columnSpacing: 8
        rowSpacing: 0
        Repeater {
            model: status.rows.length * 2
            Text {
                textFormat: Text.PlainText
                objectName: "machineStatusCell" + index
                text: status.rows[Math.floor(index / 2)][index % 2]
                color: "white"
                font.pointSize: 10
                Layout.alignment: index % 2 ? Qt.AlignLeft : Qt.AlignRight
            }
        }
    }
}
