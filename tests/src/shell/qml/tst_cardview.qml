import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/Components"

Item {
    id: root
    width: 900
    height: 700

    OTheme { id: theme }

    // What the main window offers the plan cards.
    function planIsGeneratedfunc(p) { return String(p).indexOf("OGerberPlan(") === 0 }

    QtObject {
        id: fakePlan
        property string name: "board.gbr"
        property bool visible: true
        property bool needsGCodeRegenerated: true
        property string planningFailure: ""
        property int loads: 0
        function load() { loads++; return true }
        function generateGcodeNow() { return true }
    }

    Column {
        spacing: 8
        OCardView {
            id: card
            title: "Stock"
            summary: "20 x 30 mm"
            Text { text: "inside" }
        }
        OCardView {
            id: fixedCard
            title: "Always"
            alwaysExpanded: true
            Text { text: "inside" }
        }
        OFileView {
            id: fileCard
            property var plan: fakePlan
        }
    }

    TestCase {
        name: "OCardView"
        when: windowShown

        function test_header_click_folds_and_unfolds() {
            var header = findChild(card, "cardHeader")
            var content = findChild(card, "cardContent")
            verify(!card.expanded)
            verify(!content.visible)
            mouseClick(header, 10, header.height / 2)
            verify(card.expanded)
            verify(content.visible)
            mouseClick(header, 10, header.height / 2)
            verify(!card.expanded)
        }

        function test_always_expanded_ignores_clicks_and_has_no_chevron() {
            var header = findChild(fixedCard, "cardHeader")
            verify(findChild(fixedCard, "cardContent").visible)
            verify(!findChild(fixedCard, "chevron").visible)
            mouseClick(header, 10, header.height / 2)
            verify(!fixedCard.expanded)
            verify(findChild(fixedCard, "cardContent").visible)
        }

        // A failed run shows on the header's icon, with its sentence as the
        // tip, until the plan is out of date again.
        function test_generation_icon_tells_done_failed_and_out_of_date_data() {
            return [
                { tag: "out of date", outOfDate: true, failure: "", icon: "brick-x-icon.svg",
                  tip: "Generate/Update GCode" },
                { tag: "generated", outOfDate: false, failure: "", icon: "brick-solid-icon.svg",
                  tip: "GCode Generated" },
                { tag: "failed", outOfDate: false, failure: "Planning failed: too large",
                  icon: "brick-failed-icon.svg", tip: "Planning failed: too large" },
                { tag: "failed, then changed", outOfDate: true, failure: "Planning failed: too large",
                  icon: "brick-x-icon.svg", tip: "Generate/Update GCode" }
            ]
        }
        function test_generation_icon_tells_done_failed_and_out_of_date(data) {
            fakePlan.needsGCodeRegenerated = data.outOfDate
            fakePlan.planningFailure = data.failure
            var button = findChild(fileCard, "gcodeButton")
            var icon = String(button.iconSource)
            compare(icon.substring(icon.lastIndexOf("/images/")), "/images/" + data.icon)
            compare(button.tip, data.tip)
        }

        function test_plan_menu_lists_hide_for_a_visible_plan() {
            fakePlan.visible = true
            fileCard.tabIconClicked()
            var menu = fileCard.planMenu
            verify(menu !== null)
            tryCompare(menu, "opened", true)
            var shown = []
            for (var i = 0; i < menu.count; ++i)
                if (menu.itemAt(i).visible) shown.push(menu.itemAt(i).text)
            compare(shown, ["Refresh", "Hide", "Remove"])
            menu.close()
            tryCompare(menu, "visible", false)

            fakePlan.visible = false
            fileCard.tabIconClicked()
            compare(fileCard.planMenu, menu)
            tryCompare(menu, "opened", true)
            shown = []
            for (i = 0; i < menu.count; ++i)
                if (menu.itemAt(i).visible) shown.push(menu.itemAt(i).text)
            compare(shown, ["Refresh", "Show", "Remove"])
            menu.itemAt(1).triggered()
            verify(fakePlan.visible)
            menu.close()
        }
    }
}
