/*
 * Checks that the help controller loads a page in the background and publishes its text through
 * htmlTextChanged. Each test writes a page to a temporary folder or names one that is absent,
 * requests it and waits on the signal spy before reading the text. Because loading is
 * asynchronous, nothing may be checked until the signal has arrived.
 */
#include "frame/OHelpWindowController.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

class HelpWindowControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

  QUrl page(const char* name, const QByteArray& html) {
    QFile file(tmp.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk when the QFile is destroyed on return, before the caller can
    // request the page.
    file.write(html);
    return QUrl::fromLocalFile(file.fileName());
  }
  // Lets every load finish and its text reach the controller.
  void settle() {
    // Waits for the pool's threads first, so that whatever they posted is already queued when the
    // events are processed. The second pass picks up events posted while the first was handled.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  LogCapture log;
  QTemporaryDir tmp;
  OHelpWindowController controller;
  // Declared after the controller, because it connects to it on construction.
  QSignalSpy published{&controller, &OHelpWindowController::htmlTextChanged};
};

TEST_F(HelpWindowControllerTest, PageTextIsPublishedOnEveryLoad) {
  const QUrl url = page("a.html", "<h1>Jog Control</h1>\r\n<p>caf\xc3\xa9</p>");
  controller.setCurrentPage(url);
  ASSERT_TRUE(published.wait(10000));
  // The CRLF in the file arrives as a single LF, and the bytes c3 a9 are read as one UTF-8
  // character.
  const QString expected = QString::fromUtf8("<h1>Jog Control</h1>\n<p>caf\xc3\xa9</p>");
  EXPECT_EQ(controller.htmlText(), expected);
  EXPECT_EQ(published.at(0).at(0).toString(), expected);

  // Asking for the same page again must signal again, although the text has not changed.
  controller.setCurrentPage(url);
  ASSERT_TRUE(published.wait(10000));
  EXPECT_EQ(published.count(), 2);
}

TEST_F(HelpWindowControllerTest, SecondRequestWhileLoadingIsIgnored) {
  controller.setCurrentPage(page("first.html", "first"));
  controller.setCurrentPage(page("second.html", "second"));
  ASSERT_TRUE(published.wait(10000));
  // Gives a wrongly started second load time to publish, so that the count of one means something.
  settle();
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(controller.htmlText(), "first");
}

TEST_F(HelpWindowControllerTest, MissingPageClearsTheText) {
  controller.setCurrentPage(page("a.html", "shown"));
  ASSERT_TRUE(published.wait(10000));
  const QString missing = tmp.filePath("ToolLibraryHelpPage.html");
  controller.setCurrentPage(QUrl::fromLocalFile(missing));
  // A failed load still signals, with an empty text, so the page shown before does not linger.
  ASSERT_TRUE(published.wait(10000));
  EXPECT_EQ(controller.htmlText(), "");
  ASSERT_EQ(log.all().size(), 1u);
  EXPECT_EQ(log.all().front().type, QtWarningMsg);
  EXPECT_EQ(log.all().front().text,
            "OHelpWindowController::setCurrentPage(const QUrl&)::<lambda()> Unable to open file:  \"" +
                missing + "\"");
}

TEST_F(HelpWindowControllerTest, QrcUrlNamesAResourcePath) {
  controller.setCurrentPage(QUrl("qrc:/qrc2/help/ToolLibraryHelpPage.html"));
  ASSERT_TRUE(published.wait(10000));
  ASSERT_EQ(log.all().size(), 1u);
  // The warning shows which path was opened: "qrc:/x" has to become ":/x", the form in which QFile
  // finds resources.
  EXPECT_TRUE(log.all().front().text.endsWith("\":/qrc2/help/ToolLibraryHelpPage.html\""))
      << log.all().front().text.toStdString();
}

}  // namespace
