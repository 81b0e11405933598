import QtQuick 2.11

ONextButton {
    text: "NEXT"
    iconSource: "../../images/down_arrow.svg"
    iconOnRight: true
}
