import QtQuick 2.11

// Plain text unless a page asks for markup: what it shows often comes from
// outside the application (file names, controller messages), and the
// default would read such text as markup whenever it looks like some.
Text {
    textFormat: Text.PlainText
    property color enabledTextColor: theme.defaultTextColor
    color: enabled ? enabledTextColor : theme.disabledTextColor
    font: theme.tabText
}
