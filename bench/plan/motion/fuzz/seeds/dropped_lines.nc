%
G17 G20 G40 G49 G80
o100 sub
G1 X#1 Y[#2*2] Z#<depth> F10
o100 endsub
o100 call [1] [2]
G1 X1e9 Y.5e3
M98 P1000
%
