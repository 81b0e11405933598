( a board converter's header and the words its other settings write )
G94 ( Millimeters per minute feed rate. )
G21 ( Units == Millimeters. )
G91.1 ( Incremental arc distance mode. )
G90.1
G90 ( Absolute coordinates. )
G00 S10000 ( RPM spindle speed. )
T1
M6 ( Tool change. )
G43 H1 Z5
G98 G81 R1 Z-1.8 X5.08 Y5.08 F300
G80
G41.1 D1 G2 X2 Y0 I1 J0
M99
M2 ( Program end. )
