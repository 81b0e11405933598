import QtQuick 2.11
import "Components"

// Stands in for a page whose subsystem is not part of this build yet.
OTabPanel {
    property string pageName: ""
    comment: pageName + " is not available in this build."
}
