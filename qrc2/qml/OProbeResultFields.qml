import QtQuick 2.11
import QtQuick.Layouts 1.11
import "Components"

// The read-only fields of a confirmation page: one per entry of `fields`
// ({ title, target, name }), drawn in the offset colour for plan offsets.
ColumnLayout {
    property var fields: []
    property bool offsetColour: false
    spacing: 8
    Repeater {
        model: parent.fields
        OSizeField {
            objectName: "resultField" + modelData.title.replace(" ", "")
            title: modelData.title
            target: modelData.target
            propertyName: modelData.name
            noEdit: true
            mainColor: parent.offsetColour ? theme.offsetGreen : theme.descriptionTextColor
        }
    }
}
