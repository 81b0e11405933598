import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11
import "NumberEntryRules.js" as Entry

// The numeric input for lengths: shows target[propertyName] (millimetres) in
// the user's unit and writes edits back, in the current locale. It shows
// what the target holds: a text it refuses is replaced by the value in
// effect at once, with the reason below the field and the value it went
// back to, so that the shown number is not taken for the typed one.
FocusScope {
    id: root

    property string title: ""
    property alias value: field.text
    property alias unitText: unitLabel.text
    property alias textField: field
    property var target: null
    property string propertyName: ""
    property string isCustomPropertyName: ""
    property real defaultValue: 0
    property bool positiveOnly: false
    // A field left empty stores zero; otherwise it shows the stored value again.
    property bool emptyIsZero: true
    property bool noConversion: false
    property bool invertSign: false
    property real extraDisplayMultiplier: 1.0
    property bool hasError: false
    property color mainColor: theme.descriptionTextColor
    property bool noEdit: false
    property bool showUnitText: true
    // Why the last text typed was refused; empty once a value is taken or
    // the field is edited again.
    property string refusal: ""
    // With it, a stored value the field would refuse if typed (a count of
    // 0 from an older tool file) is shown with its reason as well.
    property bool refusesStoredValue: false
    readonly property string storedRefusal: {
        if (!refusesStoredValue || !target || propertyName === "") return ""
        var checked = checkTyped(formatShown(displayConverter(rawValue)))
        return checked.refusal !== undefined ? checked.refusal : ""
    }
    // The reason shown below the field.
    readonly property string shownRefusal: refusal !== "" ? refusal : storedRefusal
    // The line below the field: a refused text also says what the field
    // shows instead.
    readonly property string refusalLine: {
        if (refusal === "") return storedRefusal
        var unit = showUnitText ? unitLabel.text.replace(/\s+/g, " ").trim() : ""
        return refusal + " " + qsTr("The field went back to %1.").arg(effectText + (unit !== "" ? " " + unit : ""))
    }

    signal editingFinished()

    readonly property bool inches: !noConversion && typeof Settings !== "undefined" && !Settings.unitsInMM
    property int decimals: (inches || noConversion) ? 3 : 2
    // What the field takes when an edit is finished.
    property real validatorMin: positiveOnly ? 0.001 : -99.999
    property real validatorMax: inches ? 99.999 : 999.99
    property int validatorDecimals: decimals
    readonly property real sign: invertSign ? -1 : 1
    readonly property var locale: Qt.locale()

    // The nearest number of that many decimals (a product such as
    // 3.175 * 100 may land on the other side of a half).
    function roundTo(v, places) { return Number(Number(v).toFixed(places)) }

    // Target value (mm) to the number shown, and back. The shown number is
    // rounded once, after the multiplier: a radius of 3.175 shows as a
    // diameter of 6.35.
    property var displayConverter: function(raw) {
        return (inches ? raw / 25.4 : raw) * sign * extraDisplayMultiplier
    }
    property var rawConverter: function(shown) {
        if (inches) return roundTo(shown * 25.4 * sign / extraDisplayMultiplier, 2)
        return shown * sign / extraDisplayMultiplier
    }

    function targetValue() {
        if (!target || propertyName === "") return defaultValue
        var v = target[propertyName]
        return (v === undefined || v === null) ? defaultValue : v
    }
    // A plain number in the locale's notation, without trailing zeros.
    function formatShown(shown) {
        var plain = String(roundTo(shown, decimals))
        return plain.replace(".", locale.decimalPoint)
    }
    // The stored value (0 without one).
    readonly property real rawValue: {
        var v = watchedValue
        return (v === undefined || v === null || isNaN(v)) ? 0 : v
    }
    function displayedText() { return formatShown(displayConverter(targetValue())) }
    // The text of the value in effect, as refresh() last showed it.
    property string effectText: ""
    // What the field shows is not yet in effect: an edit is under way.
    // It ends when the field is left, as on Return.
    readonly property bool editPending: field.text !== effectText
    // The number the field shows, as the target stores it: the one being
    // typed where leaving would take it, else the stored one. Warnings
    // follow it, so that they speak of what the field shows.
    readonly property real shownValue: {
        // The stored value first: made, it refreshes the text.
        var stored = rawValue
        if (!editPending) return stored
        var typed = checkTyped(field.text)
        var v = typed.value === undefined ? undefined : rawConverter(typed.value)
        return typeof v === "number" ? v : stored
    }
    // Shows the value in effect; a focused field keeps all of it selected.
    function refresh() {
        var shown = displayedText()
        effectText = shown
        if (field.text === shown) return
        field.text = shown
        if (field.activeFocus) field.selectAll()
    }
    // The typed text as { value } or { refusal }. A field left empty
    // stores zero where it may.
    function checkTyped(text) {
        if (String(text).trim() === "" && emptyIsZero && !positiveOnly) return { value: 0 }
        return Entry.parseTyped(text, {
            decimalPoint: locale.decimalPoint, negativeSign: locale.negativeSign, decimals: validatorDecimals,
            min: validatorMin, max: validatorMax, positiveOnly: positiveOnly
        })
    }

    function writeValue() {
        if (!target || propertyName === "") return
        if (field.text === displayedText()) return
        var typed = checkTyped(field.text)
        if (typed.refusal !== undefined) {
            refusal = typed.refusal
            refresh()
            return
        }
        refusal = ""
        if (isCustomPropertyName !== "") target[isCustomPropertyName] = true
        target[propertyName] = rawConverter(typed.value)
        refresh()
    }

    // Pushes an edit still being typed into the target.
    function updateTarget() { writeValue() }
    // Drops a text being typed or refused: the field shows the target again.
    function discardTyped() {
        refusal = ""
        refresh()
        field.text = effectText
    }
    // Stores a value chosen elsewhere (a button) and shows it: it takes the
    // place of an edit being typed, also when the target held it already.
    function assign(raw) {
        refusal = ""
        target[propertyName] = raw
        refresh()
    }

    // What the field shows follows the target, also while it has focus:
    // an edit not yet finished gives way to a value set elsewhere.
    readonly property var watchedValue: target && propertyName !== "" ? target[propertyName] : undefined
    onWatchedValueChanged: refresh()
    onInchesChanged: refresh()
    onDecimalsChanged: refresh()
    onDisplayConverterChanged: refresh()
    onExtraDisplayMultiplierChanged: refresh()
    onInvertSignChanged: refresh()
    Component.onCompleted: refresh()

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 4
        RowLayout {
            id: row
            spacing: 8
            OText {
                visible: root.title !== ""
                text: root.title
            }
            OTextField {
                id: field
                focus: true
                readOnly: root.noEdit
                borderColor: root.hasError || root.shownRefusal !== "" ? theme.warningColor : root.mainColor
                // Every key goes in as typed; the finished text is checked.
                onActiveFocusChanged: if (activeFocus) selectAll()
                onTextEdited: root.refusal = ""
                onEditingFinished: {
                    root.writeValue()
                    root.editingFinished()
                }
            }
            OText {
                id: unitLabel
                visible: root.showUnitText
                text: root.inches ? "in" : "mm"
                color: theme.descriptionTextColor
            }
        }
        OText {
            objectName: root.objectName !== "" ? root.objectName + "Refusal" : ""
            visible: root.shownRefusal !== ""
            text: root.refusalLine
            color: theme.warningColor
            font: theme.descriptionText
            wrapMode: Text.WordWrap
            // Wrapped within the field's row, which sets the width.
            Layout.preferredWidth: row.implicitWidth
            Layout.fillWidth: true
        }
    }
}
