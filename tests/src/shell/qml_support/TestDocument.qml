import QtQuick 2.11

// The document as the shell uses it: a plan list model (role "item")
// answering count and get(row), and a record of what the shell asked of it.
QtObject {
    property ListModel plans: ListModel {
        property var items: []
        onItemsChanged: {
            clear()
            for (var i = 0; i < items.length; ++i) append({ item: items[i] })
        }
        function get(row) { return items[row] }
    }
    property int stepSize: 2
    // The stock the pages read: this stand-in, or a real one a test sets.
    property var stock: standInStock
    property QtObject standInStock: QtObject {
        property var size: ({ x: 100, y: 80, z: 10 })
        property QtObject placement: QtObject {
            property var offset: ({ x: 0, y: 0, z: 0 })
            property bool anchorRight: false
            property bool anchorBack: false
            property bool anchorCenterYZ: false
        }
    }
    property QtObject cylindricalStock: QtObject { property var size: ({ x: 6.35, y: 50.8 }) }
    property var imported: []
    property var useProjectStockCalls: []
    property var saved: []
    // What the layer dialog and the palette asked for, in order: "import",
    // "remove" with the plan, and the conversational calls; importPlan's
    // answer is importSucceeds.
    property var planCalls: []
    property bool importSucceeds: true
    // How long importPlan takes, as a large board's read does: the events
    // but user input run meanwhile.
    property int importTakesMs: 0
    signal needsCompanionFilesForPlan(var plan)
    signal needsWorkspaceResetConfirmed(url planUrl)
    signal planFatalLoadError(string description)
    signal planFatalSaveError(string description)

    function importFile(url) { imported = imported.concat([String(url)]); return null }
    function removePlan(plan) {
        planCalls = planCalls.concat([{ call: "remove", plan: plan }])
        plans.items = plans.items.filter(function(p) { return p !== plan })
    }
    function importPlan(plan) {
        planCalls = planCalls.concat([{ call: "import", plan: plan }])
        if (importTakesMs > 0) TestSupport.workInBackground(importTakesMs)
        if (importSucceeds) plans.items = plans.items.concat([plan])
        return importSucceeds
    }
    function importConversationalCAMPlan(type, facingType) {
        planCalls = planCalls.concat([{ call: "conversational", type: type, facingType: facingType }])
        return null
    }
    function setUseProjectStock(use) { useProjectStockCalls = useProjectStockCalls.concat([use]) }
    function save(url) { saved = saved.concat([String(url)]) }
    function reset() {
        plans.items = []
        imported = []
        useProjectStockCalls = []
        saved = []
        planCalls = []
        importSucceeds = true
        importTakesMs = 0
        stepSize = 2
    }
}
