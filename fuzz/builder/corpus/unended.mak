TOV
o.pak
T
.
norm: