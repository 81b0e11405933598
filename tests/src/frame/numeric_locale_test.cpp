#include "frame/ONumericLocale.h"

#include <QApplication>
#include <QProcess>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Runs this test binary again in a child with a comma-decimal locale, so the
// application object adopts it the way it does for a German user.
TEST(NumericLocaleTest, NumbersRoundTripUnderACommaDecimalLocale) {
  if (qEnvironmentVariableIsSet("NUMERIC_LOCALE_CHILD")) {
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "de_DE.UTF-8 is not installed";
    useCNumericLocale();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", 1234.5);
    EXPECT_STREQ(text, "1234.500");
    EXPECT_DOUBLE_EQ(std::strtod("0.125", nullptr), 0.125);
    return;
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "de_DE.UTF-8");
  env.insert("NUMERIC_LOCALE_CHILD", "1");
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=NumericLocaleTest.NumbersRoundTripUnderACommaDecimalLocale"});
  ASSERT_TRUE(child.waitForFinished(30000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

TEST(NumericLocaleTest, CommaDecimalLocaleIsInstalled) {
  // Without it the round trip above would prove nothing.
  const char* saved = std::setlocale(LC_ALL, nullptr);
  std::string restore = saved ? saved : "C";
  EXPECT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  std::setlocale(LC_ALL, restore.c_str());
}

}  // namespace
