import QtQuick 2.11

ODialogButton {
    text: "BACK"
    iconSource: "../../images/left_arrow.svg"
}
