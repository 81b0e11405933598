(a pass wrapped around the axis, clear above the stock)
G21 G90
T1 M6
G0 X-20 Y0
G0 Z20
G1 Z19 F300
G1 X-30 A90
G1 A109
G0 Z20
