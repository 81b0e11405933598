import QtQuick 2.11

// A probing scene described relative to the fixturing origin, turned into
// the simulator's machine coordinates: relative X and Y plus the fixturing
// offset, heights above the bed minus the tool offset (the bed-relative
// height of the tip at machine Z 0).
QtObject {
    property real toolOffset: 40
    // The spoilboard's front left on the Mk2, the model of a type 5 controller.
    property var fix: ({ x: 2.0, y: 2.2 })
    readonly property real shank: 1.5875

    function mx(x) { return x + fix.x }
    function my(y) { return y + fix.y }
    function mz(z) { return z - toolOffset }
    function text(kind, values) { return kind + ":" + values.join(",") }
    function box(x0, y0, z0, x1, y1, z1) { return text("box", [mx(x0), my(y0), mz(z0), mx(x1), my(y1), mz(z1)]) }
    function boss(cx, cy, r, top) { return text("boss", [mx(cx), my(cy), r, mz(top)]) }
    function bore(x0, y0, z0, x1, y1, z1, cx, cy, r, floor) {
        return text("bore", [mx(x0), my(y0), mz(z0), mx(x1), my(y1), mz(z1), mx(cx), my(cy), r, mz(floor)])
    }
    function pocket(x0, y0, z0, x1, y1, z1, px0, py0, px1, py1, floor) {
        return text("pocket", [mx(x0), my(y0), mz(z0), mx(x1), my(y1), mz(z1), mx(px0), my(py0), mx(px1), my(py1), mz(floor)])
    }
    // Along X from x0 to x1, its axis at relative Y cy and height cz.
    function rod(x0, x1, cy, cz, r) { return text("rod", [mx(x0), mx(x1), my(cy), mz(cz), r]) }
    // An upright polygon: corners [[x, y], …] in its own frame, turned by
    // `degrees` about that frame's origin, which lands on (x, y); from
    // height z0 to z1.
    function prism(x, y, degrees, z0, z1, corners) {
        var values = [mx(x), my(y), degrees, mz(z0), mz(z1)]
        corners.forEach(function(c) { values.push(c[0], c[1]) })
        return text("prism", values)
    }
    // A box given in machine X and Y, heights above the bed.
    function machineBox(x0, y0, z0, x1, y1, z1) { return text("box", [x0, y0, mz(z0), x1, y1, mz(z1)]) }
    // The gauge pin in the rotary jaws (relative X from x0 to x1, its
    // rotation axis at relative Y cy and height cz), run-out e at `phase`
    // degrees from +Y toward +Z when A is 0.
    function pin(x0, x1, cy, cz, r, e, phase) { return text("pin", [mx(x0), mx(x1), my(cy), mz(cz), r, e, phase]) }
    function machine(rel) { return { x: mx(rel.x), y: my(rel.y), z: mz(rel.z) } }
}
