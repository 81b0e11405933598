import QtQuick 2.11

// One page of an OWizard: which footer buttons it shows and its help text.
Column {
    property int buttons: 0
    property int role: 0
    property string toolTipTitle: ""
    property string toolTipText: ""
    property int contentSpacing: 16
    spacing: contentSpacing
}
