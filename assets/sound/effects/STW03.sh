# The toy villain landed: a short heroic call for trumpet and horns,
# climbing through the D major chord to a held high A.
render_abc STW03.abc "$W/src.wav" 0.7
