import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml"
import "../../../../qrc2/qml/Components"
import "../../../../qrc2/qml/Components/Markup.js" as Markup

// Outside text in rich text reads as it is; plain labels never read markup.
Item {
    id: root
    width: 800
    height: 400

    OTheme { id: theme }

    Text { id: styled; textFormat: Text.StyledText; font.pixelSize: 16 }
    Text { id: plain; textFormat: Text.PlainText; font.pixelSize: 16 }
    OText { id: label }
    OPlanMessageEntry { id: entry; width: 600 }

    TestCase {
        name: "Markup"
        when: windowShown

        function test_escapedTextReadsAsItIs_data() {
            return [
                { tag: "font tag", text: "<font size=\"7\" color=\"red\">INSTALL NOW</font>",
                  escaped: "&lt;font size=&quot;7&quot; color=&quot;red&quot;&gt;INSTALL NOW&lt;/font&gt;" },
                { tag: "link", text: "<a href=\"https://evil.example.org\">x</a>",
                  escaped: "&lt;a href=&quot;https://evil.example.org&quot;&gt;x&lt;/a&gt;" },
                { tag: "entities", text: "R&amp;D &lt; 3", escaped: "R&amp;amp;D &amp;lt; 3" },
                { tag: "G-code comment", text: "(cut <b>deep</b> & fast)", escaped: "(cut &lt;b&gt;deep&lt;/b&gt; &amp; fast)" },
                { tag: "plain", text: "part.gcode", escaped: "part.gcode" },
            ]
        }
        function test_escapedTextReadsAsItIs(data) {
            compare(Markup.escape(data.text), data.escaped)
            // Drawn as rich text it takes the room of the plain text.
            styled.text = Markup.escape(data.text)
            plain.text = data.text
            fuzzyCompare(styled.contentWidth, plain.contentWidth, 1)
            compare(styled.lineCount, 1)
        }

        function test_lineBreaksAreKept() {
            styled.text = Markup.escape("one\ntwo")
            compare(styled.lineCount, 2)
        }

        function test_aLinkCannotLeaveItsAttribute_data() {
            return [
                { tag: "plain address", url: "https://support.example.com/a?b=1&c=2",
                  href: "https://support.example.com/a?b=1&c=2" },
                { tag: "quotes and tags", url: "https://a.example/x\"><font color=\"red\">y</font>'",
                  href: "https://a.example/x%22%3E%3Cfont%20color=%22red%22%3Ey%3C/font%3E%27" },
            ]
        }
        function test_aLinkCannotLeaveItsAttribute(data) {
            styled.text = Markup.link(data.url, "Release <notes>")
            compare(styled.text, "<a href=\"" + data.href + "\">Release &lt;notes&gt;</a>")
            compare(styled.linkAt(2, styled.height / 2), data.href)
        }

        // Labels whose text comes from outside do not read it as markup.
        function test_outsideTextInLabelsIsPlain() {
            label.text = "<b>bold</b>"
            compare(label.textFormat, Text.PlainText)
            entry.item = { message: "<font color=\"red\">Cut</font> failed", url: "https://support.example.com/a\"b" }
            var message = findChild(entry, "messageText")
            compare(message.textFormat, Text.PlainText)
            compare(message.text, "<font color=\"red\">Cut</font> failed")
            compare(findChild(entry, "messageHelpLink").text,
                    "   - <a href=\"https://support.example.com/a%22b\">Help</a>")
        }
    }
}
