import QtQuick 2.11
import QtTest 1.2
import "../qml_support"
import "../../../../qrc2/qml/Components"

// The real main window's open and save dialog, typed into as a person does:
// it reopens in the folder of the file last chosen, with an empty name
// field, also after a cancel.
TestCase {
    id: testCase
    name: "FileDialog"
    when: windowShown

    property var win: null
    property var dialog: null

    OTheme { id: theme }
    Component { id: stateMachineComponent; TestStateMachine {} }

    function initTestCase() {
        var component = Qt.createComponent("../../../../qrc2/qml/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        tryCompare(win, "visible", true)
        win.stateMachine = stateMachineComponent.createObject(testCase)
        dialog = TestSupport.find(win, "fileDialog")
        verify(dialog)
    }
    function cleanupTestCase() { win.destroy() }
    function init() { Document.reset() }
    function cleanup() { if (dialog.visible) dialog.close() }

    // Opens the dialog and waits until it shows.
    function openDialog(existing) {
        dialog.selectExisting = existing
        dialog.open()
        tryVerify(function() { return TestSupport.fileDialogShown().folder !== undefined })
        return TestSupport.fileDialogShown()
    }

    // What each mode hands on: the files opened or saved, as URLs.
    function test_reopens_where_the_last_file_was_chosen_with_an_empty_name_data() {
        return [
            { tag: "open", existing: true, first: "part.nc", second: "other.nc", secondFile: "other.nc",
              handed: function() { return Document.imported } },
            { tag: "save", existing: false, first: "first.kxp", second: "second", secondFile: "second.kxp",
              handed: function() { return Document.saved } },
        ]
    }
    function test_reopens_where_the_last_file_was_chosen_with_an_empty_name(data) {
        var folder = TestSupport.tempPath(Dir.newDir(TestSupport.tempPath("")))
        // The files to open exist; those to save do not, so nothing asks to overwrite.
        verify(TestSupport.writeFile(folder + "/part.nc", "G0 X1\n"))
        verify(TestSupport.writeFile(folder + "/other.nc", "G0 X2\n"))
        var shown = openDialog(data.existing)
        verify(shown.folder !== folder)
        verify(TestSupport.chooseInFileDialog(folder + "/" + data.first))
        tryCompare(dialog, "visible", false)
        var chosen = String(Dir.localPathToUrl(folder + "/" + data.first))
        compare(data.handed(), [chosen])

        // A name typed and then cancelled stays behind neither.
        shown = openDialog(data.existing)
        compare(shown.folder, folder)
        compare(shown.name, "")
        verify(TestSupport.typeIntoFileDialog("draft"))
        compare(TestSupport.fileDialogShown().name, "draft")
        dialog.close()
        tryCompare(dialog, "visible", false)

        shown = openDialog(data.existing)
        compare(shown.folder, folder)
        compare(shown.name, "")
        verify(TestSupport.typeIntoFileDialog(data.second))
        compare(TestSupport.fileDialogShown().name, data.second)
        verify(TestSupport.chooseInFileDialog(folder + "/" + data.second))
        tryCompare(dialog, "visible", false)
        compare(data.handed(), [chosen, String(Dir.localPathToUrl(folder + "/" + data.secondFile))])
    }
}
