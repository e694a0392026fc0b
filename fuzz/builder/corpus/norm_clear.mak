TOV
out.pak
Title
line
.
norm0,0,639,479:5;
clear3:a.pic:*;
