// What a refusal of the controller means, for the sentences that tell the
// user of it.
#pragma once

#include <QString>

// The meaning of a status code the controller refuses a line with, as a
// clause ("the move has no feed rate"); a code it does not list is said to
// be unknown.
QString refusalMeaning(int status);

// Whether the line moves the machine: a motion word (G0 to G3, G38.2, the
// G28 and G30 returns) or axis words in the motion mode in force. A line
// that cannot be read counts as a move: whatever it held is lost.
bool isMotionLine(const QString& line);

// The refused line named for the user: its number (its N word), its text
// and the meaning of the code: line 44, "N44 G01 Z-0.2": the move has no
// feed rate (error 153).
QString describeRefusedLine(const QString& line, int status);
