import QtQuick 2.11

ONextButton {
    text: "NEXT"
    iconSource: "../../images/right_arrow.svg"
    iconOnRight: true
}
