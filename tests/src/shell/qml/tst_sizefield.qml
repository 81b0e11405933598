import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/Components"
import "../qml_support/UiSteps.js" as Ui

Item {
    id: root
    width: 640
    height: 480

    OTheme { id: theme }

    QtObject {
        id: part
        property real length: 12.7
        property bool lengthIsCustom: false
    }

    Column {
        OSizeField { id: field; target: part; propertyName: "length"; isCustomPropertyName: "lengthIsCustom" }
        OSizeField { id: positiveField; objectName: "positive"; target: part; propertyName: "length"; positiveOnly: true }
        OSizeField { id: diameterField; target: part; propertyName: "length"; extraDisplayMultiplier: 2 }
        OSizeField { id: elsewhere }
    }

    SignalSpy { id: lengthSpy; target: part; signalName: "lengthChanged" }
    SignalSpy { id: finishedSpy; target: field; signalName: "editingFinished" }

    TestCase {
        id: testCase
        name: "OSizeField"
        when: windowShown

        function init() {
            Settings.unitsInMM = true
            part.length = 12.7
            part.lengthIsCustom = false
            elsewhere.textField.forceActiveFocus()
            lengthSpy.clear()
            finishedSpy.clear()
        }

        // A key the test's keyboard lacks (the minus sign of print) comes
        // in as a character would, at the cursor.
        function typeInto(f, text) {
            if (/^[\x20-\x7e]*$/.test(text)) return Ui.typeInto(testCase, f, text)
            Ui.typeInto(testCase, f, "")
            f.textField.insert(f.textField.cursorPosition, text)
        }

        function leave() { elsewhere.textField.forceActiveFocus() }

        function test_display_in_both_units() {
            compare(field.value, "12.7")
            compare(field.unitText, "mm")
            Settings.unitsInMM = false
            compare(field.value, "0.5")
            compare(field.unitText, "in")
        }

        function test_typed_inches_are_stored_as_millimetres() {
            Settings.unitsInMM = false
            typeInto(field, "1")
            keyClick(Qt.Key_Return)
            compare(part.length, 25.4)
            verify(part.lengthIsCustom)
            compare(finishedSpy.count, 1)
            compare(field.value, "1")
        }

        function test_typed_millimetres_are_stored() {
            typeInto(field, "-3.25")
            keyClick(Qt.Key_Return)
            compare(part.length, -3.25)
            compare(field.value, "-3.25")
        }

        // Every key goes in as typed; what the field refuses it refuses at
        // once, on Return, showing the value in effect and why.
        function test_refused_text_reverts_at_once_and_says_why_data() {
            return [
                { tag: "zero where only positive lengths go", field: "positive", typed: "0",
                  refusal: "Must be greater than 0." },
                { tag: "a negative length where only positive ones go", field: "positive", typed: "-5",
                  refusal: "Must be greater than 0." },
                { tag: "the minus sign of print", field: "positive", typed: "\u22125",
                  refusal: "Must be greater than 0." },
                { tag: "exponent notation", field: "positive", typed: "1e3", refusal: "\"1e3\" is not a number." },
                { tag: "letters", field: "plain", typed: "abc", refusal: "\"abc\" is not a number." },
                { tag: "two decimal points", field: "plain", typed: "1.2.3", refusal: "\"1.2.3\" is not a number." },
                { tag: "three decimals in millimetres", field: "plain", typed: "1.234", refusal: "At most 2 decimals." },
                { tag: "four decimals in inches", field: "plain", inches: true, typed: "0.0005",
                  refusal: "At most 3 decimals." },
                { tag: "beyond the largest length", field: "plain", typed: "1000", refusal: "Must be from -99.999 to 999.99." },
                { tag: "beyond the largest length in inches", field: "plain", inches: true, typed: "100",
                  refusal: "Must be from -99.999 to 99.999." },
                { tag: "emptied where only positive lengths go", field: "positive", typed: "", refusal: "Enter a number." }
            ]
        }
        function test_refused_text_reverts_at_once_and_says_why(data) {
            Settings.unitsInMM = !data.inches
            var f = data.field === "positive" ? positiveField : field
            var before = f.value
            typeInto(f, data.typed)
            compare(f.value, data.typed, "taken as typed")
            keyClick(Qt.Key_Return)
            compare(lengthSpy.count, 0)
            compare(part.length, 12.7)
            compare(f.value, before)
            compare(f.refusal, data.refusal)
            var reason = findChild(f, f.objectName + "Refusal")
            if (f.objectName !== "") {
                verify(reason && reason.visible)
                // The reason, and what the field shows instead of the text.
                compare(reason.text, data.refusal + " The field went back to " + before + " " + f.unitText + ".")
            }
            // The next edit clears the reason; a value taken leaves none.
            typeInto(f, "2")
            compare(f.refusal, "")
            keyClick(Qt.Key_Return)
            compare(part.length, data.inches ? 50.8 : 2)
            if (reason) verify(!reason.visible)
        }

        function test_accepted_signs_and_points_data() {
            return [
                { tag: "minus", typed: "-2.5", stored: -2.5 },
                { tag: "minus of print", typed: "\u22122.5", stored: -2.5 },
                { tag: "plus", typed: "+2.5", stored: 2.5 },
                { tag: "leading point", typed: ".5", stored: 0.5 },
                { tag: "trailing point", typed: "3.", stored: 3 }
            ]
        }
        function test_accepted_signs_and_points(data) {
            typeInto(field, data.typed)
            keyClick(Qt.Key_Return)
            compare(part.length, data.stored)
            compare(field.refusal, "")
        }

        function test_out_of_range_input_reverts_on_leaving() {
            typeInto(field, "1000")
            leave()
            compare(lengthSpy.count, 0)
            compare(part.length, 12.7)
            compare(field.value, "12.7")
            compare(field.refusal, "Must be from -99.999 to 999.99.")
        }

        // The stored value rounded once, to the nearest shown number: a
        // radius of 3.175 is a diameter of 6.35, not 6.36.
        function test_display_rounds_the_shown_value_to_the_nearest_data() {
            return [
                { tag: "6.35", length: 6.35, plain: "6.35", diameter: "12.7" },
                { tag: "radius 3.175", length: 3.175, plain: "3.17", diameter: "6.35" },
                { tag: "1.005", length: 1.005, plain: "1", diameter: "2.01" },
                { tag: "12.345", length: 12.345, plain: "12.35", diameter: "24.69" }
            ]
        }
        function test_display_rounds_the_shown_value_to_the_nearest(data) {
            part.length = data.length
            compare(field.value, data.plain)
            compare(diameterField.value, data.diameter)
        }

        // What a field shows is what the target holds, also while it has
        // focus: a value set elsewhere replaces an edit not yet finished.
        function test_value_set_elsewhere_replaces_an_edit_being_typed() {
            typeInto(field, "25")
            part.length = 20
            compare(field.value, "20")
            compare(field.textField.selectedText, "20")
            field.updateTarget()
            compare(part.length, 20)
            // Also when the target held that value already.
            typeInto(field, "25")
            field.assign(20)
            compare(field.value, "20")
            field.updateTarget()
            compare(part.length, 20)
        }

        function test_cleared_field_stores_zero_unless_positive_only() {
            typeInto(positiveField, "")
            leave()
            compare(part.length, 12.7)
            compare(positiveField.value, "12.7")

            typeInto(field, "")
            leave()
            compare(part.length, 0)
            compare(field.value, "0")
        }

        function test_focus_without_typing_writes_nothing() {
            part.length = 12.345
            lengthSpy.clear()
            compare(field.value, "12.35")
            field.textField.forceActiveFocus()
            compare(field.textField.selectedText, "12.35")
            leave()
            field.textField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            leave()
            compare(lengthSpy.count, 0)
            compare(part.length, 12.345)
            verify(!part.lengthIsCustom)
        }
    }
}
