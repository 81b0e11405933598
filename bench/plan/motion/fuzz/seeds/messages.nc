(MSG, Hello )
( m s g , hi)G1
;msg,note ) here
X#1
G1 X[1+2]
X. 
G0 G1
X1 X2
G12 M7
N G1
G1 N10
G28.10 G59.3 G61.1 M6 T2
