TOV
o.pak
T
.
diff:a.pic;b.pic;
pal250,10:;
'c
end