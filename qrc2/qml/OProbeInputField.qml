import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"
import "ProbingRules.js" as ProbingRules

// A length a probing routine reads (a distance or a diameter), typed in the
// user's unit. The field shows the routine's value; push() writes a typed
// value back, and refuses text that is not a number in range with a message,
// keeping the routine's value and the text typed: the page holds the routine
// back (refused) until the text is mended.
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
    // The typed text was refused and is not mended yet.
    readonly property bool refused: errorText !== ""
    // The refusal wraps within the page.
    property real wrapWidth: 460

    function shown() {
        return target ? ProbingRules.displayValue(target[propertyName], unitsInMM) : ""
    }
    function refresh() { field.text = shown() }
    // The value the text gives, or the sentence refusing it.
    function checked() {
        var value = target[propertyName]
        if (field.text !== shown()) {
            var parsed = ProbingRules.parseLength(field.text, unitsInMM)
            if (parsed.error !== undefined) return { error: parsed.error }
            value = parsed.value
        }
        var refusal = sizeCheck ? sizeCheck.sizeRefusal(value, unitsInMM) : ""
        return refusal ? { error: refusal } : { value: value }
    }
    // False (with the message shown) when the text was refused.
    function push() {
        if (!target) {
            errorText = ""
            return true
        }
        var outcome = checked()
        if (outcome.error !== undefined) {
            errorText = outcome.error
            return false
        }
        errorText = ""
        target[propertyName] = outcome.value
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
                else if (!acceptableInput) {
                    // Back to the routine's own value, which stands.
                    input.refresh()
                    input.errorText = ""
                }
            }
            onEditingFinished: input.push()
            // Once refused, each edit tells whether the text is mended.
            onTextEdited: if (input.refused && input.target) {
                var outcome = input.checked()
                input.errorText = outcome.error !== undefined ? outcome.error : ""
            }
        }
        OText { text: input.unitsInMM ? "mm" : "in"; color: theme.descriptionTextColor }
    }
    OText {
        objectName: "probeInputError"
        visible: input.errorText !== ""
        text: input.errorText
        color: theme.ourRed
        wrapMode: Text.WordWrap
        Layout.preferredWidth: input.wrapWidth
        Layout.maximumWidth: input.wrapWidth
        font: theme.descriptionText
    }
}
