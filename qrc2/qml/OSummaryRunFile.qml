import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// One plan on the summary page: its summary and its messages.
OFileView {
    id: card
    property var plan: null

    OSummaryPlan { plan: card.plan; Layout.fillWidth: true }
    OPlanWarnings { plan: card.plan; Layout.fillWidth: true }
}
