/*
 * Reacts to the Hide event of a QFileDialog by hiding the visible popups of its completers, and
 * returns false throughout so that no event is withheld.
 */
#include "shell/FileDialogPopupCloser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>

bool FileDialogPopupCloser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Hide) return false;
  auto* dialog = qobject_cast<QFileDialog*>(watched);
  if (!dialog) return false;
  for (QCompleter* completer : dialog->findChildren<QCompleter*>())
    if (completer->popup()->isVisible()) completer->popup()->hide();
  return false;
}
