import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/Components"
import "../qml_support/UiSteps.js" as Ui

// Runs with LC_ALL=de_DE.UTF-8: the decimal separator is a comma.
Item {
    width: 640
    height: 480

    OTheme { id: theme }
    QtObject { id: part; property real length: 12.7 }

    Column {
        OSizeField { id: field; target: part; propertyName: "length" }
        OSizeField { id: elsewhere }
    }

    TestCase {
        id: testCase
        name: "OSizeFieldGerman"
        when: windowShown

        function typeInto(f, text) { Ui.typeInto(testCase, f, text) }

        function test_comma_is_the_decimal_separator() {
            Settings.unitsInMM = true
            compare(Qt.locale().decimalPoint, ",")
            compare(field.value, "12,7")
            typeInto(field, "3,25")
            keyClick(Qt.Key_Return)
            compare(part.length, 3.25)
            compare(field.value, "3,25")

            Settings.unitsInMM = false
            compare(field.value, "0,128")
            typeInto(field, "")
            elsewhere.textField.forceActiveFocus()
            compare(part.length, 0)
            compare(field.value, "0")
        }

        // A point is no decimal separator here: "3.25" is refused, never
        // read as 325; the bounds are told in the locale's notation.
        function test_refusals_speak_the_locale() {
            Settings.unitsInMM = true
            part.length = 1.5
            typeInto(field, "3.25")
            keyClick(Qt.Key_Return)
            compare(part.length, 1.5)
            compare(field.value, "1,5")
            compare(field.refusal, "\"3.25\" is not a number.")
            typeInto(field, "1000")
            keyClick(Qt.Key_Return)
            compare(field.refusal, "Must be from -99,999 to 999,99.")
        }
    }
}
