import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/Components"

Item {
    width: 400
    height: 400

    OTheme { id: theme }

    FocusScope {
        id: holder
        width: 300
        height: 300
        OCollapsible {
            id: collapsible
            width: 300
            label: "Advanced"
            Rectangle { id: inner; width: 100; height: 50 }
        }
    }

    TestCase {
        name: "OCollapsible"
        when: windowShown

        function test_double_click_folds_while_enabled() {
            compare(collapsible.state, "open")
            tryVerify(function() { return inner.visible })
            mouseDoubleClickSequence(collapsible, 10, 5)
            verify(collapsible.closed)
            compare(collapsible.state, "closed")
            verify(holder.activeFocus)
            tryVerify(function() { return !inner.visible })
            mouseDoubleClickSequence(collapsible, 10, 5)
            verify(!collapsible.closed)
            tryVerify(function() { return inner.visible })

            collapsible.enabled = false
            compare(collapsible.state, "closed")
            mouseDoubleClickSequence(collapsible, 10, 5)
            verify(!collapsible.closed)
            collapsible.enabled = true
            compare(collapsible.state, "open")
        }
    }
}
