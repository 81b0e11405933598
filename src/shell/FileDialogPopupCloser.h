#pragma once

#include <QObject>

// A file dialog that closes while the completion list of its name field is
// open leaves the list standing over the window, where it swallows the next
// click. Watching the application, this closes the list with its dialog.
class FileDialogPopupCloser : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override;
};
