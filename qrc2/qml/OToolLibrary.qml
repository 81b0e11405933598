import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import Qt.labs.platform 1.1 as Platform
import Zentraloq 1.0
import "Components"

// Browse every tool; create, copy, edit and remove custom tools with their
// speeds and feeds; import and export tool files; confirm a plan's tool.
Rectangle {
    id: page
    objectName: "toolLibrary"

    property string title: qsTr("TOOL LIBRARY")
    property url helpPage: Qt.resolvedUrl("../help/ToolLibraryHelpPage.html")
    property var selectedTool: null
    readonly property bool isCustom: selectedTool ? selectedTool.isCustom : false
    readonly property bool isEndmill: selectedTool ? selectedTool.group === OMillTool.Endmill : false
    readonly property bool isEngraving: selectedTool ? selectedTool.group === OMillTool.Engraving : false
    readonly property bool isProbe: selectedTool ? selectedTool.group === OMillTool.Probe : false
    property var targetCombo: null

    // Re-read the parameters when the library reports a change for this tool.
    property int paramsRevision: 0
    readonly property var params: { paramsRevision; return selectedTool ? OMillingParameterLibrary.getProperties(Mill.millSetup.millVersion, selectedTool) : undefined }
    readonly property var defaultParams: { paramsRevision; return selectedTool ? OMillingParameterLibrary.getDefaultProperties(Mill.millSetup.millVersion, selectedTool) : undefined }
    readonly property var clampedParams: params !== undefined ? OMillingParameterLibrary.clamp(params) : undefined
    readonly property bool geometryError: isCustom && (selectedTool.diameterOutOfBounds || selectedTool.taperAngleOutOfBounds
                                                        || (isEndmill && selectedTool.fluteLengthOutOfBounds))
    // A speed or feed typed outside the bounds the plans use waits here,
    // unsaved, until the user keeps or drops it: { field, key, value }.
    property var pendingParam: null
    onSelectedToolChanged: {
        pendingParam = null
        rememberConfirmed(selectedTool)
    }
    // Each custom tool shown since the page opened or last confirmed, as it
    // was then: closing with the close button puts it back, so that only
    // confirmed edits are kept.
    property var confirmedTools: []
    onVisibleChanged: if (visible) beginEditing()
    // The fields of the tool that show why they refuse a value.
    readonly property var refusingFields: editFields()
        .filter(function(f) { return f.visible && f.enabled && f.shownRefusal !== "" })
    // Nothing is confirmed while a field refuses its value or a value waits.
    readonly property bool canConfirm: selectedTool !== null && refusingFields.length === 0 && pendingParam === null

    signal helpRequested(url fileUrl)

    function launch() { visible = true }
    function close() {
        discardEdits()
        visible = false
    }

    function beginEditing() {
        confirmedTools = []
        rememberConfirmed(selectedTool)
    }
    function rememberConfirmed(tool) {
        if (!tool || !tool.isCustom || confirmedTools.some(function(c) { return c.tool === tool })) return
        var version = Mill.millSetup.millVersion
        confirmedTools.push({
            tool: tool, name: tool.name, group: tool.group, diameter: tool.diameter,
            taperAngleDegrees: tool.taperAngleDegrees, fluteLength: tool.fluteLength, fluteCount: tool.fluteCount,
            profile: tool.profileRows(),
            ownParams: OMillingParameterLibrary.hasNonDefaultProperties(tool),
            params: OMillingParameterLibrary.getProperties(version, tool)
        })
    }
    // Puts back every tool edited since the page opened or last confirmed;
    // a tool removed meanwhile stays removed.
    function discardEdits() {
        pendingParam = null
        confirmedTools.forEach(function(c) {
            var tool = c.tool
            if (!tool || OMillToolLibrary.indexOf(tool) < 0) return
            tool.setGroup(c.group)
            tool.setDiameter(c.diameter)
            tool.setTaperAngleDegrees(c.taperAngleDegrees)
            tool.setFluteLength(c.fluteLength)
            tool.setFluteCount(c.fluteCount)
            tool.setName(c.name)
            tool.restoreProfileRows(c.profile)
            if (c.ownParams) OMillingParameterLibrary.setPropertiesForAllMillVersions(tool, c.params)
            else if (OMillingParameterLibrary.hasNonDefaultProperties(tool)) OMillingParameterLibrary.clearPropertiesForAllMillVersions(tool)
        })
        editFields().forEach(function(f) { if (f.discardTyped) f.discardTyped() })
        if (selectedTool) nameField.text = Qt.binding(function() { return page.selectedTool ? page.selectedTool.name : "" })
        beginEditing()
    }
    function editFields() {
        return [diameterField, taperField, fluteLengthField, fluteCountField, feedField,
                plungeField, spindleField, stepoverField, passDepthField, rampField]
    }

    function select(tool) {
        selectedTool = tool
        toolList.currentIndex = OMillToolLibrary.noNullModel.indexOf(tool)
    }
    function forceCommitEdits() {
        var fields = [nameField, diameterField.textField, taperField.textField, fluteLengthField.textField,
                      fluteCountField.textField, feedField.textField, plungeField.textField, spindleField.textField,
                      passDepthField.textField, stepoverField.textField, rampField.textField]
        fields.forEach(function(f) { if (f.enabled && f.visible && f.activeFocus) f.editingFinished() })
    }
    function editSelectedTool(change) {
        change(selectedTool)
        toolList.currentIndex = OMillToolLibrary.noNullModel.indexOf(selectedTool)
    }
    // Stores the edited record for every machine model (custom tools only).
    function storeParam(key, value) {
        if (!isCustom) return
        var record = params
        record[key] = value
        OMillingParameterLibrary.setPropertiesForAllMillVersions(selectedTool, record)
    }
    // An edited speed or feed: stored at once within the bounds the plans
    // use, else held until kept.
    function editParam(field, key, value) {
        if (!isCustom) return
        if (pendingParam && pendingParam.key === key) pendingParam = null
        // The shown value read back (a percentage divided) is no edit.
        if (Math.abs(value - paramValue(key)) <= 1e-9 * Math.abs(value)) return
        if (clampedParam(key, value) !== value) {
            pendingParam = { field: field, key: key, value: value }
            return
        }
        storeParam(key, value)
    }
    // The value the plans would use for the key; params itself is left as it is.
    function clampedParam(key, value) {
        var record = OMillingParameterLibrary.getProperties(Mill.millSetup.millVersion, selectedTool)
        record[key] = value
        return OMillingParameterLibrary.clamp(record)[key]
    }
    function keepPendingParam() {
        var pending = pendingParam
        pendingParam = null
        storeParam(pending.key, pending.value)
    }
    // What the check beside CONFIRM says of a held value.
    function pendingParamText() {
        if (!pendingParam) return ""
        var f = pendingParam.field
        function shown(v) { return f.formatShown(f.displayConverter(v * f.factor)) + " " + f.unitText.trim() }
        return qsTr("%1 %2 is outside normal bounds: plans use %3. Keep it?")
            .arg(f.title).arg(shown(pendingParam.value)).arg(shown(clampedParam(pendingParam.key, pendingParam.value)))
    }
    function paramValue(key) {
        if (pendingParam && pendingParam.key === key) return pendingParam.value
        if (params !== undefined && params[key] > 0) return params[key]
        return defaultParams !== undefined ? defaultParams[key] : 0
    }
    function paramHasError(key) {
        return params !== undefined && clampedParams[key] !== params[key]
    }
    function addTool() {
        if (isCustom) forceCommitEdits()
        select(OMillToolLibrary.addCustomTool())
        nameField.forceActiveFocus()
    }
    function removeTool() {
        var row = toolList.currentIndex
        OMillToolLibrary.removeCustomTool(selectedTool)
        var count = OMillToolLibrary.noNullModel.rowCount()
        select(OMillToolLibrary.noNullModel.get(Math.min(row, count - 1)))
    }
    function copyTool() {
        var record = params
        var copy = OMillToolLibrary.copyTool(selectedTool)
        // Stored before it is selected: the copy is remembered with them.
        OMillingParameterLibrary.setPropertiesForAllMillVersions(copy, record)
        select(copy)
        nameField.forceActiveFocus()
    }
    function confirm() {
        // A text still being typed counts: refused, it keeps the page open.
        if (isCustom) forceCommitEdits()
        if (!canConfirm) return
        // The row in the caller's own choices; a tool it does not offer
        // (a probe for a plan) changes nothing.
        var index = targetCombo ? targetCombo.model.indexOf(selectedTool) : -1
        if (index >= 0) {
            targetCombo.currentIndex = index
            targetCombo.activated(index)
        }
        beginEditing()
        visible = false
    }
    function importOrExport(fileUrl, importing) {
        var done = importing ? OMillToolLibrary.importCustomTools(fileUrl) : OMillToolLibrary.exportCustomTools(fileUrl)
        fileProblem.text = done ? "" : OMillToolLibrary.toolFileProblem
    }

    width: 1126
    height: 720
    radius: 6
    color: theme.dialogColor
    visible: false

    Component.onCompleted: selectedTool = OMillToolLibrary.noNullModel.get(toolList.currentIndex)

    Connections {
        target: OMillingParameterLibrary
        function onChangedPropertiesForTool(tool) { if (tool === page.selectedTool) page.paramsRevision++ }
    }

    // Swallows clicks that would reach the view behind.
    MouseArea { anchors.fill: parent }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ColumnLayout {
            Layout.preferredWidth: 400
            Layout.fillHeight: true
            OText { text: page.title; font: theme.title }
            ListView {
                id: toolList
                objectName: "toolList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: OMillToolLibrary.noNullModel
                highlightMoveDuration: 333
                highlight: Rectangle { color: theme.buttonSelectedColor }
                section.property: "section"
                section.criteria: ViewSection.FullString
                section.delegate: OText { text: section; font: theme.sectionTitle; color: theme.descriptionTextColor }
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    objectName: model.item ? "toolRow_" + model.item.name : ""
                    width: toolList.width
                    height: 36
                    contentItem: OText {
                        text: model.item && model.item.name !== "" ? model.item.name : "[No name]"
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: null
                    onClicked: {
                        if (page.isCustom) page.forceCommitEdits()
                        page.select(OMillToolLibrary.noNullModel.get(index))
                    }
                }
            }
            RowLayout {
                ODialogButton { objectName: "toolAdd"; text: qsTr("ADD"); onClicked: page.addTool() }
                ODialogButton { objectName: "toolRemove"; text: qsTr("REMOVE"); enabled: page.isCustom; onClicked: page.removeTool() }
                ODialogButton { objectName: "toolCopy"; text: qsTr("COPY"); enabled: page.isEndmill || page.isEngraving; onClicked: page.copyTool() }
            }
            RowLayout {
                ODialogButton {
                    objectName: "toolImport"
                    text: qsTr("IMPORT")
                    onClicked: { toolFileDialog.importing = true; toolFileDialog.open() }
                }
                ODialogButton {
                    objectName: "toolExport"
                    text: qsTr("EXPORT")
                    onClicked: { toolFileDialog.importing = false; toolFileDialog.open() }
                }
                Item { Layout.fillWidth: true }
                ONextButton { objectName: "toolConfirm"; text: qsTr("CONFIRM"); enabled: page.canConfirm; onClicked: page.confirm() }
            }
            // A value outside normal bounds is kept only when the user says so.
            ColumnLayout {
                objectName: "toolValueCheck"
                visible: page.pendingParam !== null
                Layout.fillWidth: true
                OText {
                    objectName: "toolValueCheckText"
                    text: page.pendingParamText()
                    color: theme.warningColor
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                RowLayout {
                    Item { Layout.fillWidth: true }
                    ODialogButton { objectName: "toolValueUndo"; text: qsTr("UNDO"); onClicked: page.pendingParam = null }
                    ODialogButton { objectName: "toolValueKeep"; text: qsTr("KEEP"); onClicked: page.keepPendingParam() }
                }
            }
            OText {
                objectName: "toolRefusalNote"
                visible: page.refusingFields.length > 0
                text: qsTr("Correct the values marked in red to confirm.")
                color: theme.warningColor
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            OText {
                id: fileProblem
                objectName: "toolFileProblem"
                visible: text !== ""
                color: theme.warningColor
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 438
            Layout.fillHeight: true
            enabled: page.selectedTool !== null
            OText { text: page.selectedTool ? qsTr("EDIT TOOL") : qsTr("NO TOOL SELECTED"); font: theme.title }
            Flickable {
                id: editFlick
                objectName: "toolEditFlick"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentHeight: editColumn.implicitHeight
                ScrollBar.vertical: ScrollBar {}
                // Fades tell that more fields lie above or below.
                Rectangle {
                    parent: editFlick
                    z: 1
                    visible: !editFlick.atYBeginning
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 24
                    gradient: Gradient {
                        GradientStop { position: 0; color: theme.dialogColor }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                Rectangle {
                    parent: editFlick
                    z: 1
                    visible: !editFlick.atYEnd
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 24
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: theme.dialogColor }
                    }
                }
                ColumnLayout {
                    id: editColumn
                    width: editFlick.width
                    spacing: 8
                    RowLayout {
                        OText { text: qsTr("Name"); Layout.preferredWidth: 180 }
                        OTextField {
                            id: nameField
                            objectName: "toolName"
                            enabled: page.isCustom
                            Layout.fillWidth: true
                            text: page.selectedTool ? page.selectedTool.name : ""
                            onEditingFinished: if (page.isCustom) page.editSelectedTool(function(t) { t.setName(text) })
                        }
                    }
                    RowLayout {
                        enabled: page.isCustom
                        OText { text: qsTr("Type"); Layout.preferredWidth: 180 }
                        ORadioButton {
                            objectName: "typeEndmill"
                            text: qsTr("Flat End Mill")
                            checked: page.isEndmill
                            onClicked: { page.editSelectedTool(function(t) { t.setGroup(OMillTool.Endmill) }); checked = Qt.binding(function() { return page.isEndmill }) }
                        }
                        ORadioButton {
                            objectName: "typeEngraving"
                            text: qsTr("Engraving Bit")
                            checked: page.isEngraving
                            onClicked: { page.editSelectedTool(function(t) { t.setGroup(OMillTool.Engraving) }); checked = Qt.binding(function() { return page.isEngraving }) }
                        }
                    }
                    OSizeField {
                        id: diameterField
                        objectName: "toolDiameter"
                        enabled: page.isCustom
                        title: page.isEngraving ? qsTr("Point Diameter (p)") : qsTr("Diameter (d)")
                        target: page.selectedTool
                        propertyName: page.isProbe ? "shankRadius" : "diameter"
                        extraDisplayMultiplier: page.isProbe ? 2 : 1
                        decimals: 3
                        positiveOnly: true
                        hasError: page.isCustom && page.selectedTool.diameterOutOfBounds
                    }
                    OSizeField {
                        id: taperField
                        objectName: "toolTaperAngle"
                        visible: page.isEngraving
                        enabled: page.isCustom
                        title: qsTr("Taper Angle (a)")
                        unitText: "°"
                        noConversion: true
                        target: page.selectedTool
                        propertyName: "taperAngleDegrees"
                        positiveOnly: true
                        hasError: page.isCustom && page.selectedTool.taperAngleOutOfBounds
                    }
                    OSizeField {
                        id: fluteLengthField
                        objectName: "toolFluteLength"
                        visible: !page.isEngraving
                        enabled: page.isCustom
                        title: qsTr("Flute Length (fl)")
                        target: page.selectedTool
                        propertyName: "fluteLength"
                        positiveOnly: true
                        hasError: page.isCustom && page.selectedTool.fluteLengthOutOfBounds
                    }
                    OSizeField {
                        id: fluteCountField
                        objectName: "toolFluteCount"
                        enabled: page.isCustom
                        title: qsTr("Number of Flutes")
                        showUnitText: false
                        noConversion: true
                        target: page.selectedTool
                        propertyName: "fluteCount"
                        positiveOnly: true
                        validatorMin: 1
                        validatorMax: 9
                        validatorDecimals: 0
                        refusesStoredValue: true
                    }
                    OText {
                        objectName: "geometryError"
                        visible: page.geometryError
                        text: qsTr("Can't generate matching tool geometry!")
                        color: theme.warningColor
                    }
                    OCardView {
                        objectName: "speedsAndFeedsCard"
                        title: qsTr("SPEEDS AND FEEDS")
                        expanded: true
                        enabled: page.isCustom
                        Layout.fillWidth: true
                        OText {
                            text: qsTr("Showing values for the ") + Mill.millSetup.millVersionString + ".\n"
                                  + qsTr("These values are used for locally created CAM.") + "\n"
                                  + qsTr("They do not affect imported GCode.")
                            font: theme.descriptionText
                            color: theme.descriptionTextColor
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                        ParamField { id: feedField; objectName: "feedRate"; key: "xy_feed_rate"; title: qsTr("Feed Rate"); perMinute: true; highest: Settings.unitsInMM ? 9999 : 999; places: 0 }
                        ParamField { id: plungeField; objectName: "plungeRate"; key: "z_feed_rate"; title: qsTr("Plunge Rate"); perMinute: true; highest: Settings.unitsInMM ? 9999 : 999; places: 2 }
                        ParamField { id: spindleField; objectName: "spindleSpeed"; key: "spindle_speed"; title: qsTr("Spindle Speed"); unit: "rpm"; noConversion: true; highest: 99999; places: 0 }
                        ParamField { id: stepoverField; objectName: "stepover"; key: "stepover"; title: qsTr("Stepover"); unit: "%  "; noConversion: true; factor: 100; lowest: 1; highest: 999.99; places: 1 }
                        ParamField { id: passDepthField; objectName: "passDepth"; key: "pass_depth"; title: qsTr("Pass Depth") }
                        ParamField { id: rampField; objectName: "rampAngle"; key: "ramp_angle"; title: qsTr("Ramp Angle"); unit: "°  "; noConversion: true; lowest: 0.1; highest: 90; places: 2 }
                        Repeater {
                            model: page.paramWarnings()
                            delegate: OText { text: modelData; color: theme.warningColor2; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                        }
                    }
                    OText {
                        visible: OMillToolLibrary.autosaveError
                        text: "Unable to autosave custom tools. You can save them manually using the Export... button."
                        color: theme.warningColor
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            RowLayout {
                Layout.alignment: Qt.AlignRight
                ODialogButton {
                    objectName: "toolLibraryHelp"
                    flat: true; buttonBorderWidth: 0
                    implicitWidth: 30; implicitHeight: 30
                    iconSource: "../images/question-circle-light.svg"; iconSourceSize: Qt.size(24, 24)
                    onClicked: page.helpRequested(page.helpPage)
                }
                ODialogButton {
                    objectName: "toolLibraryClose"
                    flat: true; buttonBorderWidth: 0
                    implicitWidth: 30; implicitHeight: 30
                    iconSource: "../images/Dialog_Close_Icon_Gray.svg"; iconSourceSize: Qt.size(24, 24)
                    onClicked: page.close()
                }
            }
            Image {
                objectName: "toolPicture"
                Layout.alignment: Qt.AlignHCenter
                source: page.isEngraving ? "../images/tools_engraving-bit.svg" : "../images/tools_flatendmill-bit.svg"
                sourceSize: page.isEngraving ? Qt.size(130, 240) : Qt.size(73, 234)
            }
            Item { Layout.fillHeight: true }
        }
    }

    // The warnings of the speeds and feeds, in the order of their fields.
    function paramWarnings() {
        if (params === undefined) return []
        var lines = []
        if (paramHasError("spindle_speed")) lines.push(qsTr("Warning: Spindle Speed outside accepted bounds"))
        else if (params.spindle_speed > 28000) lines.push(qsTr("Warning: Spindle Speed may be clamped to max supported by mill"))
        if (paramHasError("stepover")) lines.push(qsTr("Warning: Stepover outside normal bounds"))
        else if (params.stepover < 0.05) lines.push(qsTr("Warning: Small stepover may lead to long CAM generation delay"))
        if (paramHasError("pass_depth")) lines.push(qsTr("Warning: Pass Depth outside accepted bounds"))
        else if (params.pass_depth > 36) lines.push(qsTr("Warning: Pass Depth may be too large for tool"))
        if (paramHasError("ramp_angle")) lines.push(qsTr("Warning: Ramp Angle outside accepted bounds"))
        else if (params.ramp_angle > 2) lines.push(qsTr("Warning: This is an unusually large Ramp Angle for helixing operations."))
        return lines
    }

    // One number of the speeds and feeds: shows the stored (or default)
    // value and stores the edited record for every machine model.
    component ParamField: OSizeField {
        id: field
        property string key: ""
        property bool perMinute: false
        property string unit: ""
        property real factor: 1
        property real lowest: 0.001
        property real highest: 999.99
        property int places: 2
        target: QtObject {
            property real value: page.paramValue(field.key) * field.factor
        }
        propertyName: "value"
        hasError: page.paramHasError(key) || (!!page.pendingParam && page.pendingParam.key === key)
        unitText: unit !== "" ? unit : ((Settings.unitsInMM || noConversion ? "mm" : "in") + (perMinute ? "  / min" : ""))
        validatorMin: lowest
        validatorMax: highest
        validatorDecimals: places
        onEditingFinished: {
            var typed = target.value / factor
            target.value = Qt.binding(function() { return page.paramValue(field.key) * field.factor })
            page.editParam(field, key, typed)
        }
    }

    OFileDialog {
        id: toolFileDialog
        property bool importing: true
        title: importing ? "Import Custom Tools" : "Export Custom Tools"
        nameFilters: ["*.json"]
        fileMode: importing ? Platform.FileDialog.OpenFile : Platform.FileDialog.SaveFile
        defaultSuffix: "json"
        onAccepted: page.importOrExport(file, importing)
    }
}
