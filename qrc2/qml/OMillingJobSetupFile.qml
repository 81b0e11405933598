import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// One plan on the plan setup panel: its placement and its messages.
OFileView {
    id: card
    property var plan: null
    readonly property bool isValid: placePlan.isValid

    OMillingJobSetupPlacePlan {
        id: placePlan
        plan: card.plan
        expanded: true
        Layout.fillWidth: true
    }
    OPlanWarnings { plan: card.plan; Layout.fillWidth: true }
}
