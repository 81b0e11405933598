#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The process-wide Qt message handler: every message becomes one line on
// standard error, "[category] text (file:line, function)", optionally wrapped
// in an ANSI colour chosen by the message type.

// Installs logMessageHandler for the whole process. The entry point calls it
// before the application object exists, so even Qt's own start-up messages
// use the format.
void installLogMessageHandler();

// Writes the message as one line to standard error and flushes it; a fatal
// message aborts the process once its line is out. Safe from any thread.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The line logMessageHandler writes, newline included. A context without file,
// function or category prints "(null)" for each and 0 for the line.
QByteArray formatLogLine(QtMsgType type, const QMessageLogContext& context,
                         const QString& message, bool coloured);

// Colours are on when ZENTRALOQ_COLOR_LOGS is set to a non-empty value;
// otherwise exactly when standard input is a terminal. Asked afresh for
// every message.
bool logColoursWanted();
