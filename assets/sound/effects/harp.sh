# Treasure on the hook: a bright harp sweep up two octaves of D major,
# landing on a ringing chord.
render_abc harp.abc "$W/src.wav" 0.8
