# A catch that costs money: a glum bassoon and tuba phrase sinking to the
# leading note, whose last note sags flat as it dies away.
render_abc dolphin_caught.abc "$W/r.wav" 0.8
fx "$W/r.wav" "$W/src.wav" trim 0 3.0 bend 1.85,-120,0.6 fade q 0 3.0 0.6
