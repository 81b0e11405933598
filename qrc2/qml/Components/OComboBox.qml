import QtQuick 2.11
import QtQuick.Controls 2.4

// Takes no focus, so arrow keys never change the choice behind the user's back.
ComboBox {
    id: control
    focusPolicy: Qt.NoFocus
    property color borderColor: theme.dividerColor
    font: theme.descriptionText

    function rowText(modelData, model) {
        if (control.textRole === "") return modelData
        return model ? model[control.textRole] : modelData[control.textRole]
    }

    delegate: ItemDelegate {
        // Reachable by name: "<combo>Row<index>".
        objectName: control.objectName + "Row" + index
        width: control.width
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            textFormat: Text.PlainText
            // Models with roles have no modelData: the role is read first.
            text: control.textRole !== "" && model ? model[control.textRole] : control.rowText(modelData, model)
            font: theme.descriptionText
            color: theme.defaultTextColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { color: highlighted ? theme.toneLighterGray : theme.toneMediumGray }
    }
    // The control's own padding already keeps the indicator clear.
    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: 8
        rightPadding: 4
        text: control.displayText
        font: control.font
        color: control.enabled ? theme.defaultTextColor : theme.disabledTextColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 40
        implicitWidth: 135
        color: theme.textFieldColor
        border.color: control.borderColor
        radius: 2
    }
}
