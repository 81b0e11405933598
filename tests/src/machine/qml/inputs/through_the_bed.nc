(plunges far below the stock)
G21 G90
T1 M6
G0 Z5
G0 X10 Y10
G1 Z-60 F100
G0 Z5
