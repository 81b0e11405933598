(moves without a feed rate, on line 5 first)
G21 G90
T1 M6
G0 Z5
G1 Z-0.2
G1 X5
G0 Z5
M30
