import QtQuick 2.11
import Qt.labs.platform 1.1 as Platform
import "ShellRules.js" as Rules

// The main window's open and save dialog. Every opening gets a dialog of its
// own: a reused one keeps the last name in its name field, where typing
// appends to it. The next opening starts in `folder`, which follows the file
// last chosen (or a folder that a caller set).
QtObject {
    id: chooser

    property bool selectExisting: true
    property url folder
    readonly property bool visible: !!current && current.visible
    // The dialog of the opening under way.
    property var current: null

    // `existing`: the opening chose an existing file (else a file to save).
    signal accepted(url file, bool existing)

    function open() {
        close()
        var properties = { selectExisting: selectExisting }
        if (String(folder) !== "") properties.folder = folder
        current = dialogComponent.createObject(chooser, properties)
        current.open()
    }
    function close() { if (current) current.close() }
    function accept() { if (current) current.accept() }

    property Component dialogComponent: Component {
        OFileDialog {
            id: dialog
            property bool selectExisting: true
            title: selectExisting ? "Open File" : "Save Workspace"
            fileMode: selectExisting ? Platform.FileDialog.OpenFile : Platform.FileDialog.SaveFile
            nameFilters: selectExisting
                         ? ["All Supported (*.brd *.gtl *.gbr *.cmp *.gcode *.nc *.tap *.svg *.kxm *.kxp *.stl)",
                            "G-Code Files (*.gcode *.nc *.tap)", "Korvex Plan Files (*.kxm *.kxp)"]
                         : ["Korvex Plan Files (*.kxp)"]
            defaultSuffix: selectExisting ? "" : "kxp"
            onAccepted: {
                var chosenFolder = Rules.folderOf(file)
                if (chosenFolder !== "") chooser.folder = chosenFolder
                chooser.accepted(file, selectExisting)
            }
            onVisibleChanged: {
                if (visible) return
                if (chooser.current === dialog) chooser.current = null
                dialog.destroy()
            }
        }
    }
}
