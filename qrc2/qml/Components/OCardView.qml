import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11

// A card: a header that folds the content declared inside it.
Button {
    id: card
    focusPolicy: Qt.NoFocus

    property string title: ""
    property font titleFont: theme.sectionTitle
    property color titleColor: theme.defaultTextColor
    property string summary: ""
    property font summaryFont: theme.descriptionText
    property color summaryColor: theme.descriptionTextColor
    property bool expanded: false
    property bool alwaysExpanded: false
    property bool topLevel: false
    property bool isFile: false
    property bool isWarnings: false
    property bool showSpinner: false
    property bool showAutoUpdateTag: false
    property url tabIconSource: ""
    property size tabIconSourceSize: Qt.size(24, 24)
    property bool tabIconAlwaysVisible: false
    property bool tabIconAlwaysHidden: false
    property url fileIconSource: ""
    property size fileIconSourceSize: Qt.size(24, 24)
    property bool fileIconVisible: false
    property bool isGenPlan: false
    property bool planGenIsDone: false
    // The generated plan's last run failed: this sentence says why.
    property string planGenFailure: ""
    property int topLevelSpacing: 8
    property int normalSpacing: 8
    default property alias content: contentColumn.data

    readonly property bool isExpanded: expanded || alwaysExpanded
    readonly property color frameColor: isWarnings ? theme.warningColor : (isFile ? theme.toneDarkBlue : theme.cardBgColor)

    signal tabIconClicked()
    signal nextClicked()

    function toggleFromHeader() {
        if (!alwaysExpanded) expanded = !expanded
        if (checkable) checked = !checked
    }

    padding: 0
    implicitWidth: 400
    implicitHeight: cardColumn.implicitHeight

    background: Rectangle {
        color: theme.cardBgColor
        radius: 4
        border.width: card.isFile || card.isWarnings ? 2 : 0
        border.color: card.frameColor
    }

    contentItem: ColumnLayout {
        id: cardColumn
        spacing: 0

        Rectangle {
            id: header
            objectName: "cardHeader"
            Layout.fillWidth: true
            implicitHeight: 48
            radius: 4
            color: card.isFile || card.isWarnings ? card.frameColor : "transparent"
            MouseArea {
                anchors.fill: parent
                onClicked: card.toggleFromHeader()
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: card.topLevel ? 0 : 12
                anchors.rightMargin: card.topLevel ? 0 : 8
                spacing: 8
                Image {
                    visible: card.fileIconVisible && card.fileIconSource != ""
                    source: card.fileIconSource
                    sourceSize: card.fileIconSourceSize
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.title
                    font: card.titleFont
                    color: card.titleColor
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                BusyIndicator {
                    visible: card.showSpinner
                    running: card.showSpinner
                    implicitWidth: 28
                    implicitHeight: 28
                }
                Text {
                    visible: card.showAutoUpdateTag
                    text: "Auto Updates"
                    font: theme.descriptionText
                    color: theme.descriptionTextColor
                }
                ODialogButton {
                    objectName: "gcodeButton"
                    visible: card.isGenPlan
                    flat: true
                    buttonBorderWidth: 0
                    implicitWidth: 36
                    implicitHeight: 36
                    readonly property bool failed: card.planGenIsDone && card.planGenFailure !== ""
                    iconSource: failed ? "../../images/brick-failed-icon.svg"
                                       : card.planGenIsDone ? "../../images/brick-solid-icon.svg"
                                                            : "../../images/brick-x-icon.svg"
                    readonly property string tip: failed ? card.planGenFailure
                                                         : card.planGenIsDone ? "GCode Generated" : "Generate/Update GCode"
                    OToolTip {
                        objectName: "gcodeButtonTip"
                        visible: parent.hovered
                        delay: 750
                        timeout: 5000
                        text: parent.tip
                    }
                    onClicked: plan.generateGcodeNow()
                }
                ODialogButton {
                    objectName: "tabIcon"
                    visible: card.tabIconSource != "" && !card.tabIconAlwaysHidden
                             && (card.isExpanded || card.tabIconAlwaysVisible)
                    flat: true
                    buttonBorderWidth: 0
                    implicitWidth: 36
                    implicitHeight: 36
                    iconSource: card.tabIconSource
                    iconSourceSize: card.tabIconSourceSize
                    onClicked: card.tabIconClicked()
                }
                Image {
                    objectName: "chevron"
                    visible: !card.alwaysExpanded
                    source: "../../images/chevron.svg"
                    rotation: card.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 100 } }
                }
            }
        }
        ODivider {
            Layout.fillWidth: true
            visible: !card.isFile && !card.isWarnings && (card.isExpanded || card.summary !== "")
        }
        Text {
            textFormat: Text.PlainText
            visible: !card.isExpanded && card.summary !== ""
            text: card.summary
            font: card.summaryFont
            color: card.summaryColor
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.margins: 12
        }
        ColumnLayout {
            id: contentColumn
            objectName: "cardContent"
            visible: card.isExpanded && children.length > 0
            spacing: card.topLevel ? card.topLevelSpacing : card.normalSpacing
            Layout.fillWidth: true
            Layout.margins: card.topLevel ? 0 : 12
        }
    }
}
