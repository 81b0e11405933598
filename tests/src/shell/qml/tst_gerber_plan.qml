import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0

// A Gerber plan made in QML: its layer list shown by a view, and a row's
// kind handed back to the list.
Item {
    OGerberPlan { id: plan }

    Repeater {
        id: rows
        model: plan.extraFileUrls
        delegate: Item {
            property var kind: key
            property string kindName: keyName
            property string path: relativePath
            property bool canChange: editable
        }
    }

    TestCase {
        name: "OGerberPlan"

        function test_layerRowsTakeKindsBackFromQml() {
            compare(rows.count, 4)
            compare(rows.itemAt(0).kindName, "Top")
            compare(rows.itemAt(3).kindName, "Holes")
            verify(!rows.itemAt(0).canChange)
            verify(rows.itemAt(2).canChange)
            verify(plan.extraFileUrls.set(OGerberPlan.Top, "file:///boards/a/board.gtl"))
            verify(plan.extraFileUrls.set(OGerberPlan.Holes, "file:///boards/a/drill/board.drl"))
            compare(rows.itemAt(3).path, "drill/board.drl")
            plan.extraFileUrls.clear(rows.itemAt(3).kind)
            compare(rows.itemAt(3).path, "")
            compare(rows.itemAt(0).path, "board.gtl")
        }
    }
}
