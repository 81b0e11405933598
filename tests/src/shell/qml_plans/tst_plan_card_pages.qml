import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0
import "../qml_support"

// The plan cards of FILE SETUP, PLAN SETUP and SUMMARY / RUN JOB, through
// the real main.qml with real plans: only the page shown has its cards, and
// the navigation's check marks follow the plans while the pages are hidden.
TestCase {
    id: testCase
    name: "PlanCardPages"
    when: windowShown

    property var win: null
    property var plans: []

    readonly property var cardNames: ({ estimate: "planCard_", millingJobSetup: "planSetupCard_",
                                        summaryRun: "summaryCard_" })

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        tryCompare(win, "visible", true)
    }
    function cleanupTestCase() {
        Document.reset()
        win.destroy()
    }
    function noCardsLeft() {
        for (var page in cardNames) if (cardsOf(page).length > 0) return false
        return true
    }
    function init() {
        win.navigation.setCurrentPage("home")
        // The cards of a hidden page go once the event loop has run.
        wait(0)
        verify(noCardsLeft())
    }
    function cleanup() {
        Document.plans.items = []
        tryVerify(noCardsLeft, 5000, "the cards of the plans are gone")
        plans.forEach(function(plan) { TestSupport.discard(plan) })
        plans = []
    }

    function find(name) { return TestSupport.find(win, name) }
    // Lists boards, each with the tool the library maps to its first slot.
    function listBoards(count) {
        for (var i = 0; i < count; ++i) {
            var plan = TestSupport.newPlan("OGerberPlan")
            verify(plan)
            verify(plan.tools.toolForKey(0), "a board starts with a tool")
            plans.push(plan)
        }
        Document.plans.items = plans
    }
    function unmapTools(plan) {
        for (var key = 0; key < plan.tools.rowCount(); ++key) plan.tools.setMapping(key, null)
    }
    function cardsOf(page) {
        var found = []
        for (var i = 0; find(cardNames[page] + i); ++i) found.push(find(cardNames[page] + i))
        return found
    }

    function test_only_the_page_shown_has_cards_data() {
        return [{ tag: "file setup", page: "estimate" }, { tag: "plan setup", page: "millingJobSetup" },
                { tag: "summary", page: "summaryRun" }]
    }
    function test_only_the_page_shown_has_cards(data) {
        listBoards(2)
        for (var page in cardNames) compare(cardsOf(page).length, 0, page + " hidden behind the home screen")
        win.navigation.setCurrentPage(data.page)
        tryVerify(function() { return cardsOf(data.page).length === 2 }, 5000, "a card per plan")
        compare(cardsOf(data.page)[1].plan, plans[1])
        for (page in cardNames) if (page !== data.page) compare(cardsOf(page).length, 0, page + " not shown")
        // A plan listed while the page shows gets its card there.
        plans.push(TestSupport.newPlan("OGerberPlan"))
        Document.plans.items = plans
        tryVerify(function() { return cardsOf(data.page).length === 3 }, 5000, "the new plan's card")
        win.navigation.setCurrentPage("home")
        tryVerify(function() { return cardsOf(data.page).length === 0 }, 5000, "the cards go with the page")
    }

    // FILE SETUP is complete while a plan has a tool, PLAN SETUP while a plan
    // is listed, shown or not.
    function test_check_marks_follow_the_plans_while_their_pages_are_hidden_data() {
        return [{ tag: "home", page: "home" }, { tag: "summary", page: "summaryRun" },
                { tag: "file setup", page: "estimate" }, { tag: "plan setup", page: "millingJobSetup" }]
    }
    function test_check_marks_follow_the_plans_while_their_pages_are_hidden(data) {
        var navigation = win.navigation
        navigation.setCurrentPage(data.page)
        verify(!navigation.estimateComplete, "no plans")
        verify(!navigation.millingJobSetupComplete, "no plans")
        listBoards(2)
        tryVerify(function() { return navigation.estimateComplete }, 5000, "the boards have tools")
        tryVerify(function() { return navigation.millingJobSetupComplete }, 5000, "the boards are listed")
        // One board without tools leaves the other.
        unmapTools(plans[0])
        verify(navigation.estimateComplete, "the second board keeps its tool")
        unmapTools(plans[1])
        tryVerify(function() { return !navigation.estimateComplete }, 5000, "no board has a tool")
        verify(navigation.millingJobSetupComplete)
        plans[1].tools.setMapping(2, OMillToolLibrary.toolForName("1/32\" Flat End Mill"))
        tryVerify(function() { return navigation.estimateComplete }, 5000, "a tool in the last slot counts")
        Document.plans.items = []
        tryVerify(function() { return !navigation.estimateComplete && !navigation.millingJobSetupComplete },
                  5000, "no plans again")
    }
}
