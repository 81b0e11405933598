import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// The card of one plan on the file setup panel, with the plan's tools and
// settings.
OFileView {
    id: card
    property var plan: null
    signal helpRequested(url fileUrl)
    signal planSetupRequested()

    planGenIsDone: !!plan && !plan.needsGCodeRegenerated && !millingTools.hasEditUnderWay

    OEstimateMillingToolsSVG {
        id: millingTools
        Layout.fillWidth: true
        plan: card.plan
        tools: card.plan ? card.plan.tools : null
        toolLibraryPage: typeof toolLibrary !== "undefined" ? toolLibrary : null
        advancedSvgDialog: typeof advSVGHowtoDialog !== "undefined" ? advSVGHowtoDialog : null
        gcodeSaveDialog: typeof saveGcodeDialog !== "undefined" ? saveGcodeDialog : null
        onPlanSetupRequested: card.planSetupRequested()
    }
}
