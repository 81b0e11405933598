import QtQuick 2.11
import "Components"
import "ProbingRules.js" as ProbingRules
import "MaterialRules.js" as Rules

// The frame of the plan and stock location wizards: no routine behind them,
// each Set button acts on the plan or the stock from the tool's position.
// Start and Next go to the next page, Back to the previous one.
OWizard {
    id: wizard
    modal: false
    width: controlScreen ? 700 : 514

    property bool controlScreen: false
    readonly property var mpos: ctx.gcode.mpos
    readonly property var fixturingOffset: Mill.millSetup.fixturingOffset
    readonly property var stock: Document.stock
    readonly property real toolRadius: ctx.tool ? ctx.tool.shankRadius : 0
    readonly property bool toolKnown: !!ctx.gcode.tool
    readonly property bool toolOffsetValid: !!ctx.gcode.toolOffset && ctx.gcode.toolOffset.valid
    property var resultOffset: null
    property string resultText: ""
    // Shown in red: why a button did nothing.
    property string refusalText: ""

    readonly property bool unitsInMM: Settings.unitsInMM
    readonly property string unit: ProbingRules.unit(unitsInMM)
    function displayValue(mm) { return ProbingRules.displayValue(mm, unitsInMM) }
    function shown(mm) { return displayValue(mm) + unit }
    readonly property string toolSentence: ProbingRules.toolSentence(ctx.tool, unitsInMM)
    readonly property string conductivityText: qsTr("Make sure your stock is making direct contact with the T-slot bed or spoilboard and is also electrically conductive. ")
    readonly property string conductiveMetals: qsTr("Aluminum, brass, copper, and most steels are conductive.")
    // Where the INSTALL TOOL button is for a user who has this wizard open.
    readonly property string noToolText: qsTr("Tool needed before probing - please install a tool with INSTALL TOOL ")
        + (controlScreen ? qsTr("on the control screen.") : qsTr("on the Material Setup tab."))

    onStartClicked: nextPage()
    onNextClicked: nextPage()
    onBackClicked: previousPage()
    onCancelClicked: close()
    onAboutToShow: {
        resultText = ""
        refusalText = ""
    }

    function refuse(text) {
        resultText = ""
        refusalText = text
        return false
    }
    function report(text) {
        refusalText = ""
        resultText = text
    }
    // The edge relative to the fixturing origin on an axis ("x", "y"): the
    // tool centre corrected by the side that touched; false (and the reason
    // shown) while the position is not known.
    function probed(axis, side) {
        var centre = mpos ? mpos[axis] : NaN
        if (!Rules.isNumber(centre) || !Rules.isNumber(fixturingOffset[axis]))
            return refuse(qsTr("The machine position is not known, so nothing was set."))
        return Rules.corrected(centre - fixturingOffset[axis], side, toolRadius)
    }
    // The tool tip's height above the touch-off surface, or false.
    function tipHeight() {
        if (!toolOffsetValid) return refuse(qsTr("The tool length is not known, so nothing was set. Install the tool first."))
        if (!mpos || !Rules.isNumber(mpos.z))
            return refuse(qsTr("The machine position is not known, so nothing was set."))
        return mpos.z + ctx.gcode.toolOffset.value
    }

    // Vectors are values: read, change, write back.
    function setComponent(object, name, axis, value) {
        var v = object[name]
        v[axis] = value
        object[name] = v
    }
    // Writes the stock values a rule computed; false (and the reason shown)
    // when the rule refused.
    function applyStock(outcome, label) {
        if (outcome.error) return refuse(outcome.error)
        outcome.writes.forEach(function(w) {
            if (w.what === "offsetX") setComponent(stock.placement, "offset", "x", w.value)
            else if (w.what === "offsetY") setComponent(stock.placement, "offset", "y", w.value)
            else if (w.what === "width") setComponent(stock, "size", "x", w.value)
            else if (w.what === "depth") setComponent(stock, "size", "y", w.value)
            // As typed: a sheet found at another thickness is a block.
            else if (w.what === "thickness") stock.thickness = w.value
            else if (w.what === "radius") setComponent(Document.cylindricalStock, "size", "x", w.value)
            else if (w.what === "length") {
                setComponent(Document.cylindricalStock, "size", "y", w.value)
                setComponent(stock, "size", "x", w.value)
            }
        })
        resultOffset = outcome.shown
        report(label + displayValue(outcome.shown) + unit)
        return true
    }

    // As wide as the wizard even on the pages not showing, whose width is 0:
    // wrapped at 0 they would be one word a line and stretch the dialog.
    component PageText: OText {
        width: wizard.availableWidth
        wrapMode: Text.WordWrap
        font: theme.descriptionText
    }
    component ResultLines: Column {
        width: wizard.availableWidth
        OText {
            objectName: "resultText"
            width: parent.width
            visible: text !== ""
            text: wizard.resultText
            color: theme.offsetGreenLight
            wrapMode: Text.WordWrap
        }
        OText {
            objectName: "refusalText"
            width: parent.width
            visible: text !== ""
            text: wizard.refusalText
            color: theme.ourRed
            wrapMode: Text.WordWrap
        }
    }
}
