TOV demo: one record of every kind, from the pictures beside this script
..\demo.tov
picvu demo pack
A backdrop and its palette; a sprite whose colour 255 is transparent;
the sprite drawn over the backdrop; the door of the house opening;
a GIF banner mapped onto the backdrop's palette; BMP tiles and a
true-colour photo, each with a palette of its own.
.
' Run from examples/pictures:  tov ../demo.mak
' The backdrop's palette first, so that the records after it show in its colours.
pal0 256 backdrop.png;
norm0,0,639,479: backdrop.png;
' The sprite alone, its colour 255 left out of the record.
clear255 0,0,63,63: sprite.png;
' Two names in one list: the second is drawn with -t over the first.
norm0,0,319,239: backdrop.png:sprite.png;
' Only the pixels that change when the door opens.
diff0,0,639,479: backdrop.png; dooropen.png;
' The banner's colours become the nearest of the backdrop's; record_param 1.
norm0,0,319,99:1 backdrop.png:banner.gif;
' Tiles and photo bring palettes of their own: each palette before its picture.
pal0 16 tiles.bmp;
norm0,0,127,127: *;
pal0 256 photo.png;
norm0,0,239,159: *;
end
