# The final trip won: a short brass fanfare over timpani, ending on a held
# chord with a timpani roll.
render_abc fanfare.abc "$W/r.wav" 0.7
# the last chord is held for a bar; let it ring out over 1.2 s from there
fx "$W/r.wav" "$W/src.wav" trim 0 5.0 fade q 0 5.0 1.4
