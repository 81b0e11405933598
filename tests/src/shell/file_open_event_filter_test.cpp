/*
 * Checks how an address handed to the filter comes out as one urlOpenRequest signal. Addresses go
 * in directly through processIncomingUrl or inside a QFileOpenEvent given to eventFilter by hand,
 * so no application-wide installation is needed. A QSignalSpy connected before the call catches
 * the signal, whose first argument is compared as a QUrl.
 */
#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "shell/OFileOpenEventFilter.h"

TEST(FileOpenEventFilterTest, OpenLinksCarryTheirDecodedAddress) {
  struct Case {
    const char* incoming;
    const char* expected;
  };
  // Rows with two equal texts must come through untouched: a capital in "Open", another host
  // before "/open" or an upper-case "URL" key is enough to stop the unwrapping.
  const Case kCases[] = {
      {"korvex://open?url=file%3A%2F%2F%2Fhome%2Fu%2Fboard%20one.gbr",
       "file:///home/u/board one.gbr"},
      // The path is compared case-sensitively (QUrl itself lowers hosts).
      {"korvex:Open?url=file%3A%2F%2F%2Fhome%2Fu%2Fa.gbr",
       "korvex:Open?url=file%3A%2F%2F%2Fhome%2Fu%2Fa.gbr"},
      {"korvex://other/open?url=file%3A%2F%2F%2Fhome%2Fu%2Fa.gbr",
       "korvex://other/open?url=file%3A%2F%2F%2Fhome%2Fu%2Fa.gbr"},
      // "open" as the path also counts.
      {"korvex:open?url=file%3A%2F%2F%2Ftmp%2Fb.svg", "file:///tmp/b.svg"},
      // An open link without the query stays as it is.
      {"korvex://open?file=x", "korvex://open?file=x"},
      {"korvex://open?URL=file%3A%2F%2F%2Ftmp%2Fc.nc", "korvex://open?URL=file%3A%2F%2F%2Ftmp%2Fc.nc"},
      // UTF-8 survives the decoding.
      {"korvex://open?url=file%3A%2F%2F%2Ftmp%2F%C3%A4.kxp", "file:///tmp/\xC3\xA4.kxp"},
      {"file:///home/u/plain.gcode", "file:///home/u/plain.gcode"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.incoming);
    OFileOpenEventFilter filter;
    QSignalSpy spy(&filter, &OFileOpenEventFilter::urlOpenRequest);
    filter.processIncomingUrl(QUrl(QString::fromUtf8(c.incoming)));
    // ASSERT ends the test on a missing signal, since at(0) below needs an entry.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUrl(), QUrl(QString::fromUtf8(c.expected)));
  }
}

TEST(FileOpenEventFilterTest, EmptyUrlIsStillAnnounced) {
  OFileOpenEventFilter filter;
  QSignalSpy spy(&filter, &OFileOpenEventFilter::urlOpenRequest);
  filter.processIncomingUrl(QUrl());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_TRUE(spy.at(0).at(0).toUrl().isEmpty());
}

TEST(FileOpenEventFilterTest, FileOpenEventIsReportedAndNotConsumed) {
  OFileOpenEventFilter filter;
  QSignalSpy spy(&filter, &OFileOpenEventFilter::urlOpenRequest);
  QObject receiver;
  QFileOpenEvent event(QUrl("file:///tmp/d.stl"));
  EXPECT_FALSE(filter.eventFilter(&receiver, &event));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toUrl(), QUrl("file:///tmp/d.stl"));

  // An event of another type must add no signal: the count stays at the 1 left by the file event.
  QEvent other(QEvent::User);
  EXPECT_FALSE(filter.eventFilter(&receiver, &other));
  EXPECT_EQ(spy.count(), 1);
}
