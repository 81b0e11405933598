// Inputs shared by the document tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

// The built-in end mill.
inline const QUuid kEndMill("706639E2-1ED3-48BE-A210-64EA9B6CCC90");
// What follows the file in the refusal of a type that no plan reads.
inline const QString kTypesRead =
    ". It opens G-code programs (.nc, .gcode, .tap), EAGLE boards (.brd), Gerber top layers (.gbr, .gtl, .cmp), "
    "SVG drawings (.svg), STL models (.stl) and saved jobs and projects (.kxm, .kxp).";
// A one-tool program.
inline const QByteArray kProgram = "G21\nT1 M6\nG0 X1 Y1\nG1 X5 F100\n";
// A filled rectangle on a 20 x 10 mm drawing.
inline const QByteArray kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
    "<rect x=\"2\" y=\"2\" width=\"10\" height=\"5\"/></svg>";
