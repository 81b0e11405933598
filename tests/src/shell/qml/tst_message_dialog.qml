import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/Components"

// Messages keep their line breaks; plain text shows markup characters as
// they are, styled text still draws its markup.
Item {
    id: root
    width: 800
    height: 600

    OTheme { id: theme }

    OMessageDialog { id: plain; text: "Could not read:\n\n<b>a & b</b>.gbr\n/home/x" }
    OMessageDialog { id: styled; markup: true; text: "One\n\n<b>two</b><br>three" }

    TestCase {
        name: "OMessageDialog"
        when: windowShown

        function test_line_breaks_are_kept_data() {
            return [
                {tag: "plain", dialog: plain, lines: 4, shown: "Could not read:\n\n<b>a & b</b>.gbr\n/home/x"},
                {tag: "markup", dialog: styled, lines: 4, shown: "One<br><br><b>two</b><br>three"},
            ]
        }

        function test_line_breaks_are_kept(data) {
            data.dialog.open()
            tryCompare(data.dialog, "opened", true)
            var text = data.dialog.contentItem
            compare(text.text, data.shown)
            compare(text.lineCount, data.lines)
            if (data.dialog === plain)
                verify(text.textFormat === Text.PlainText)
            else
                verify(text.textFormat === Text.StyledText)
            data.dialog.close()
            tryCompare(data.dialog, "visible", false)
        }
    }
}
