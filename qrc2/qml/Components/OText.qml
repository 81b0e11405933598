import QtQuick 2.11

Text {
    property color enabledTextColor: theme.defaultTextColor
    color: enabled ? enabledTextColor : theme.disabledTextColor
    font: theme.tabText
}
