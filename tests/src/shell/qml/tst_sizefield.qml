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
        OSizeField { id: positiveField; target: part; propertyName: "length"; positiveOnly: true }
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

        function typeInto(f, text) { Ui.typeInto(testCase, f, text) }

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

        function test_too_many_decimals_are_refused() {
            Settings.unitsInMM = false
            typeInto(field, "0.0005")
            compare(field.value, "0.000")
            typeInto(field, "")
            Settings.unitsInMM = true
            typeInto(field, "1.234")
            compare(field.value, "1.23")
        }

        function test_out_of_range_input_reverts_on_leaving() {
            typeInto(field, "1000")
            keyClick(Qt.Key_Return)
            compare(lengthSpy.count, 0)
            leave()
            compare(part.length, 12.7)
            compare(field.value, "12.7")

            Settings.unitsInMM = false
            typeInto(field, "100")
            leave()
            compare(lengthSpy.count, 0)
            compare(field.value, "0.5")

            typeInto(positiveField, "0")
            leave()
            compare(lengthSpy.count, 0)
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
