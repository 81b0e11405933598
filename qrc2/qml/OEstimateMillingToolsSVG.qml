import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import QtQuick.Window 2.11
import Zentraloq 1.0
import "Components"
import "Components/EditRules.js" as Edits
import "PlanSettingsRules.js" as Rules

// The tools of the selected plan and, for the plans whose G-code the system
// generates, their settings and the button that generates it.
OCardView {
    id: card
    objectName: "estimateMillingTools"
    title: qsTr("MILLING TOOLS")
    expanded: true
    enabled: true

    property var plan: null
    property var tools: null
    // The main window's pages this card opens (absent where it is hosted
    // on its own).
    property var toolLibraryPage: null
    property var advancedSvgDialog: null
    property var gcodeSaveDialog: null
    property bool developmentBuild: ZentraloqVersion.indexOf("dev") >= 0

    signal planSetupRequested()
    onPlanChanged: facingKind = isCCAM ? plan.facingTypeAsInt : -1
    // The facing kind as a number, which has no signal of its own.
    property int facingKind: -1
    Connections {
        target: card.isCCAM ? card.plan : null
        function onFacingTypeChanged() { card.facingKind = card.plan.facingTypeAsInt }
    }

    readonly property string planKind: Rules.planKind(Rules.className(plan))
    readonly property bool isSVG: planKind === "svg"
    readonly property bool isText: planKind === "text"
    readonly property bool isPCB: planKind === "pcb"
    readonly property bool isSTL: planKind === "stl"
    readonly property bool isCCAM: planKind === "ccam"
    readonly property bool isGenerated: planKind !== ""
    readonly property int camType: isCCAM ? Number(plan.conversationalCAMType) : -1
    readonly property bool isFacing: camType === OConversationalCAMPlan.FACING
    readonly property bool isHole: camType === OConversationalCAMPlan.HOLE_USING_HELIXING
    readonly property bool isPocket: camType === OConversationalCAMPlan.RECTANGULAR_POCKET
    readonly property var stock: Document.stock ? Document.stock : null
    readonly property real stockThickness: stock ? stock.size.z : 0
    readonly property real stockOffsetZ: stock ? stock.placement.offset.z : 0
    readonly property bool cylindricalStock: !!Mill.millSetup.isUsingCylindricalStock

    // Re-read whenever a row's tool changes.
    property int rowRevision: 0
    readonly property var firstRowTool: { rowRevision; return toolOfRow(0) }
    readonly property bool valid: { rowRevision; return anyRowHasTool() }
    readonly property real firstToolRadius: valid && firstRowTool ? firstRowTool.maxCuttingRadius : 0.01
    summary: firstRowTool ? firstRowTool.name : qsTr("Not selected")
    // A field of this card shows what the plan does not hold yet: until
    // the edit ends, the plan's program is not shown as generated.
    readonly property bool hasEditUnderWay: Edits.editUnderWay(Window.activeFocusItem, card)
    readonly property bool outOfDate: isGenerated && (plan.needsGCodeRegenerated || hasEditUnderWay)

    function toolOfRow(row) {
        var item = toolRows.itemAt(row)
        return item ? item.tool : null
    }
    function anyRowHasTool() {
        for (var i = 0; i < toolRows.count; ++i)
            if (toolOfRow(i)) return true
        return false
    }
    function setToolsFromAtc() {
        for (var i = 0; i < toolRows.count; ++i) {
            var slot = Rules.atcSlotOfLabel(toolRows.itemAt(i).label)
            if (slot >= 0 && Mill.isAtcToolValid(slot)) toolRows.itemAt(i).pick(Mill.getAtcTool(slot))
        }
    }
    // Edits still being typed go into the plan before it plans.
    // Fields of other plan kinds have no target and write nothing.
    function generateNow() {
        var fields = [rotationField, scaleField]
        var sections = [svgSection, dimensionsSection, stlSection]
        sections.forEach(function(section) {
            if (section.item) fields = fields.concat(section.item.editedFields())
        })
        fields.forEach(function(field) { if (field) field.updateTarget() })
        plan.generateGcodeNow()
    }
    // Lengths of a component of a vector property, in the field's unit.
    function lengthShown(field, mm) {
        return field.inches ? field.roundTo(mm / 25.4, field.decimals) : field.roundTo(mm, field.decimals)
    }
    function lengthStored(field, shown) { return field.inches ? field.roundTo(shown * 25.4, 2) : shown }
    function withComponent(vector, component, value) {
        var v = { x: vector.x, y: vector.y, z: vector.z }
        v[component] = value
        return OGadgetFactory.newVec3(v.x, v.y, v.z)
    }

    // A labelled switch that follows its plan value; a click hands the new
    // state on and lets the switch follow the value again.
    component PlanSwitch: RowLayout {
        id: switchRow
        property alias label: switchLabel.text
        property alias switchObjectName: toggle.objectName
        property bool value: false
        signal switched(bool on)
        Layout.fillWidth: true
        OText { id: switchLabel; Layout.fillWidth: true }
        OSwitch {
            id: toggle
            checked: switchRow.value
            onToggled: {
                switchRow.switched(checked)
                checked = Qt.binding(function() { return switchRow.value })
            }
        }
    }

    // 1. The STL notice.
    OText {
        objectName: "stlNotice"
        visible: card.isSTL
        text: qsTr("NEW! STL support now lets you generate tool-paths from loaded STLs files. ")
              + qsTr("Due to complexity and variability in STL files, generation time can be quite long or ")
              + qsTr("may create undesired tool-paths.")
        color: theme.warningColor
        font: theme.descriptionText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    // 2. One row per tool key.
    OText { text: qsTr("Select your milling tool(s)."); font: theme.descriptionText; color: theme.descriptionTextColor }
    Repeater {
        id: toolRows
        model: card.tools
        onItemAdded: card.rowRevision++
        onItemRemoved: card.rowRevision++
        delegate: ColumnLayout {
            id: row
            objectName: "toolRow_" + index
            Layout.fillWidth: true
            spacing: 4
            readonly property var tool: model.tool
            readonly property var key: model.key
            readonly property string label: Rules.toolRowLabel(model.display, model.optional, card.isSTL,
                                                              qsTr(" (optional)"), index)
            // Probes are no milling tools: the choices leave them out.
            readonly property var choices: OMillToolLibrary.millingToolModel
            // Read again whenever the library changes.
            readonly property int toolIndex: OMillToolLibrary.count >= 0 && tool ? choices.indexOf(tool) : choices.noneRow()
            property var chosenTool: null
            onToolChanged: card.rowRevision++

            function pick(newTool) {
                var index = newTool ? choices.indexOf(newTool) : choices.noneRow()
                combo.currentIndex = index
                combo.activated(index)
            }

            OText { visible: row.label !== ""; text: row.label; font: theme.descriptionText }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                OComboBox {
                    id: combo
                    objectName: "toolCombo_" + index
                    Layout.fillWidth: true
                    model: row.choices
                    textRole: "display"
                    Component.onCompleted: currentIndex = Qt.binding(function() { return row.toolIndex })
                    onActivated: {
                        row.chosenTool = row.choices.get(index)
                        currentIndex = Qt.binding(function() { return row.toolIndex })
                        mapLater.start()
                        rebindLater.start()
                    }
                    // The plan may re-sort its tools on the write, so it waits
                    // until the list view is done; the combo box then follows
                    // what the plan finally holds.
                    Timer {
                        id: mapLater
                        interval: 0
                        onTriggered: if (card.tools) card.tools.setMapping(row.key, row.chosenTool)
                    }
                    Timer {
                        id: rebindLater
                        interval: 50
                        onTriggered: combo.currentIndex = Qt.binding(function() { return row.toolIndex })
                    }
                }
                ODialogButton {
                    objectName: "toolLibraryButton_" + index
                    implicitWidth: 48
                    implicitHeight: 48
                    iconSource: "../images/Settings_Icon.svg"
                    iconSourceSize: Qt.size(24, 24)
                    OToolTip { visible: parent.hovered; text: qsTr("Tool Library"); delay: 750; timeout: 5000 }
                    onClicked: {
                        if (!card.toolLibraryPage) return
                        card.toolLibraryPage.targetCombo = combo
                        // On this slot's own tool, which CONFIRM then keeps
                        // in the slot, not on the last tool chosen anywhere.
                        if (row.tool) card.toolLibraryPage.select(row.tool)
                        card.toolLibraryPage.visible = true
                    }
                }
                ODialogButton {
                    objectName: "toolRemoveButton_" + index
                    implicitWidth: 48
                    implicitHeight: 48
                    iconSource: "../images/trash-white-18dp.svg"
                    iconSourceSize: Qt.size(24, 24)
                    OToolTip { visible: parent.hovered; text: qsTr("Remove Tool"); delay: 750; timeout: 5000 }
                    onClicked: row.pick(null)
                }
            }
        }
    }

    // 3. Development builds: the tools in the tool changer.
    ODialogButton {
        objectName: "setToolsFromAtc"
        visible: card.developmentBuild
        text: qsTr("set tools from current ATC")
        Layout.fillWidth: true
        onClicked: card.setToolsFromAtc()
    }

    // 4. Toolpath choice.
    OText {
        visible: card.isSVG || card.isPCB || card.isSTL
        text: qsTr("TOOLPATHS")
        font: theme.sectionTitle
        Layout.topMargin: 8
    }
    OText {
        visible: card.isSVG || card.isPCB || card.isSTL
        text: card.isSVG ? qsTr("Select engraving or cutout tool paths to mill.")
                         : card.isPCB ? qsTr("Select PCB features to mill.") : qsTr("Select toolpath options.")
        font: theme.descriptionText
        color: theme.descriptionTextColor
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    // 5. Circuit boards.
    Loader {
        id: pcbSection
        active: card.isPCB
        visible: active
        Layout.fillWidth: true
        sourceComponent: ColumnLayout {
            objectName: "pcbSettings"
            spacing: 8
            RowLayout {
                spacing: 12
                OText { text: qsTr("Side to mill: ") }
                ORadioButton {
                    objectName: "sideTop"
                    text: qsTr("Top")
                    checked: !!card.stock && !card.stock.placement.anchorRight
                    onClicked: card.stock.placement.anchorRight = false
                }
                ORadioButton {
                    objectName: "sideBottom"
                    text: qsTr("Bottom")
                    checked: !!card.stock && card.stock.placement.anchorRight
                    onClicked: card.stock.placement.anchorRight = true
                }
            }
            PlanSwitch {
                switchObjectName: "cutTraces"
                label: qsTr("Traces")
                value: !!(card.isPCB && card.plan.cutTraces)
                onSwitched: card.plan.setCutTraces(on)
            }
            PlanSwitch {
                switchObjectName: "cutHoles"
                label: qsTr("Holes")
                value: !!(card.isPCB && card.plan.cutHoles)
                onSwitched: card.plan.setCutHoles(on)
            }
            PlanSwitch {
                switchObjectName: "cutOutline"
                label: qsTr("Outline")
                value: !!(card.isPCB && card.plan.cutOutline)
                onSwitched: card.plan.setCutOutline(on)
            }
            OSizeField {
                id: traceDepthField
                objectName: "traceDepth"
                title: qsTr("Trace Depth")
                target: card.isPCB ? card.plan : null
                propertyName: "traceDepth"
                isCustomPropertyName: "hasCustomTraceDepth"
                positiveOnly: true
                hasError: card.isPCB && Rules.depthExceedsStock(shownValue, card.stockThickness)
            }
            OText {
                objectName: "traceDepthError"
                visible: traceDepthField.hasError
                text: qsTr("Trace Depth must be less than Material thickness.")
                color: theme.warningColor
                font: theme.descriptionText
            }
            OSizeField {
                objectName: "traceClearance"
                title: qsTr("Trace Clearance \u2265")
                target: card.isPCB ? card.plan : null
                propertyName: "traceClearance"
                isCustomPropertyName: "hasCustomTraceClearance"
                positiveOnly: true
            }
            PlanSwitch {
                switchObjectName: "useDetailToolEverywhere"
                label: qsTr("Use Detail Tool Everywhere")
                value: !!(card.isPCB && card.plan.useDetailToolEverywhere)
                onSwitched: card.plan.useDetailToolEverywhere = !card.plan.useDetailToolEverywhere
            }
        }
    }

    // 6. SVG drawings.
    Loader {
        id: svgSection
        active: card.isSVG
        visible: active
        Layout.fillWidth: true
        sourceComponent: ColumnLayout {
            id: svgSettings
            objectName: "svgSettings"
            spacing: 8
            readonly property bool advanced: !!(card.isSVG && card.plan.useAdvancedSVGHandlingRoutine)
            readonly property bool placementsUsable: advanced && !card.cylindricalStock
            PlanSwitch {
                switchObjectName: "cutEngraving"
                label: qsTr("Engraving")
                value: !!(card.isSVG && card.plan.cutEngraving)
                onSwitched: card.plan.cutEngraving = !card.plan.cutEngraving
            }
            PlanSwitch {
                switchObjectName: "cutCutout"
                label: qsTr("Cutout")
                enabled: !card.cylindricalStock
                value: !!(card.isSVG && card.plan.cutCutout && !card.cylindricalStock)
                onSwitched: card.plan.cutCutout = !card.plan.cutCutout
            }
            OSizeField {
                id: svgEngravingDepthField
                objectName: "svgEngravingDepth"
                title: qsTr("Engraving Depth")
                target: card.isSVG ? card.plan : null
                propertyName: "engravingDepth"
                positiveOnly: true
                enabled: !!(card.isSVG && card.plan.cutEngraving)
            }
            RowLayout {
                visible: !svgSettings.advanced
                spacing: 8
                OText { text: qsTr("Invert") }
                OComboBox {
                    objectName: "invertMode"
                    model: [qsTr("No"), qsTr("Yes, within cutout"), qsTr("Yes, everywhere")]
                    currentIndex: card.isSVG ? (card.plan.invertMode || 0) : 0
                    onActivated: card.plan.setInvertMode(index)
                    Layout.preferredWidth: 220
                }
            }
            RowLayout {
                visible: !svgSettings.advanced
                spacing: 8
                OText { text: qsTr("Cutout placement") }
                OComboBox {
                    objectName: "cutoutPlacement"
                    enabled: !card.cylindricalStock
                    model: [qsTr("Outside"), qsTr("Center"), qsTr("Inside")]
                    currentIndex: card.isSVG ? (card.plan.cutoutPlacement || 0) : 0
                    onActivated: card.plan.setCutoutPlacement(index)
                    Layout.preferredWidth: 220
                }
            }
            RowLayout {
                spacing: 8
                OText { text: qsTr("Scale from") }
                OComboBox {
                    objectName: "scaleFrom"
                    model: [qsTr("Document contents"), qsTr("Document bounds")]
                    currentIndex: card.isSVG && card.plan.useViewport ? 1 : 0
                    onActivated: card.plan.setUseViewport(index === 1)
                    Layout.preferredWidth: 220
                }
            }
            OCardView {
                objectName: "advancedSvgCard"
                title: qsTr("ADVANCED SVG")
                alwaysExpanded: true
                Layout.fillWidth: true
                PlanSwitch {
                    switchObjectName: "useAdvancedSvg"
                    label: qsTr("Use Advanced SVG Handling")
                    value: !!(card.isSVG && card.plan.useAdvancedSVGHandlingRoutine)
                    onSwitched: card.plan.useAdvancedSVGHandlingRoutine = !card.plan.useAdvancedSVGHandlingRoutine
                }
                RowLayout {
                    spacing: 8
                    OText { text: qsTr("Outer cutout placement") }
                    OComboBox {
                        objectName: "outerCutoutPlacement"
                        enabled: svgSettings.placementsUsable
                        model: [qsTr("Outside"), qsTr("Center"), qsTr("Inside")]
                        currentIndex: card.isSVG ? (card.plan.outerCutoutPlacement || 0) : 0
                        onActivated: card.plan.setOuterCutoutPlacement(index)
                        Layout.preferredWidth: 160
                    }
                }
                RowLayout {
                    spacing: 8
                    OText { text: qsTr("Inner cutout placement") }
                    OComboBox {
                        objectName: "innerCutoutPlacement"
                        enabled: svgSettings.placementsUsable
                        model: [qsTr("Outside"), qsTr("Center"), qsTr("Inside")]
                        currentIndex: card.isSVG ? (card.plan.innerCutoutPlacement || 0) : 0
                        onActivated: card.plan.setInnerCutoutPlacement(index)
                        Layout.preferredWidth: 160
                    }
                }
                ODialogButton {
                    objectName: "advancedSvgHowTo"
                    text: qsTr("HOW TO FORMAT YOUR FILE")
                    implicitWidth: 358
                    implicitHeight: 48
                    onClicked: if (card.advancedSvgDialog) card.advancedSvgDialog.open()
                }
            }
            // The fields whose edits go into the plan before it plans.
            function editedFields() {
                return [svgEngravingDepthField]
            }
        }
    }

    // 7. Conversational operations and text.
    Loader {
        id: dimensionsSection
        active: card.isCCAM || card.isText
        visible: active
        Layout.fillWidth: true
        sourceComponent: ColumnLayout {
            objectName: "dimensionsSettings"
            spacing: 8
            OText {
                objectName: "dimensionsTitle"
                text: [qsTr("FACING DIMENSIONS"), qsTr("HOLE DIMENSIONS"), qsTr("RECTANGULAR POCKET DIMENSIONS"),
                       qsTr("SLOT DIMENSIONS"), qsTr("TEXT PROPERTIES"), qsTr("CAM DIMENSIONS")][
                          Rules.dimensionsTitleIndex(card.planKind, card.camType)]
                font: theme.sectionTitle
            }
            // Why the operation cannot be cut on this stock.
            OText {
                objectName: "camStockRefusal"
                readonly property string refusal: card.isCCAM && card.plan && card.plan.stockRefusal
                                                  ? card.plan.stockRefusal : ""
                visible: refusal !== ""
                text: refusal
                color: theme.warningColor
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            // Facing.
            OSizeField {
                id: facingDepthField
                objectName: "facingDepth"
                visible: card.isFacing
                title: qsTr("Facing Depth")
                target: card.isFacing ? card.plan : null
                propertyName: "facingDepth"
                positiveOnly: true
                hasError: card.isFacing && Rules.depthExceedsStock(shownValue, card.stockThickness)
            }
            OText {
                objectName: "facingDepthError"
                visible: facingDepthField.hasError
                text: qsTr("Facing Depth must be less than Material thickness.")
                color: theme.warningColor
                font: theme.descriptionText
            }
            OSizeField {
                id: leadInField
                objectName: "facingLeadIn"
                readonly property bool applies: card.isFacing && card.facingKind === 1
                visible: applies
                title: qsTr("Lead-In Distance")
                target: applies ? card.plan : null
                propertyName: "facingLeadIn"
                positiveOnly: true
            }
            OSizeField {
                id: leadOutField
                objectName: "facingLeadOut"
                visible: leadInField.applies
                title: qsTr("Lead-Out Distance")
                target: leadInField.applies ? card.plan : null
                propertyName: "facingLeadOut"
                positiveOnly: true
            }

            // Hole.
            OSizeField {
                id: holeDiameterField
                objectName: "holeDiameter"
                visible: card.isHole
                title: qsTr("Hole Diameter")
                target: card.isHole ? card.plan : null
                propertyName: "holeRadius"
                positiveOnly: true
                extraDisplayMultiplier: 2
            }
            OText {
                objectName: "holeDiameterWarning"
                visible: card.isHole && Rules.holeTooSmall(holeDiameterField.shownValue, card.firstToolRadius)
                text: qsTr("Warning: Hole Diameter too small compared to tool diameter. Milling may fail.")
                color: theme.warningColor
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            OSizeField {
                id: holeDepthField
                objectName: "holeDepth"
                visible: card.isHole
                title: qsTr("Hole Depth")
                target: card.isHole ? card.plan : null
                propertyName: "holeDepth"
                positiveOnly: true
            }
            OText {
                objectName: "holeDepthWarning"
                visible: card.isHole
                         && Rules.depthReachesBed(holeDepthField.shownValue, card.stockThickness, card.stockOffsetZ)
                text: qsTr("Hole Depth greater than Material thickness plus offset may cause collision with bed.")
                color: theme.warningColor
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            ODialogButton {
                objectName: "holeDepthToStock"
                visible: card.isHole
                text: qsTr("SET DEPTH TO STOCK THICKNESS")
                implicitWidth: 280
                implicitHeight: 48
                onClicked: holeDepthField.assign(card.stockThickness)
            }

            // Rectangular pocket.
            OSizeField {
                id: pocketXField
                objectName: "pocketXDimension"
                visible: card.isPocket
                title: qsTr("Pocket X Size")
                target: card.isPocket ? card.plan : null
                propertyName: "pocketXDimension"
                positiveOnly: true
            }
            OSizeField {
                id: pocketYField
                objectName: "pocketYDimension"
                visible: card.isPocket
                title: qsTr("Pocket Y Size")
                target: card.isPocket ? card.plan : null
                propertyName: "pocketYDimension"
                positiveOnly: true
            }
            OSizeField {
                id: pocketDepthField
                objectName: "pocketDepth"
                visible: card.isPocket
                title: qsTr("Pocket Depth")
                target: card.isPocket ? card.plan : null
                propertyName: "pocketDepth"
                positiveOnly: true
            }
            OText {
                objectName: "pocketDepthWarning"
                visible: card.isPocket
                         && Rules.depthReachesBed(pocketDepthField.shownValue, card.stockThickness, card.stockOffsetZ)
                text: qsTr("Pocket Depth greater than Material thickness plus offset may cause collision with bed.")
                color: theme.warningColor
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            ODialogButton {
                objectName: "pocketDepthToStock"
                visible: card.isPocket
                text: qsTr("SET DEPTH TO STOCK THICKNESS")
                implicitWidth: 280
                implicitHeight: 48
                onClicked: pocketDepthField.assign(card.stockThickness)
            }
            PlanSwitch {
                switchObjectName: "pocketUndercuts"
                visible: card.isPocket
                label: qsTr("Use Undercuts")
                value: !!(card.isPocket && card.plan.generatePocketUndercuts)
                onSwitched: card.plan.generatePocketUndercuts = !card.plan.generatePocketUndercuts
            }

            // Text.
            RowLayout {
                visible: card.isText
                spacing: 8
                OText { text: qsTr("String") }
                OTextField {
                    objectName: "textString"
                    readonly property bool editPending: card.isText && text !== card.plan.text
                    text: card.isText ? card.plan.text : ""
                    Layout.fillWidth: true
                    onActiveFocusChanged: if (activeFocus) selectAll()
                    onEditingFinished: if (card.plan.text !== text) card.plan.text = text
                }
            }
            OSizeField {
                id: fontSizeField
                objectName: "fontSize"
                visible: card.isText
                title: qsTr("Font Size")
                target: card.isText ? card.plan : null
                propertyName: "fontSize"
                noConversion: true
                showUnitText: false
                positiveOnly: true
            }
            RowLayout {
                visible: card.isText
                spacing: 8
                OText { text: qsTr("Font") }
                OComboBox {
                    id: fontCombo
                    objectName: "fontFamily"
                    editable: true
                    focusPolicy: Qt.StrongFocus
                    model: Qt.fontFamilies()
                    Layout.fillWidth: true
                    delegate: ItemDelegate {
                        width: fontCombo.width
                        highlighted: fontCombo.highlightedIndex === index
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: modelData
                            font.family: modelData
                            font.pixelSize: 14
                            color: theme.defaultTextColor
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle { color: highlighted ? theme.toneLighterGray : theme.toneMediumGray }
                    }
                    // A stored family this system lacks stays as typed text.
                    Component.onCompleted: showPlanFamily()
                    function showPlanFamily() {
                        if (!card.isText) return
                        var index = find(card.plan.fontFamily)
                        currentIndex = index
                        if (index < 0) editText = card.plan.fontFamily
                    }
                    onActivated: card.plan.fontFamily = textAt(index)
                    onAccepted: {
                        var index = find(editText)
                        if (index >= 0) card.plan.fontFamily = textAt(index)
                    }
                }
            }
            OSizeField {
                id: textEngravingDepthField
                objectName: "textEngravingDepth"
                visible: card.isText
                title: qsTr("Engraving Depth")
                target: card.isText ? card.plan : null
                propertyName: "engravingDepth"
                positiveOnly: true
            }
            OText {
                objectName: "textEngravingDepthWarning"
                visible: card.isText
                         && Rules.depthReachesBed(textEngravingDepthField.shownValue, card.stockThickness, card.stockOffsetZ)
                text: qsTr("Engraving Depth greater than Material thickness plus offset may cause collision with bed.")
                color: theme.warningColor
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            OText {
                objectName: "planSetupLink"
                visible: card.isText || (card.isCCAM && card.camType !== OConversationalCAMPlan.FACING)
                text: qsTr("You can set the location of your CAM feature in the <a href='fake_link'><font color='#bbf'>Plan Setup</font></a> panel.")
                textFormat: Text.RichText
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                onLinkActivated: card.planSetupRequested()
            }
            // The fields whose edits go into the plan before it plans.
            function editedFields() {
                return [textEngravingDepthField, fontSizeField, pocketDepthField, pocketYField, pocketXField,
                        holeDepthField, holeDiameterField, facingDepthField, leadInField, leadOutField]
            }
            Connections {
                target: card
                function onPlanChanged() { fontCombo.showPlanFamily() }
            }
        }
    }

    // 8. STL reliefs.
    Loader {
        id: stlSection
        active: card.isSTL
        visible: active
        Layout.fillWidth: true
        sourceComponent: ColumnLayout {
            objectName: "stlSettings"
            spacing: 8
            PlanSwitch {
                switchObjectName: "doRoughing"
                visible: card.developmentBuild
                label: qsTr("Clearing")
                value: !!(card.isSTL && card.plan.doRoughing)
                onSwitched: card.plan.doRoughing = !card.plan.doRoughing
            }
            PlanSwitch {
                switchObjectName: "doFinishing"
                visible: card.developmentBuild
                label: qsTr("Contouring")
                value: !!(card.isSTL && card.plan.doFinishing)
                onSwitched: card.plan.doFinishing = !card.plan.doFinishing
            }
            OSizeField {
                id: stepDownField
                objectName: "stepDown"
                visible: card.isSTL
                title: qsTr("Clearing Step-Down")
                target: card.isSTL ? card.plan : null
                propertyName: "stepDown"
                positiveOnly: true
                enabled: !!(card.isSTL && card.plan.doRoughing)
            }
            OText {
                objectName: "stepDownWarning"
                visible: card.isSTL && Rules.smallStepDown(stepDownField.shownValue)
                text: qsTr("Warning: Small step-down may lead to long CAM generation delay")
                color: theme.warningColor
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            OSizeField {
                id: stepOverField
                objectName: "stepOver"
                readonly property bool applies: card.isSTL && card.developmentBuild
                visible: applies
                title: qsTr("Contouring Step-Over")
                target: applies ? card.plan : null
                propertyName: "stepOver"
                noConversion: true
                unitText: qsTr("%  ")
                decimals: 0
                validatorDecimals: 1
                validatorMin: 1
                validatorMax: 100
                displayConverter: function(raw) { return Rules.percentShown(raw, 0) }
                rawConverter: function(shown) { return Rules.percentStored(shown) }
                enabled: !!(card.isSTL && card.plan.doFinishing)
            }
            OText {
                objectName: "stepOverWarning"
                visible: stepOverField.applies && Rules.smallStepOver(stepOverField.shownValue)
                text: qsTr("Warning: Small step-over may lead to long CAM generation delay")
                color: theme.warningColor
                font: theme.descriptionText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                OText { text: qsTr("Milling Type") }
                ORadioButton {
                    objectName: "climbMilling"
                    text: qsTr("Climb")
                    checked: !!(card.isSTL && card.plan.millingType)
                    onClicked: card.plan.millingType = true
                }
                ORadioButton {
                    objectName: "conventionalMilling"
                    text: qsTr("Conventional")
                    checked: !!(card.isSTL && !card.plan.millingType)
                    onClicked: card.plan.millingType = false
                }
            }
            RowLayout {
                objectName: "contouringDirection"
                visible: card.developmentBuild
                spacing: 12
                OText { text: qsTr("Contouring Direction") }
                ORadioButton {
                    objectName: "finishingAlongX"
                    text: qsTr("X")
                    checked: !!(card.isSTL && card.plan.finishingAlongX)
                    onClicked: card.plan.finishingAlongX = true
                }
                ORadioButton {
                    objectName: "finishingAlongY"
                    text: qsTr("Y")
                    checked: !!(card.isSTL && !card.plan.finishingAlongX)
                    onClicked: card.plan.finishingAlongX = false
                }
            }
            Repeater {
                id: offsetFields
                model: [{ name: "xOffset", title: qsTr("X Offset"), component: "x" },
                        { name: "yOffset", title: qsTr("Y Offset"), component: "y" },
                        { name: "zOffset", title: qsTr("Z Offset"), component: "z" }]
                delegate: OSizeField {
                    id: offsetField
                    objectName: modelData.name
                    title: modelData.title
                    target: card.isSTL ? card.plan : null
                    propertyName: "offsets"
                    displayConverter: function(raw) { return card.lengthShown(offsetField, raw ? raw[modelData.component] : 0) }
                    rawConverter: function(shown) {
                        return card.withComponent(card.plan.offsets, modelData.component, card.lengthStored(offsetField, shown))
                    }
                }
            }
            Repeater {
                id: rotationFields
                model: [{ name: "xRotation", title: qsTr("X Rotation"), component: "x" },
                        { name: "yRotation", title: qsTr("Y Rotation"), component: "y" },
                        { name: "zRotation", title: qsTr("Z Rotation"), component: "z" }]
                delegate: OSizeField {
                    id: rotationField_
                    objectName: modelData.name
                    title: modelData.title
                    target: card.isSTL ? card.plan : null
                    propertyName: "rotations"
                    unitText: qsTr("°")
                    noConversion: true
                    invertSign: true
                    validatorMin: -360
                    validatorMax: 360
                    displayConverter: function(raw) {
                        return -rotationField_.roundTo(raw ? raw[modelData.component] : 0, rotationField_.decimals)
                    }
                    rawConverter: function(shown) { return card.withComponent(card.plan.rotations, modelData.component, -shown) }
                }
            }
            // The fields whose edits go into the plan before it plans.
            function editedFields() {
                return [stepOverField, stepDownField, offsetFields.itemAt(0), offsetFields.itemAt(1),
                        rotationFields.itemAt(0), rotationFields.itemAt(1), rotationFields.itemAt(2)]
            }
        }
    }

    // 9. Rotation of boards, drawings and text.
    OSizeField {
        id: rotationField
        objectName: "rotationDegrees"
        readonly property bool applies: card.isSVG || card.isPCB || card.isText
        visible: applies
        title: qsTr("Rotation")
        target: applies ? card.plan : null
        propertyName: "rotationDegrees"
        unitText: qsTr("°")
        noConversion: true
        invertSign: true
        validatorMin: -360
        validatorMax: 360
    }

    // 10. Scale of drawings, text and reliefs, in percent.
    OSizeField {
        id: scaleField
        objectName: "scale"
        readonly property bool applies: card.isSVG || card.isText || card.isSTL
        visible: applies
        title: qsTr("Scale")
        target: applies ? card.plan : null
        propertyName: "scale"
        unitText: qsTr("%")
        noConversion: true
        positiveOnly: true
        decimals: 2
        validatorDecimals: 2
        validatorMax: 9999.99
        displayConverter: function(raw) { return Rules.percentShown(raw, 2) }
        rawConverter: function(shown) { return Rules.percentStored(shown) }
    }

    // 11. Generation.
    ODialogButton {
        objectName: "generateGcodeNow"
        visible: card.isGenerated
        text: qsTr("GENERATE GCODE NOW")
        implicitWidth: 280
        implicitHeight: 48
        buttonBackgroundColor: card.outOfDate ? "#993333" : theme.secondaryButtonColor
        onClicked: card.generateNow()
    }
    // 12. A failed run says why instead.
    OText {
        objectName: "generationProgress"
        readonly property string failure: card.isGenerated ? card.plan.planningFailure : ""
        visible: card.isGenerated && !card.outOfDate
        text: Rules.generationStatusText(card.isGenerated ? card.plan.progress : 0, failure)
        enabledTextColor: failure ? theme.warningColor : theme.defaultTextColor
        font: theme.descriptionText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    // 13. Development builds.
    ODialogButton {
        objectName: "outputPlanGcode"
        visible: card.isGenerated && card.developmentBuild
        text: qsTr("DEBUG: output plan GCode")
        onClicked: {
            if (!card.gcodeSaveDialog) return
            card.gcodeSaveDialog.outputplan = card.plan
            card.gcodeSaveDialog.open()
        }
    }
}
