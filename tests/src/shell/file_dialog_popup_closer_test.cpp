#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "shell/FileDialogPopupCloser.h"

namespace {

bool processUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace

// A name typed into the dialog opens its completion list; the dialog then
// closes with the list still open, as Return on a typed name does.
TEST(FileDialogPopupCloserTest, TheCompletionListClosesWithItsDialog) {
  QTemporaryDir dir;
  for (const char* name : {"firmware-a.bin", "firmware-b.bin"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  FileDialogPopupCloser closer;
  qApp->installEventFilter(&closer);
  QFileDialog dialog(nullptr, "Select Firmware File", dir.path());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.show();
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(name->completer(), nullptr);
  QAbstractItemView* list = name->completer()->popup();
  name->setFocus();
  // The folder is read in the background: type once it has been.
  ASSERT_TRUE(processUntil(
      [&] {
        if (list->isVisible()) return true;
        name->clear();
        QTest::keyClicks(name, "firm");
        return list->isVisible();
      },
      20000));
  dialog.hide();
  EXPECT_FALSE(list->isVisible());
  qApp->removeEventFilter(&closer);
}
