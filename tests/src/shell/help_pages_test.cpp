// The help pages that the QML pages name are in the application's resources:
// a missing one leaves its help window empty without any warning.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include <map>

namespace {

// Every help page named by a QML or script file of the shell, resolved
// against the naming file's own folder, as QML resolves it.
std::map<QString, QString> namedHelpPages() {
  std::map<QString, QString> pages;
  const QRegularExpression name(QStringLiteral("\"((?:\\.\\./)*help/[^\"]+\\.html)\""));
  QDirIterator files(QStringLiteral(":/qrc2/qml"), {"*.qml", "*.js"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto match = name.globalMatch(text); match.hasNext();) {
      const QUrl page = QUrl("qrc" + path).resolved(QUrl(match.next().captured(1)));
      pages[":" + page.path()] = path;
    }
  }
  return pages;
}

QString title(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const auto match = QRegularExpression("<h2>([^<]*)</h2>").match(QString::fromUtf8(file.readAll()));
  return match.captured(1);
}

}  // namespace

TEST(HelpPagesTest, EveryPageThatTheQmlNamesIsAResource) {
  const auto pages = namedHelpPages();
  // The work panels, dialogs and the machine control panel all name one.
  EXPECT_GE(pages.size(), 10u);
  for (const auto& [page, namedBy] : pages) {
    EXPECT_TRUE(page.startsWith(":/qrc2/help/")) << page.toStdString() << " named by " << namedBy.toStdString();
    EXPECT_FALSE(title(page).isEmpty()) << page.toStdString() << " named by " << namedBy.toStdString()
                                        << " is missing or has no title";
  }
}

TEST(HelpPagesTest, MaterialSetupPageIsNamedAndTitled) {
  const auto pages = namedHelpPages();
  ASSERT_EQ(pages.count(":/qrc2/help/MaterialSetupHelpPage.html"), 1u);
  EXPECT_EQ(title(":/qrc2/help/MaterialSetupHelpPage.html"), "Material Setup");
}
