import QtQuick 2.11
import "MachineRules.js" as MachineRules

// The displayed X, Y, Z of the machine position (bed- or stock-relative)
// and the frame caption, shared by the overlay and the jog panel.
QtObject {
    property bool forPanel: false
    // Without a controller the mirror holds a start value or the last report,
    // neither of which says where the machine is now; nor does an unhomed
    // controller's report, which counts from wherever it was switched on.
    readonly property bool known: !!ctx.machine.connected && !!ctx.machine.homed
    readonly property var mpos: known ? ctx.gcode.mpos : ({ x: NaN, y: NaN, z: NaN, a: NaN })
    // The rotary axis in degrees, and its offset from the G55 zero.
    readonly property real a: mpos.a
    readonly property real aFromZero: mpos.a - ctx.gcode.g55.a
    readonly property var stock: ctx.stock
    readonly property var setup: ctx.millSetup
    readonly property var toolOffset: ctx.gcode.toolOffset
    // The spans announce no change of their own: read again when the
    // fixturing changes.
    property var spans: ({ leftRight: 0, frontBack: 0 })
    Component.onCompleted: spans = readSpans()
    function readSpans() {
        return { leftRight: setup.leftRightFixturingSpan, frontBack: setup.frontBackFixturingSpan }
    }
    property Connections fixturingFollower: Connections {
        target: ctx.millSetup
        ignoreUnknownSignals: true
        function onFixturingOffsetChanged() { spans = readSpans() }
        function onFixturingOriginNameChanged() { spans = readSpans() }
    }
    readonly property var position: MachineRules.displayedPosition(
        { x: mpos.x, y: mpos.y, z: mpos.z }, setup.fixturingOffset,
        stock ? {
            anchoredRight: stock.placement.anchorRight, anchoredBack: stock.placement.anchorBack,
            offset: stock.placement.offset, size: stock.size
        } : { anchoredRight: false, anchoredBack: false, offset: { x: 0, y: 0, z: 0 }, size: { x: 0, y: 0, z: 0 } },
        Settings.stockRelCoords && !!stock,
        spans,
        toolOffset.valid, toolOffset.value)
    readonly property string caption: MachineRules.frameCaption(setup.fixturingOriginName, Settings.stockRelCoords,
                                                                forPanel)
}
