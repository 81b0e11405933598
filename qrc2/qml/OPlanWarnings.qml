import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "JobSetupRules.js" as Rules

// WARNINGS, or CANNOT BE MILLED with a Failure: the plan's messages, most
// severe first.
OCardView {
    id: card
    objectName: "planWarnings"
    property var plan: null
    readonly property var messages: plan ? plan.messages : null
    readonly property var ordered: messages ? Rules.messagesInOrder({
        failures: messages.failures, problems: messages.problems,
        warnings: messages.warnings, tips: messages.tips }) : []

    title: Rules.messagesTitle(messages)
    isWarnings: true
    alwaysExpanded: true
    visible: ordered.length > 0

    Repeater {
        objectName: "planMessages"
        model: card.ordered
        delegate: OPlanMessageEntry {
            objectName: "planMessage_" + index
            item: modelData
            Layout.fillWidth: true
        }
    }
}
