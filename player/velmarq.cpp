// VelmarQ.EXE: the journal player. The platform's program entry calls WinMain, which the player
// library holds (player-program.cpp); nothing else belongs to the program itself.
