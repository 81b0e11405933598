(a move far beyond the travel, on line 8)
G21 G90
T1 M6
G0 Z5
G0 X5 Y5

G1 Z-0.5 F100
G1 X1000000000 Y20
G0 Z5
M30
