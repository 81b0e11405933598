(one tool, the spindle running while it cuts)
G21 G90
T1 M6
M3 S12000
G0 Z5
G0 X10 Y10
G1 Z-0.5 F100
G1 X40 F300
G1 X10
G1 X40
G1 X10
G0 Z5
M5
