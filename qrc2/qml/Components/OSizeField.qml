import QtQuick 2.11
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.11

// The numeric input for lengths: shows target[propertyName] (millimetres) in
// the user's unit and writes edits back, in the current locale.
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

    signal editingFinished()

    readonly property bool inches: !noConversion && typeof Settings !== "undefined" && !Settings.unitsInMM
    property int decimals: (inches || noConversion) ? 3 : 2
    // What the field accepts while typing.
    property real validatorMin: positiveOnly ? 0.001 : -99.999
    property real validatorMax: inches ? 99.999 : 999.99
    property int validatorDecimals: decimals
    readonly property real sign: invertSign ? -1 : 1
    readonly property var locale: Qt.locale()

    function roundTo(v, places) {
        var scale = Math.pow(10, places)
        return Math.round(v * scale) / scale
    }

    // Target value (mm) to the number shown, and back.
    property var displayConverter: function(raw) {
        var shown = inches ? roundTo(raw / 25.4, decimals) : roundTo(raw, decimals)
        return shown * sign * extraDisplayMultiplier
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
    function refresh() { field.text = displayedText() }
    function parseShown(text) {
        try {
            var v = Number.fromLocaleString(locale, text)
            return isNaN(v) ? 0 : v
        } catch (e) {
            return 0
        }
    }

    function writeValue() {
        if (!target || propertyName === "") return
        if (field.text === displayedText()) return
        if (isCustomPropertyName !== "") target[isCustomPropertyName] = true
        target[propertyName] = rawConverter(parseShown(field.text))
        refresh()
    }

    // Pushes an edit still being typed into the target.
    function updateTarget() { writeValue() }

    function zeroText() {
        return "0" + locale.decimalPoint + (decimals === 2 ? "00" : "000")
    }

    readonly property var watchedValue: target && propertyName !== "" ? target[propertyName] : undefined
    onWatchedValueChanged: if (!field.activeFocus) refresh()
    onInchesChanged: refresh()
    onDecimalsChanged: refresh()
    onDisplayConverterChanged: refresh()
    onExtraDisplayMultiplierChanged: refresh()
    onInvertSignChanged: refresh()
    Component.onCompleted: refresh()

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 8
        OText {
            visible: root.title !== ""
            text: root.title
        }
        OTextField {
            id: field
            focus: true
            readOnly: root.noEdit
            borderColor: root.hasError ? theme.warningColor : root.mainColor
            validator: DoubleValidator {
                notation: DoubleValidator.StandardNotation
                decimals: root.validatorDecimals
                bottom: root.validatorMin
                top: root.validatorMax
                locale: root.locale.name
            }
            onActiveFocusChanged: {
                if (activeFocus) {
                    selectAll()
                } else if (!acceptableInput) {
                    if (text === "" && !root.positiveOnly && root.emptyIsZero) {
                        text = root.zeroText()
                        root.writeValue()
                    } else {
                        root.refresh()
                    }
                }
            }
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
}
