import QtQuick 2.11
import "Components"
import "MaterialRules.js" as Rules

// Places a plan (`wizplan`) from single-axis touch-offs: each Set button
// corrects the tool centre by the side the last probe touched with.
OSetOriginWizard {
    id: wizard
    objectName: "setOriginSingleaxisWizard"
    title: qsTr("CONDUCTIVE SINGLE AXIS PROBING")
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

    function setFromProbe(axis) {
        var upper = axis.toUpperCase()
        if (probes.running) return refuse(qsTr("A probe is still running; wait until it has stopped."))
        if (probes.missedAxis === upper)
            return refuse(qsTr("The last probe touched nothing, so there is no edge to set. Probe again."))
        if (axis === "z") return setPlanZ()
        return setPlanXY(axis, Rules.probeSide(probes.flags, upper))
    }

    // The second page of the manual wizard, with probing instead of radios.
    introText: qsTr("Single-axis probing allows you to align your plan along each axis of your stock or part. ")
               + toolSentence + "\n\n" + conductivityText + conductiveMetals
    introExtra: controlScreen ? null : animation
    setPageText: qsTr("Roughly position the tool along the axis you would like to probe using the jog menu to the right, within about 1\" of your material. ")
                 + qsTr("Then click the corresponding probe button to locate the material edge using conductive probing. ")
                 + qsTr("When the probe stops, click the corresponding Set Zero button.\n\n")
                 + qsTr("Finally retract the probe using the jog controls, and repeat along the other axis as necessary.")
    edgeChoicesVisible: false
    setXAction: function() { return wizard.setFromProbe("x") }
    setYAction: function() { return wizard.setFromProbe("y") }
    setZAction: function() { return wizard.setFromProbe("z") }
    probeContent: OSingleAxisProbes {
        id: probes
        toolOffsetValid: wizard.toolOffsetValid
        onMessage: problem ? wizard.refuse(text) : wizard.report(text)
    }

    Component {
        id: animation
        OProbeAnimation {}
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
