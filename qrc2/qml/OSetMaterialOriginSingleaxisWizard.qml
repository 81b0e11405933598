import QtQuick 2.11
import "Components"
import "MaterialRules.js" as Rules

// Sets the stock's edges (or the round stock's length and radius) from
// single-axis touch-offs. Each probe abandons a run still going.
OSetMaterialOriginWizard {
    id: wizard
    objectName: "setMaterialOriginSingleaxisWizard"
    title: qsTr("CONDUCTIVE SINGLE-AXIS STOCK PROBING")
    readonly property alias probes: probes
    readonly property bool probedXplus: probes.probedXplus
    readonly property bool probedXminus: probes.probedXminus
    readonly property bool probedYplus: probes.probedYplus
    readonly property bool probedYminus: probes.probedYminus
    readonly property real horizProbeDist: Rules.kMaxProbeDistance
    readonly property alias job: probes.job
    readonly property int noToolPage: 2

    startingPageIndex: ctx.tool ? 0 : noToolPage
    onAboutToShow: probes.reset()
    onRejected: stopRun()
    onCancelClicked: stopRun()
    onVisibleChanged: if (!visible) stopRun()
    // Closing during a run stops the machine; nothing is written.
    function stopRun() {
        if (!probes.running) return
        Mill.cancel()
        Mill.gcodeState.notice = qsTr("Single-axis probing was cancelled, so nothing was set.")
    }
    function usable(axis) {
        if (probes.running) return refuse(qsTr("A probe is still running; wait until it has stopped."))
        if (probes.missedAxis === axis)
            return refuse(qsTr("The last probe touched nothing, so there is no edge to set. Probe again."))
        return true
    }
    function setEdgeX() {
        if (!usable("X")) return false
        var s = stockInput("x", Rules.probeSide(probes.flags, "X"))
        if (!s) return false
        var left = probes.probedXplus
        return applyStock(Rules.singleAxisStock(s, "X", left), left ? qsTr("Stock X Left Edge set to ")
                                                               : rotary ? qsTr("Stock Length set to ") : qsTr("Stock X Right Edge set to "))
    }
    function setEdgeY() {
        if (!usable("Y")) return false
        var s = stockInput("y", Rules.probeSide(probes.flags, "Y"))
        if (!s) return false
        var front = probes.probedYplus
        return applyStock(Rules.singleAxisStock(s, "Y", front), front ? qsTr("Stock Y Front Edge set to ") : qsTr("Stock Y Back Edge set to "))
    }

    introText: qsTr("This tool allows you to probe any surface of your material to set its offset or dimensions as appropriate. ")
               + toolSentence + "\n\n"
               + (rotary ? qsTr("Make sure your stock is firmly clamped in the 4th Axis jaws and is also electrically conductive. ")
                         : conductivityText)
               + conductiveMetals
    setPageText: rotary
        ? qsTr("Use the jog controls to the right to move the tool. For cylindrical stock, you can set the length by ")
          + qsTr("positioning it to the right of the stock end, clicking Probe X-, and then Set Length. For diameter, ")
          + qsTr("position it directly above the center of your stock, click Probe Z-, and then Set Diameter.")
        : qsTr("Roughly position the tool along the axis you would like to probe using the jog menu to the right, within about 1\" of your material. ")
          + qsTr("Then click the corresponding probe button to locate the material edge using conductive probing. ")
          + qsTr("When the probe stops, click the corresponding Set button.\n\n")
          + qsTr("Finally retract the probe using the jog controls, and repeat along the other axis as necessary.")
    edgeChoicesVisible: false
    setXText: rotary ? qsTr("Set Length") : qsTr("Set X Edge")
    setYText: qsTr("Set Y Edge")
    setYVisible: true
    setYEnabled: !rotary
    setXAction: function() { return wizard.setEdgeX() }
    setYAction: function() { return wizard.setEdgeY() }
    setZAction: function() { return wizard.usable("Z") && wizard.setStockZ() }
    probeContent: OSingleAxisProbes {
        id: probes
        abandonPrevious: true
        toolOffsetValid: wizard.toolOffsetValid
        onMessage: problem ? wizard.refuse(text) : wizard.report(text)
    }

    OWizardPage {
        objectName: "noToolPage"
        buttons: wizard.cancelButton
        OLocationWizard.PageText {
            objectName: "noToolText"
            text: wizard.noToolText
        }
    }
}
