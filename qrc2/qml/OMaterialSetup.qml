import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "Components"

// MATERIAL SETUP: the tool and material size cards, the fixtures and the
// stock's placement. The tab is complete when the size and the offsets are.
OTabPanel {
    id: panel
    objectName: "materialSetupPanel"
    title: qsTr("MATERIAL SETUP")
    comment: qsTr("Input the size of your material, and configure its placement in the machine.")
    helpPage: "../help/MaterialSetupHelpPage.html"

    property var stateMachine: null
    property bool aaxison: false
    property bool setupIsCNC: false
    property bool setupIsCompact: false
    property bool experimentalFeaturesOn: false
    property bool cncBracketInUse: false
    property real cncBracketX: 0
    property real cncBracketY: 0
    property var stepChangeDialog: null
    property var probingPalette: null
    readonly property alias fixtures: fixtures
    readonly property alias placement: placement

    signal bedSwapRequested(bool toFixturing, bool toPCB)
    signal lBracketRemoved()

    readonly property bool complete: isComplete()
    function isComplete() { return material.isValid() && placement.isValid() }

    OMillingJobSetupToolLocation {
        id: toolLocation
        width: parent.width
        expanded: false
    }
    OEstimateMaterial {
        id: material
        width: parent.width
        onNextClicked: {
            expanded = false
            fixtures.expanded = true
        }
    }
    OMaterialFixturingCNC {
        id: fixtures
        width: parent.width
        expanded: false
        stateMachine: panel.stateMachine
        aaxison: panel.aaxison
        setupIsCNC: panel.setupIsCNC
        setupIsCompact: panel.setupIsCompact
        experimentalFeaturesOn: panel.experimentalFeaturesOn
        cncBracketInUse: panel.cncBracketInUse
        cncBracketX: panel.cncBracketX
        cncBracketY: panel.cncBracketY
        stepChangeDialog: panel.stepChangeDialog
        onBedSwapRequested: panel.bedSwapRequested(toFixturing, toPCB)
        onLBracketRemoved: panel.lBracketRemoved()
        onNextClicked: {
            expanded = false
            placement.expanded = true
        }
    }
    // The stock's offset from the fixturing origin.
    Item {
        objectName: "offsetIllustration"
        visible: !panel.aaxison
        width: parent.width
        height: 120
        Rectangle {
            id: bed
            anchors.centerIn: parent
            width: 260; height: 110
            color: "transparent"
            border.color: theme.descriptionTextColor
        }
        Rectangle {
            x: bed.x + 70; y: bed.y + 20
            width: 150; height: 60
            color: theme.toneLightBlue
            opacity: 0.6
        }
        Rectangle { x: bed.x; y: bed.y + 80; width: 70; height: 2; color: theme.offsetGreenLight }
        Rectangle { x: bed.x + 70; y: bed.y + 80; width: 2; height: 30; color: theme.offsetGreenLight }
        OText { x: bed.x + 28; y: bed.y + 84; text: "X"; color: theme.offsetGreenLight }
        OText { x: bed.x + 76; y: bed.y + 86; text: "Y"; color: theme.offsetGreenLight }
    }
    OMaterialPlacement {
        id: placement
        width: parent.width
        stateMachine: panel.stateMachine
        aaxison: panel.aaxison
        probingPalette: panel.probingPalette
        stepChangeDialog: panel.stepChangeDialog
    }
    RowLayout {
        width: parent.width
        OBackLeftButton { objectName: "materialSetupBack"; onClicked: panel.backClicked() }
        Item { Layout.fillWidth: true }
        ONextRightButton {
            objectName: "materialSetupNext"
            enabled: panel.complete
            onClicked: panel.nextClicked()
        }
    }
}
