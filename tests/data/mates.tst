title mates in one and two, each with one solution
sd 5
setboard 7n/BBP2P1P/8/P1PpK3/P5RR/5k2/Pn2NPN1/3Q2b1 w - d6
solution cxd6#
setboard 3R4/8/8/6K1/2pp4/5B2/R1p1NB2/1b1k4 w - -
solution Rxd4#
setboard 3R4/8/8/2p3K1/3P4/2p2B2/R1p1NB2/1b1k4 w - -
solution dxc5#
setboard 3R4/8/8/2p3K1/8/3p1B2/R1p1NB2/1b1k4 w - -
solution Rxd3#
setboard 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4 w - -
solution d4
setboard 8/3R4/b2p3p/2p3nk/1p2N1p1/p2BP3/r2PN1P1/3K4 w - -
solution Nf4+
setboard 8/5R2/2K1P3/4k3/8/b1PPpp1B/5p2/8 w - -
solution Kd7
setboard 8/7B/2R5/4Nr1p/4kb1Q/8/1B6/4K2R w K -
solution O-O
setboard 7n/BBP2P1P/8/P1PpK3/P5RR/5k2/Pn2NPN1/3Q2b1 w - d6
solution Bb8?
solution Bb8
solution Zz9
end
title never reached
