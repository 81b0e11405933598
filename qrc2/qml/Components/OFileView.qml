import QtQuick 2.11
import QtQuick.Controls 2.4

// The card of one plan; `plan` comes from where the card is used.
OCardView {
    id: fileCard
    title: plan ? plan.name : ""
    topLevel: true
    expanded: true
    isFile: true
    fileIconVisible: true
    fileIconSource: "../../images/file.svg"
    tabIconSource: "../../images/menu.svg"
    isGenPlan: plan ? planIsGeneratedfunc(plan) : false
    planGenIsDone: plan ? !plan.needsGCodeRegenerated : false
    planGenFailure: plan && plan.planningFailure ? plan.planningFailure : ""

    property Menu planMenu: null

    onTabIconClicked: {
        if (!planMenu) planMenu = planMenuComponent.createObject(fileCard)
        planMenu.x = fileCard.width
        planMenu.y = 0
        planMenu.open()
    }

    Component {
        id: planMenuComponent
        Menu {
            MenuItem { text: "Refresh"; onTriggered: plan.load() }
            MenuItem {
                text: "Show"
                visible: !plan.visible
                height: visible ? implicitHeight : 0
                onTriggered: plan.visible = !plan.visible
            }
            MenuItem {
                text: "Hide"
                visible: plan.visible
                height: visible ? implicitHeight : 0
                onTriggered: plan.visible = !plan.visible
            }
            MenuItem { text: "Remove"; onTriggered: Document.removePlan(plan) }
        }
    }
}
