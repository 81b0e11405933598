import QtQuick 2.11

Rectangle {
    height: 2
    color: theme.dividerColor
}
