(a move the reader cannot take, on line 5)
G21 G90
T1 M6
G0 Z5
G1 X1e9 Y20 F100
G0 Z5
M30
