TOV sprites: the backdrop and a sprite
sprites.tov
sprites
The backdrop with its palette, and a sprite whose colour 255 is
transparent.
.
pal0 256 backdrop.png;
norm0,0,639,479: backdrop.png;
' record_param 1: a number of the game's own, a frame time, say.
clear255 0,0,63,63:1 sprite.png;
end
