(two tools, a harmless line and a move that cannot be read)
G21 G90
T1 M6
M10 (unsupported, nothing lasting lost)
G0 Z5
G1 X2 Q#5
G1 X10 F300
T2 M6
G0 X20
G0 Z5
