import QtQuick 2.11

// The document as the shell uses it: a plan list answering count and
// get(row), and a record of what the shell asked of it.
QtObject {
    property QtObject plans: QtObject {
        property var items: []
        readonly property int count: items.length
        function get(row) { return items[row] }
    }
    property int stepSize: 2
    property var imported: []
    property var useProjectStockCalls: []
    property var saved: []
    signal needsWorkspaceResetConfirmed(url planUrl)
    signal planFatalLoadError(string description)
    signal planFatalSaveError(string description)

    function importFile(url) { imported = imported.concat([String(url)]); return null }
    function removePlan(plan) { plans.items = plans.items.filter(function(p) { return p !== plan }) }
    function setUseProjectStock(use) { useProjectStockCalls = useProjectStockCalls.concat([use]) }
    function save(url) { saved = saved.concat([String(url)]) }
    function reset() {
        plans.items = []
        imported = []
        useProjectStockCalls = []
        saved = []
        stepSize = 2
    }
}
