(a program that selects its own work offset)
G17 G21 G90 G94 G54
T1 M6
G0 Z5
G0 X10 Y10
G1 Z-0.5 F100
G1 X20 F300
G0 Z5
