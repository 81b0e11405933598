(two fixtures, a work offset each)
G17 G21 G90 G94 G54
T1 M6
G0 X10 Y10
G1 Z-0.5 F100
T2 M6
G56
G0 X10 Y10
G1 Z-0.5 F100
