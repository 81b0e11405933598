import QtQuick 2.11
import QtTest 1.2
import "../../../../qrc2/qml/Components"

Item {
    width: 1000
    height: 700

    OTheme { id: theme }

    OWizard {
        id: wizard
        width: 900
        height: 600
        acceptButtonText: "USE IT"
        OWizardPage { buttons: wizard.nextButton | wizard.cancelButton }
        OWizardPage {
            buttons: wizard.backButton | wizard.nextButton | wizard.startButton | wizard.restartButton
                     | wizard.cancelButton | wizard.okButton | wizard.acceptButton | wizard.helpButton
            toolTipTitle: "Where the probe goes"
            toolTipText: "Put the probe on the corner."
        }
        OWizardPage { role: wizard.errorRole; buttons: wizard.restartButton }
        OWizardPage { role: wizard.successRole; buttons: wizard.okButton }
    }

    OWizard {
        id: plainWizard
        OWizardPage { buttons: wizard.nextButton }
        OWizardPage { buttons: wizard.okButton }
    }

    // Sized by its pages, as the machine wizards are; the first page's text
    // grows while the wizard is closed, after it has been laid out.
    OWizard {
        id: growingWizard
        width: 400
        OWizardPage {
            buttons: growingWizard.nextButton
            Text { id: growingText; objectName: "growingText"; width: growingWizard.availableWidth; wrapMode: Text.WordWrap; text: "One line." }
        }
    }

    // The tool installation's pages: moving (CANCEL alone), choosing the
    // tool (NEXT), checking the position (BACK and START), done (OK).
    OWizard {
        id: cancelWizard
        width: 700
        acceptButtonText: "ACCEPT"
        OWizardPage { buttons: cancelWizard.cancelButton }
        OWizardPage { buttons: cancelWizard.nextButton | cancelWizard.cancelButton }
        OWizardPage { buttons: cancelWizard.startButton | cancelWizard.cancelButton | cancelWizard.backButton }
        OWizardPage { buttons: cancelWizard.okButton }
    }

    SignalSpy { id: nextSpy; target: wizard; signalName: "nextClicked" }

    TestCase {
        name: "OWizard"
        when: windowShown

        function openWizard(w) {
            if (w.opened) w.close()
            tryCompare(w, "visible", false)
            w.open()
            tryCompare(w, "opened", true)
        }

        // The footer's buttons shown, left to right, with where they stand.
        function footerButtons(w) {
            var shown = []
            for (var name of ["secondaryRow", "primaryRow"]) {
                var row = findChild(w.footer, name)
                for (var i = 0; i < row.children.length; ++i) {
                    var button = row.children[i]
                    if (!button.visible) continue
                    var at = button.mapToItem(null, 0, 0)
                    shown.push({ text: button.text, x: at.x, right: at.x + button.width })
                }
            }
            shown.sort(function(a, b) { return a.x - b.x })
            return shown
        }
        function footerTexts(w) { return footerButtons(w).map(function(b) { return b.text }) }

        function test_a_page_text_that_grows_stays_above_the_buttons() {
            openWizard(growingWizard)
            var next = findChild(growingWizard.footer, "nextButton")
            tryVerify(function() { return next.height > 0 })
            growingWizard.close()
            tryCompare(growingWizard, "visible", false)
            growingText.text = new Array(40).join("several more words ")
            openWizard(growingWizard)
            tryVerify(function() { return growingText.lineCount > 4 })
            tryVerify(function() {
                return growingText.mapToItem(null, 0, growingText.height).y <= next.mapToItem(null, 0, 0).y
            }, 2000, "the text runs under the buttons")
        }

        function test_flags_and_roles() {
            compare([wizard.backButton, wizard.nextButton, wizard.startButton, wizard.restartButton,
                     wizard.cancelButton, wizard.okButton, wizard.helpButton, wizard.acceptButton],
                    [0x001, 0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x080])
            compare(wizard.successRole, 1)
            compare(wizard.errorRole, 2)
        }

        function test_footer_shows_the_page_buttons_in_order() {
            openWizard(wizard)
            tryVerify(function() { return footerTexts(wizard).join() === "CANCEL,NEXT" })
            wizard.gotoPage(1)
            tryVerify(function() {
                return footerTexts(wizard).join() === "BACK,CANCEL,NEXT,START,RESTART,OK,USE IT"
            }, 2000, footerTexts(wizard).join())
        }

        // CANCEL, which ends what the wizard does, stands in one place on
        // every page and never where a button of another page stood: a
        // click meant for NEXT or BACK a moment before never cancels.
        function test_cancel_never_appears_where_another_button_was() {
            openWizard(cancelWizard)
            var pages = []
            for (var page = 0; page < 4; ++page) {
                cancelWizard.gotoPage(page)
                // Laid out once the rows have placed the page's buttons side by side.
                tryVerify(function() {
                    var buttons = footerButtons(cancelWizard)
                    return buttons.every(function(b, i) { return b.right > b.x && (i === 0 || buttons[i - 1].right < b.x) })
                })
                pages.push(footerButtons(cancelWizard))
            }
            var cancels = []
            pages.forEach(function(buttons) {
                buttons.forEach(function(b) { if (b.text === "CANCEL") cancels.push(b) })
            })
            compare(cancels.length, 3)
            cancels.forEach(function(c) { compare(c.x, cancels[0].x) })
            pages.forEach(function(buttons) {
                buttons.forEach(function(b) {
                    if (b.text === "CANCEL") return
                    verify(b.right <= cancels[0].x || b.x >= cancels[0].right,
                           b.text + " (" + b.x + " to " + b.right + ") lies apart from CANCEL ("
                           + cancels[0].x + " to " + cancels[0].right + ")")
                })
            })
            cancelWizard.close()
        }

        function test_next_only_reports_the_click() {
            openWizard(wizard)
            nextSpy.clear()
            var next = findChild(wizard.footer, "nextButton")
            tryVerify(function() { return next.width > 0 })
            mouseClick(next)
            compare(nextSpy.count, 1)
            compare(wizard.currentIndex, 0)
            wizard.nextPage()
            compare(wizard.currentIndex, 1)
        }

        function test_help_button_and_tool_tip_follow_the_page() {
            openWizard(wizard)
            var help = findChild(wizard.header, "helpButton")
            verify(!help.visible)
            wizard.gotoPage(1)
            verify(help.visible)
            verify(!wizard.helpChecked)
            var tip = findChild(wizard.contentItem, "wizardToolTip")
            verify(!tip.visible)
            wizard.helpChecked = true
            verify(tip.visible)
            compare(tip.title, "Where the probe goes")
            compare(tip.text, "Put the probe on the corner.")
            wizard.helpChecked = false
            verify(!tip.visible)
            compare(tip.title, "")
            compare(tip.text, "")
        }

        function test_success_and_error_pages() {
            openWizard(wizard)
            verify(!wizard.isComplete())
            wizard.showErrorPage()
            compare(wizard.currentIndex, 2)
            verify(!wizard.isComplete())
            wizard.showSuccessPage()
            compare(wizard.currentIndex, 3)
            verify(wizard.isComplete())

            openWizard(plainWizard)
            plainWizard.gotoPage(1)
            plainWizard.showSuccessPage()
            verify(plainWizard.isComplete())
            compare(plainWizard.currentIndex, 1)
            plainWizard.showErrorPage()
            compare(plainWizard.currentIndex, 1)
        }

        function test_opening_resets_page_help_and_completion() {
            openWizard(wizard)
            wizard.gotoPage(1)
            wizard.helpChecked = true
            wizard.showSuccessPage()
            openWizard(wizard)
            compare(wizard.currentIndex, wizard.startingPageIndex)
            verify(!wizard.helpChecked)
            verify(!wizard.isComplete())
        }

        function test_escape_and_outside_clicks_leave_it_open() {
            openWizard(wizard)
            keyClick(Qt.Key_Escape)
            mouseClick(wizard.parent, 2, 2)
            verify(wizard.opened)
        }

        function test_page_stays_while_closed() {
            openWizard(wizard)
            wizard.gotoPage(2)
            wizard.close()
            tryCompare(wizard, "visible", false)
            compare(wizard.currentIndex, 2)
        }
    }
}
