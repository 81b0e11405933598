.import QtQuick.Window 2.11 as QuickWindow

// What a person does on the pages, shared by the shell and machine QML
// tests, for a TestCase `test`.

// Waits for a frame whose polish came after this call: rows and layouts
// then have placed what just changed, and items are drawn where they are.
// A frame under way when this is called may swap first, so two are
// counted. A window just shown draws once it is exposed.
function waitForFrame(test, item) {
    var window = item.QuickWindow.Window.window
    var frames = 0
    function count() { ++frames }
    window.frameSwapped.connect(count)
    try {
        test.tryVerify(function() {
            if (frames < 2) window.update()
            return frames >= 2
        }, 30000, "a frame drawn")
    } finally {
        window.frameSwapped.disconnect(count)
    }
}

// Scrolls the nearest flickable so that the item is in view, as a person
// would, and waits until it is drawn there. The page is drawn first, so
// that its columns have placed what just changed.
function reveal(test, item) {
    waitForFrame(test, item)
    for (var p = item.parent; p; p = p.parent) {
        if (p.contentY === undefined || p.contentItem === undefined) continue
        var top = item.mapToItem(p.contentItem, 0, 0).y
        var y = Math.max(0, Math.min(top - 100, p.contentHeight - p.height))
        if (p.contentY === y) return
        p.contentY = y
        waitForFrame(test, item)
        return
    }
}

// Clicks the item once it is shown, enabled, and drawn where it now is.
// `what` names it in failures; with `options.reveal` the page is scrolled
// to the item first.
function click(test, item, what, options) {
    what = what || (item ? item.objectName : "the item")
    test.verify(item, what)
    test.tryVerify(function() { return item.visible && item.width > 0 }, 5000, what + " shown")
    test.verify(item.enabled, what + " enabled")
    // A row places its items on the next polish.
    if (item.parent && typeof item.parent.forceLayout === "function") item.parent.forceLayout()
    if (options && options.reveal) reveal(test, item)
    else waitForFrame(test, item)
    test.mouseClick(item)
}

// Types into a text field as a person does: selects what it holds, erases
// it and types the text. `field` is a text field or a control that has one
// as `textField`. Keys go to the active window, so the field's is made so.
function typeInto(test, field, text) {
    var input = field.textField || field
    var window = input.QuickWindow.Window.window
    window.requestActivate()
    test.tryCompare(window, "active", true)
    input.forceActiveFocus()
    input.selectAll()
    test.keyClick(Qt.Key_Backspace)
    for (var i = 0; i < text.length; ++i) test.keyClick(text.charAt(i))
}

// Vector properties are values: read, change the axes given, write back
// whole, as the pages do. `axes` is like { x: 1, y: 2 }.
function setVector(object, name, axes) {
    var v = object[name]
    ;["x", "y", "z"].forEach(function(axis) { if (axes[axis] !== undefined) v[axis] = axes[axis] })
    object[name] = v
}
