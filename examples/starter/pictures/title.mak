TOV title: the title screen and its message window
title.tov
title screen
The title picture in its own 16 colours, and the message window drawn
over it at its own place.
.
' The palette first, so that the records after it show in its colours.
pal0 16 title.pi;
norm0,0,639,399: title.pi;
' The window alone at its own place, colour 0 left out, for the game to draw over the title.
clear0 203,300,442,379: window.mag;
end
