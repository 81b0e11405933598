import QtQuick 2.11
import QtTest 1.2
import "../qml_support"
import "../../../../qrc2/qml/Components"

// The real main window's overlays on the 3D view: the position readout with
// the controller's G-code state unfolded keeps clear of the view's buttons.
TestCase {
    id: testCase
    name: "ViewOverlay"
    when: windowShown

    property var win: null

    OTheme { id: theme }
    Component { id: stateMachineComponent; TestStateMachine {} }

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        tryCompare(win, "visible", true)
        win.stateMachine = stateMachineComponent.createObject(testCase)
    }
    function cleanupTestCase() { win.destroy() }
    function cleanup() { ctx.machine.connected = false }

    function find(name) { return TestSupport.find(win, name) }
    function rect(item) {
        var p = item.mapToItem(null, 0, 0)
        return { x: p.x, y: p.y, width: item.width, height: item.height }
    }
    function overlaps(a, b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
    }

    // Long values (negative positions with three decimals on four axes) make
    // the widest state there is.
    function test_gcode_state_keeps_clear_of_the_view_buttons() {
        ctx.machine.connected = true
        Mill.gcodeState.mpos.x = -123.456
        Mill.gcodeState.mpos.y = -123.456
        Mill.gcodeState.mpos.z = -123.456
        var status = find("machineStatus")
        tryVerify(function() { return status.visible })
        status.closed = false
        // Unfolded: the rows show once the pane has grown.
        tryVerify(function() { return find("machineStatusCell0").visible })
        var buttons = ["saveButton", "renderSwitch", "previewBox", "cameraBox"].map(function(name) {
            var item = find(name)
            verify(item && item.visible, name)
            return { name: name, rect: rect(item) }
        })
        var parts = [{ name: "machineStatus", item: status }]
        for (var i = 0; find("machineStatusCell" + i); ++i)
            parts.push({ name: "machineStatusCell" + i, item: find("machineStatusCell" + i) })
        verify(parts.length > 20)
        var failures = []
        parts.forEach(function(part) {
            var r = rect(part.item)
            buttons.forEach(function(button) {
                if (overlaps(r, button.rect)) failures.push(part.name + " " + JSON.stringify(r) + " covers "
                                                            + button.name + " " + JSON.stringify(button.rect))
            })
        })
        // Every cell lies on the pane's backing.
        var pane = rect(status)
        parts.forEach(function(part) {
            var r = rect(part.item)
            if (r.x < pane.x || r.x + r.width > pane.x + pane.width)
                failures.push(part.name + " " + JSON.stringify(r) + " leaves the pane " + JSON.stringify(pane))
        })
        var image = grabImage(win.contentItem)
        image.save(TestSupport.screenshotPath("gcode_state_over_view.png"))
        compare(failures, [])
    }
}
