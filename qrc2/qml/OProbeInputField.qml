import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "ProbingRules.js" as ProbingRules

// A length a probing routine reads (a distance or a diameter), typed in the
// user's unit. The field shows the routine's value; push() writes a typed
// value back, and refuses text that is not a number in range with a message,
// keeping the routine's value.
ColumnLayout {
    id: input
    property string title: ""
    property var target: null
    property string propertyName: ""
    readonly property bool unitsInMM: Settings.unitsInMM
    readonly property alias field: field
    property string errorText: ""
    // Checks the value (mm) before it goes on, when set: its
    // sizeRefusal(mm, unitsInMM) gives "" to pass it, or the sentence that
    // refuses it (the routine's value stays).
    property var sizeCheck: null

    function shown() {
        return target ? ProbingRules.displayValue(target[propertyName], unitsInMM) : ""
    }
    function refresh() { field.text = shown() }
    // False (with the message shown) when the text was refused.
    function push() {
        if (!target) {
            errorText = ""
            return true
        }
        var value = target[propertyName]
        if (field.text !== shown()) {
            var parsed = ProbingRules.parseLength(field.text, unitsInMM)
            if (parsed.error !== undefined) {
                errorText = parsed.error
                refresh()
                return false
            }
            value = parsed.value
        }
        var refusal = sizeCheck ? sizeCheck.sizeRefusal(value, unitsInMM) : ""
        if (refusal) {
            errorText = refusal
            refresh()
            return false
        }
        errorText = ""
        target[propertyName] = value
        refresh()
        return true
    }

    readonly property var watched: target ? target[propertyName] : undefined
    onWatchedChanged: if (!field.activeFocus) refresh()
    onUnitsInMMChanged: refresh()
    Component.onCompleted: refresh()

    spacing: 4
    RowLayout {
        spacing: 8
        OText { text: input.title; visible: input.title !== "" }
        OTextField {
            id: field
            objectName: "probeInputField"
            validator: DoubleValidator {
                notation: DoubleValidator.StandardNotation
                decimals: input.unitsInMM ? 2 : 3
                bottom: ProbingRules.inputBottom()
                top: ProbingRules.inputTop(input.unitsInMM)
                locale: "C"
            }
            onActiveFocusChanged: {
                if (activeFocus) selectAll()
                else if (!acceptableInput) input.refresh()
            }
            onEditingFinished: input.push()
        }
        OText { text: input.unitsInMM ? "mm" : "in"; color: theme.descriptionTextColor }
    }
    OText {
        objectName: "probeInputError"
        visible: input.errorText !== ""
        text: input.errorText
        color: theme.ourRed
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        font: theme.descriptionText
    }
}
