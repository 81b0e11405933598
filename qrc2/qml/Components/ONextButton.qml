import QtQuick 2.11

// The primary button.
ODialogButton {
    buttonBackgroundColor: enabled ? theme.primaryButtonEnabledColor : theme.primaryButtonDisabledColor
    buttonTextColor: enabled ? theme.buttonEnabledTextColor : theme.buttonDisabledTextColor
    buttonBorderRadius: 4
    buttonBorderWidth: 0
}
